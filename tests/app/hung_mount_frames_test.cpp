// A mount that stops answering (the FUSE stand-in) never holds a frame: a path on it dropped
// on the window is examined on a worker while the frames go on, and given up after a few
// seconds with a notice that names it; an item on it queued from the chart is refused after
// a few seconds with its reason, and the edits behind it go on.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <memory>
#include <string>

#include "app/app_frame.h"
#include "app/cleanup_actions.h"
#include "cleanup/queue_requests.h"
#include "core/tree_query.h"
#include "settings/current_language_guard.h"
#include "support/hung_file_system.h"
#include "support/temp_dir.h"

namespace qf::hung_mount_frames_test {
namespace {

using test::HeadlessFrame;

// Longer than any frame that does not wait on the disk, even in a sanitizer build on a busy
// machine; far shorter than the time the stand-in is left hanging.
constexpr std::chrono::milliseconds FRAME_BOUND{600};

struct FakeClock {
    MonoTime now = mono_now();
    FakeClock() {
        set_mono_clock_for_tests([this] { return now; });
    }
    ~FakeClock() { set_mono_clock_for_tests({}); }
};

// Lets the mount answer after `after` unless the test got there first: a frame that waits on
// the mount (the fault these tests catch) then ends, late, and fails the test instead of
// holding it for good.
struct Watchdog {
    std::mutex lock;
    std::condition_variable woken;
    bool over = false;
    std::thread thread;
    Watchdog(const test::HungFileSystem& hung, std::chrono::seconds after)
        : thread([this, &hung, after] {
              std::unique_lock held(lock);
              if (!woken.wait_for(held, after, [this] { return over; })) hung.answer();
          }) {}
    ~Watchdog() {
        {
            std::lock_guard held(lock);
            over = true;
        }
        woken.notify_all();
        thread.join();
    }
};

// How long one frame took on the real clock.
std::chrono::milliseconds timed_frame(App& app, double& now) {
    const auto start = std::chrono::steady_clock::now();
    test::app_frame(app, now += 0.1);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// The stand-in mounted in a folder of the test's own, with the English texts.
struct HungMount : ::testing::Test {
    test::TempDir dir;
    test::HungFileSystem hung{dir.path, QUENFARL_HUNG_FS};
    test::CurrentLanguageGuard language{Language::En};
    void SetUp() override {
        if (!hung.mounted) GTEST_SKIP() << "no FUSE here: " << hung.why_not;
    }
};

TEST_F(HungMount, APathDroppedFromAMountThatDoesNotAnswerNeverHoldsAFrame) {
    dir.write_file("backing/photos/beach.jpg", std::string(5000, 'b'));
    const std::string photos = (hung.mount / "photos").string();
    HeadlessFrame frame;
    auto app = test::headless_app();
    double now = 0;
    test::app_frame(*app, now);

    hung.hang();
    const Watchdog watchdog(hung, std::chrono::seconds(10));
    FakeClock clock;
    app->ui.drops.dropped = {photos};
    EXPECT_LT(timed_frame(*app, now), FRAME_BOUND) << "the frame of the drop waits on the mount";
    // The frames go on and the hint says the drop is being looked at; nothing starts.
    for (int i = 0; i < 5; ++i) EXPECT_LT(timed_frame(*app, now), FRAME_BOUND);
    EXPECT_EQ(app->drop_checks.size(), 1u);
    EXPECT_GT(ImGui::GetForegroundDrawList()->VtxBuffer.Size, 0) << "the hint shows while the drop is examined";
    ASSERT_TRUE(app->ui.repaint_in);
    EXPECT_LE(*app->ui.repaint_in, 0.05) << "its arc turns smoothly";
    EXPECT_FALSE(app->home.scan_job);

    // Given up after the limit: the notice names the path, nothing is scanned.
    clock.now += DROP_CHECK_LIMIT;
    EXPECT_LT(timed_frame(*app, now), FRAME_BOUND);
    EXPECT_TRUE(app->drop_checks.empty());
    ASSERT_TRUE(app->toast);
    EXPECT_EQ(app->toast->message, photos + " didn't answer in time, so it isn't scanned.");
    EXPECT_FALSE(app->home.scan_job);

    // Answering again, the same drop is scanned.
    hung.answer();
    app->ui.drops.dropped = {photos};
    ASSERT_TRUE(test::frames_until(*app, [&] { return app->drop_checks.empty(); }));
    EXPECT_TRUE(app->home.scan_job);
    ASSERT_TRUE(test::frames_until(*app, [&] { return !app->home.scan_job; }));
}

TEST_F(HungMount, AnItemOnAMountThatStoppedAnsweringIsRefusedInTimeAndTheEditsBehindItGoOn) {
    dir.write_file("backing/stuck.bin", std::string(30000, 's'));
    dir.write_file("backing/fine.bin", std::string(20000, 'f'));
    HeadlessFrame frame;
    auto app = test::headless_app({hung.mount.string()});
    ASSERT_TRUE(test::frames_until(*app, [&] { return app->view.current_scan.has_value() && !app->home.scan_job; }));
    const auto& nodes = app->home.scans[0].tree->nodes;
    const std::uint32_t fine = find_node_by_path(nodes, "fine.bin").value();
    const std::uint32_t stuck = find_node_by_path(nodes, "stuck.bin").value();
    const auto& queue = app->home.scans[0].cleanup_queue;
    double now = 0;

    queue_node_for_cleanup(*app, fine);
    ASSERT_TRUE(test::frames_until(*app, [&] { return app->cleanup.queue_edits.empty(); }));
    ASSERT_EQ(queue, std::vector<std::uint32_t>{fine});

    hung.hang("stuck");
    const Watchdog watchdog(hung, std::chrono::seconds(10));
    FakeClock clock;
    queue_node_for_cleanup(*app, stuck);
    undo_last_step(*app);  // behind the waiting addition: takes fine back out once it goes on
    for (int i = 0; i < 5; ++i) EXPECT_LT(timed_frame(*app, now), FRAME_BOUND);
    EXPECT_EQ(queue, std::vector<std::uint32_t>{fine}) << "the undo waits behind the check";
    clock.now += QUEUE_CHECK_LIMIT;
    EXPECT_LT(timed_frame(*app, now), FRAME_BOUND);
    EXPECT_TRUE(app->cleanup.queue_edits.empty());
    EXPECT_TRUE(queue.empty()) << "stuck refused, and the undo took fine back out";
    ASSERT_TRUE(app->toast);
    EXPECT_EQ(app->toast->message, "stuck.bin isn't queued: its drive didn't answer in time.");
}

}  // namespace
}  // namespace qf::hung_mount_frames_test
