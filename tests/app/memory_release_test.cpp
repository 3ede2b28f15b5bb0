// When the window hands back the memory it no longer uses: a few frames after a tree arrives
// (a scan, a folder rescan), once, and again after the next one.
#include <gtest/gtest.h>

#include "app/memory_release.h"
#include "app/rescan_fixture.h"

namespace qf {
namespace {

using test::RescanFixture;

TEST(MemoryRelease, IsDueThreeFramesAfterATreeArrivesAndThenNoMore) {
    RescanFixture f;
    f.write("a.txt", 10);
    f.write("sub/b.txt", 20);
    MemoryRelease& release = f.app.memory_release;
    EXPECT_EQ(release.frames_left, 3);  // the start's own, after the window's first frames
    release.frames_left = 0;

    f.open_scan();
    EXPECT_EQ(release.frames_left, 3);
    count_frame_for_release(release);
    count_frame_for_release(release);
    EXPECT_EQ(release.frames_left, 1);
    count_frame_for_release(release);  // starts the release
    EXPECT_EQ(release.frames_left, 0);
    count_frame_for_release(release);
    EXPECT_EQ(release.frames_left, 0);

    // A folder rescan brings a new tree too; one arriving while a release is counted down
    // starts the count afresh, so the release follows the latest tree's first frames.
    count_frame_for_release(release);
    request_rescan(f.app, f.node("sub"), 0);
    schedule_memory_release(release);
    count_frame_for_release(release);
    EXPECT_EQ(release.frames_left, 2);
    test::finish_rescans(f.app);
    EXPECT_EQ(release.frames_left, 3);
}

}  // namespace
}  // namespace qf
