// The home screen's cleanup card: shown while a scan has queued items, with the way to that
// scan's confirmation and the clearing of its queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/app_frame.h"
#include "app/cleanup_actions.h"
#include "cleanup/protection_check.h"
#include "app/home_actions.h"
#include "cleanup/queue_changes.h"
#include "core/tree_query.h"
#include "support/temp_dir.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

using test::app_frame;
using test::frames_until;
using test::headless_app;
using test::TempDir;

bool card_row_shown(const std::string& count) {
    const std::vector<WidgetInfo>& widgets = frame_widget_info();
    return std::any_of(widgets.begin(), widgets.end(), [&](const WidgetInfo& w) {
        return w.role == WidgetRole::Label && w.label.ends_with(", " + count);
    });
}

TEST(HomeCleanupCard, ShowsQueuedScansAndCarriesOutReviewAndClear) {
    TempDir dir;
    dir.write_file("big/a.bin", std::string(300 * 1024, 'a'));
    dir.write_file("small.txt", "s");
    test::HeadlessFrame frame;
    auto app = headless_app({dir.path.string()});
    ASSERT_TRUE(frames_until(*app, [&] { return app->view.showing_rings; }));
    ScanRecord& scan = app->home.scans.at(0);
    const auto big = find_node_by_path(scan.tree->nodes, "big");
    ASSERT_TRUE(big);

    // Nothing queued: no card on the home screen.
    app->view.showing_rings = false;
    app_frame(*app, 100.0);
    EXPECT_FALSE(card_row_shown("1 item"));

    queue_assign(scan, {*big});
    app_frame(*app, 100.1);
    EXPECT_TRUE(card_row_shown("1 item")) << "one row for the scan with one queued item";

    // Review: the scan's rings at its root, with the confirmation asked for.
    HomeRequests review;
    review.review_queue = 0;
    carry_out_home_requests(*app, review, 100.2);
    EXPECT_TRUE(app->view.showing_rings);
    EXPECT_EQ(app->view.current_scan, 0u);
    EXPECT_EQ(app->view.focus, 0u);
    EXPECT_TRUE(app->cleanup.confirm_open);
    app->cleanup.confirm_open = false;

    // Clear: the queue is emptied as an undoable edit, and the card goes.
    const std::size_t undo_before = app->cleanup.undo_stack.size();
    app->view.showing_rings = false;
    HomeRequests clear;
    clear.clear_queue = 0;
    carry_out_home_requests(*app, clear, 100.3);
    EXPECT_TRUE(app->home.scans[0].cleanup_queue.empty());
    EXPECT_EQ(app->cleanup.undo_stack.size(), undo_before + 1);
    app_frame(*app, 100.4);
    EXPECT_FALSE(card_row_shown("1 item"));
}

// An item dropped on the rings page whose protection check has not answered yet is cleared
// with the rest by the card's Clear, not queued after it; Review opens once it is in.
TEST(HomeCleanupCard, ClearAndReviewWaitBehindAnAdditionStillBeingChecked) {
    TempDir dir;
    dir.write_file("big/a.bin", std::string(300 * 1024, 'a'));
    dir.write_file("other/b.bin", std::string(100 * 1024, 'b'));
    test::HeadlessFrame frame;
    auto app = headless_app({dir.path.string()});
    ASSERT_TRUE(frames_until(*app, [&] { return app->view.showing_rings; }));
    std::vector<Sender<QueueVerdicts>> held;
    app->cleanup.protection_starter = [&held](std::vector<ScannedItem>) {
        auto [sender, receiver] = make_channel<QueueVerdicts>();
        held.push_back(std::move(sender));
        return std::move(receiver);
    };
    ScanRecord& scan = app->home.scans.at(0);
    const auto big = find_node_by_path(scan.tree->nodes, "big");
    const auto other = find_node_by_path(scan.tree->nodes, "other");
    ASSERT_TRUE(big && other);
    queue_assign(scan, {*other});

    for (const bool clear : {true, false}) {
        SCOPED_TRACE(clear ? "clear" : "review");
        queue_node_for_cleanup(*app, *big);
        ASSERT_EQ(held.size(), 1u);
        app->view.showing_rings = false;
        app_frame(*app, 100.0);
        HomeRequests requests;
        (clear ? requests.clear_queue : requests.review_queue) = 0;
        carry_out_home_requests(*app, requests, 100.1);
        EXPECT_FALSE(app->cleanup.confirm_open) << "nothing opens before the waiting item is in";
        EXPECT_EQ(app->home.scans[0].cleanup_queue.ids(), (std::vector<std::uint32_t>{*other}));

        QueueVerdicts verdicts;
        verdicts.protection = {std::nullopt};
        held[0].send(std::move(verdicts));
        held.clear();
        app_frame(*app, 100.2);
        app_frame(*app, 100.3);
        if (clear) {
            EXPECT_TRUE(app->home.scans[0].cleanup_queue.empty()) << "the late item went with the rest";
        } else {
            EXPECT_EQ(app->home.scans[0].cleanup_queue.ids(), (std::vector<std::uint32_t>{*other, *big}));
            EXPECT_TRUE(app->cleanup.confirm_open);
        }
        app->cleanup.confirm_open = false;
        queue_assign(app->home.scans[0], {*other});
    }
}

}  // namespace
}  // namespace qf
