#include <gtest/gtest.h>

#include <string>

#include "app/app_frame.h"
#include "app/duplicate_results.h"
#include "dupes/copy_states.h"
#include "dupes/queue_extras.h"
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

    // The extra copy is checked off the UI thread; the frame loop queues it when the answer comes.
    DupesState& state = *app->dupes.dupes_state;
    refresh_copy_states(state, &app->home.scans[0]);
    const std::vector<std::size_t> groups{0};
    EXPECT_FALSE(start_queue_extras(state, app->cleanup, app->home.scans[0], groups, app->repaint));
    ASSERT_TRUE(frames_until(*app, [&] { return !app->home.scans[0].cleanup_queue.empty(); }));
    EXPECT_FALSE(state.pending_queue);
    ASSERT_EQ(app->home.scans[0].cleanup_queue.size(), 1u);
    ASSERT_TRUE(app->toast);
    EXPECT_NE(app->toast->message.find("1 cop"), std::string::npos) << app->toast->message;
    // The guard of a move: a copy survives, so the worker is left to look at it.
    const DuplicateGuardAnswer answer = duplicate_guard_of(*app)(app->home.scans[0]);
    EXPECT_FALSE(answer.refusal);
    ASSERT_TRUE(answer.before_first_move);
    EXPECT_FALSE(answer.before_first_move());
}

}  // namespace
}  // namespace qf
