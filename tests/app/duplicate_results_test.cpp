#include <gtest/gtest.h>

#include <string>

#include "app/app_frame.h"
#include "cleanup/protection.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using test::app_frame;
using test::frames_until;
using test::headless_app;
using test::TempDir;

// The frame loop takes a running search's result in: copies of the shown scan are found, and the
// window is asked to look again while the search still runs.
TEST(DuplicateResults, TheFrameLoopReceivesTheSearchOfTheShownScan) {
    TempDir dir;
    const std::string content(2 * 1024 * 1024, 'd');
    dir.write_file("one/copy.bin", content);
    dir.write_file("two/copy.bin", content);
    dir.write_file("two/other.bin", std::string(2 * 1024 * 1024, 'o'));
    test::HeadlessFrame frame;
    auto app = headless_app({dir.path.string()});
    ASSERT_TRUE(frames_until(*app, [&] { return app->view.showing_rings; }));
    ASSERT_EQ(app->home.scans.size(), 1u);

    start_duplicate_search(app->dupes, &app->home.scans[0], app->repaint, 0, is_system_path);
    ASSERT_TRUE(app->dupes.dupes_state && app->dupes.dupes_state->dupes_job);
    const FrameOutcome running = app_frame(*app, 100.0);
    if (app->dupes.dupes_state->dupes_job) {
        EXPECT_TRUE(running.repaint_in) << "a running search keeps the window polling";
    }

    ASSERT_TRUE(frames_until(*app, [&] { return app->dupes.dupes_state->outcome.has_value(); }));
    EXPECT_FALSE(app->dupes.dupes_state->dupes_job);
    ASSERT_EQ(app->dupes.dupes_state->outcome->groups.size(), 1u);
}

}  // namespace
}  // namespace qf
