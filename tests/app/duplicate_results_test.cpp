#include <gtest/gtest.h>

#include <string>

#include "app/app_frame.h"
#include "app/duplicate_results.h"
#include "app/queue_at_once.h"
#include "app/tree_replacement.h"
#include "core/root_scan.h"
#include "core/drag_payload.h"
#include "dupes/copy_states.h"
#include "dupes/queue_extras.h"
#include "cleanup/protection.h"
#include "support/temp_dir.h"
#include "ui/mark_box.h"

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

// The toolkit window whose name holds `part` (a child window's name holds its parent's).
const ImGuiWindow* window_named(std::string_view part) {
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (w->WasActive && std::string_view(w->Name).find(part) != std::string_view::npos) return w;
    return nullptr;
}

FrameOutcome frame_with_mouse(App& app, double now, ImVec2 pos, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pos;
    io.MouseDown[0] = down;
    return test::app_frame(app, now);
}

// A finished search of a scanned folder with one group of two copies, its page open with the
// group unfolded; `extra` is the copy that is not kept.
struct SearchedCopies {
    TempDir dir;
    test::HeadlessFrame frame;
    std::unique_ptr<App> app;
    std::size_t extra = 0;

    SearchedCopies() {
        const std::string content(2 * 1024 * 1024, 'd');
        dir.write_file("one/copy.bin", content);
        dir.write_file("two/copy.bin", content);
        for (const char* name : {"a", "b", "c", "d", "e", "f"})
            dir.write_file(std::string("zzz/") + name + ".txt", std::string(1000, *name));
        app = headless_app({dir.path.string()});
        EXPECT_TRUE(frames_until(*app, [&] { return app->view.showing_rings; }));
        start_duplicate_search(app->dupes, &app->home.scans[0], app->repaint, 0, is_system_path);
        EXPECT_TRUE(frames_until(*app, [&] { return app->dupes.dupes_state && app->dupes.dupes_state->outcome; }));
        DupesState& state = *app->dupes.dupes_state;
        EXPECT_EQ(state.outcome->groups.size(), 1u);
        state.expanded_groups.insert(0);
        extra = 1 - state.keep_choice[0];
        app_frame(*app, 100.0);
        app_frame(*app, 100.01);
    }

    // The middle of the extra copy's row: the list's rows are one row height each, the
    // group's header first, then its copies in order.
    ImVec2 extra_row() const {
        const ImGuiWindow* list = window_named("dupes_groups");
        EXPECT_NE(list, nullptr);
        if (!list) return {-1, -1};
        const float row = ROW_HEIGHT * app->ui.pixels_per_point;
        return {list->Pos.x + list->Size.x / 2, list->Pos.y + row * (1.5f + static_cast<float>(extra))};
    }

    // Presses on the extra copy's row and drags it well away, so the drag has begun.
    void start_drag(double& now) {
        const ImVec2 at = extra_row();
        frame_with_mouse(*app, now += 0.01, at, false);
        frame_with_mouse(*app, now += 0.01, at, true);
        frame_with_mouse(*app, now += 0.01, {at.x - 60, at.y + 40}, true);
        frame_with_mouse(*app, now += 0.01, {at.x - 120, at.y + 80}, true);
    }

    // Carries the drag onto the cleanup panel, which shows its drop zone while a drag runs,
    // and lets go there.
    void drop_on_cleanup_panel(double& now) {
        const ImGuiWindow* panel = window_named("##cleanup_panel");
        ASSERT_NE(panel, nullptr) << "the cleanup panel shows while a node is dragged";
        const ImVec2 inside(panel->Pos.x + panel->Size.x / 2, panel->Pos.y + panel->Size.y / 2);
        frame_with_mouse(*app, now += 0.01, inside, true);
        frame_with_mouse(*app, now += 0.01, inside, true);
        frame_with_mouse(*app, now += 0.01, inside, false);
        app_frame(*app, now += 0.01);
    }
};

// A copy row dragged onto the cleanup panel queues that copy, carrying the payload every list
// carries; the release after the drag does not make it the kept copy.
TEST(DuplicateResults, ACopyDraggedOntoTheCleanupPanelIsQueued) {
    SearchedCopies s;
    App& app = *s.app;
    double now = 101.0;
    s.start_drag(now);
    const ImGuiPayload* payload = ImGui::GetDragDropPayload();
    ASSERT_NE(payload, nullptr) << "the copy row starts a drag";
    ASSERT_TRUE(payload->IsDataType(NODE_DRAG_PAYLOAD));
    const auto carried = read_node_payload(payload->Data, payload->DataSize);
    ASSERT_TRUE(carried);
    const DupesState& state = *app.dupes.dupes_state;
    const std::uint32_t copy_node = *state.copy_nodes[0][s.extra];
    EXPECT_EQ(carried->scan_id, app.home.scans[0].scan_id);
    EXPECT_EQ(carried->node, copy_node);

    // The drop asks the protection rules off the window's thread; here they answer at once.
    test::check_protection_at_once(app);
    s.drop_on_cleanup_panel(now);
    EXPECT_TRUE(frames_until(app, [&] { return !app.home.scans[0].cleanup_queue.empty(); }));
    EXPECT_EQ(app.home.scans[0].cleanup_queue.ids(), (std::vector<std::uint32_t>{copy_node}));
    EXPECT_EQ(app.dupes.dupes_state->keep_choice[0], 1 - s.extra) << "a drag is never a click";
}

// A drag begun before the scan's tree was rebuilt without its copy (the file went away and the
// folder was read again) keeps the payload of a tree that is gone: the drop queues nothing,
// although the copy's old index names a node of the new tree.
TEST(DuplicateResults, ACopyDragFromBeforeATreeRebuildQueuesNothing) {
    SearchedCopies s;
    App& app = *s.app;
    double now = 101.0;
    s.start_drag(now);
    ASSERT_NE(ImGui::GetDragDropPayload(), nullptr);
    const std::uint32_t copy_node = *app.dupes.dupes_state->copy_nodes[0][s.extra];

    ScanRecord& scan = app.home.scans[0];
    const std::uint64_t generation = scan.generation;
    std::filesystem::remove(app.dupes.dupes_state->outcome->groups[0].copies[s.extra].path);
    ScanProgress progress;
    replace_scan_tree(app, 0, scan_target(scan.target, progress), scan.removed);
    ASSERT_NE(scan.generation, generation);
    ASSERT_LT(copy_node, scan.tree->nodes.size());

    test::check_protection_at_once(app);
    s.drop_on_cleanup_panel(now);
    for (int i = 0; i < 5; ++i) app_frame(app, now += 0.01);
    EXPECT_TRUE(app.home.scans[0].cleanup_queue.empty());
}

}  // namespace
}  // namespace qf
