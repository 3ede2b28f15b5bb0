// The confirmation dialog's frames on a headless context: what the keyboard reaches and what
// a key or a click answers, with rows from a real scanned folder.
#include "cleanup/confirm_dialog.h"

#include <gtest/gtest.h>

#include "cleanup/confirm_risk.h"
#include "cleanup/confirm_rows.h"
#include "cleanup/queue_changes.h"
#include "cleanup_fixture.h"
#include "settings/format.h"
#include "ui/focus_path.h"
#include "ui/modal_stack.h"
#include "ui/widget_frame.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

using test::CleanupFixture;

struct DialogFrames {
    CleanupFixture f;
    test::WidgetFrame w{900, 800};
    ConfirmState state;
    std::vector<std::uint64_t> sizes;

    explicit DialogFrames(std::vector<std::string> names) {
        for (const auto& name : names) queue_append(f.scans[0], f.node(name));
        sizes = f.sizes();
        state.queue_snapshot = f.scans[0].cleanup_queue.ids();
        state.scan_id = f.scans[0].scan_id;
        state.rows = list_confirm_rows(f.scans[0], home_dir()).rows;
    }
    ConfirmFrame frame() {
        ConfirmFrame out;
        // The dialog is the first modal layer, as in the window.
        w.frame([&] {
            set_focus_layer(1);
            out = show_cleanup_confirm(state, CleanupLook{1.0f, nullptr, dark_theme(), "Trash", "Ctrl+"});
            set_focus_layer(0);
        });
        return out;
    }
    ConfirmFrame press(int key, bool shift = false) {
        ImGui::GetIO().KeyShift = shift;
        w.key(key, true);
        const ConfirmFrame out = frame();
        w.key(key, false);
        ImGui::GetIO().KeyShift = false;
        frame();
        return out;
    }
    const WidgetInfo* widget(const std::string& label) const {
        for (const auto& info : frame_widget_info()) {
            if (info.label == label) return &info;
        }
        return nullptr;
    }
};

TEST(ConfirmDialogFrames, EnterAloneCancelsAndTheKeyboardReachesEveryControl) {
    DialogFrames d({"a.txt", "docs"});
    d.frame();
    // The rows: names, the folder's file count, the totals.
    EXPECT_TRUE(d.widget("a.txt, " + format_size(d.sizes[d.f.node("a.txt")])));
    EXPECT_EQ(d.state.rows.files, 3u);
    ASSERT_TRUE(d.widget("Move 2 items to Trash"));
    EXPECT_TRUE(d.widget("Move 2 items to Trash")->enabled);
    // Focus starts on Cancel: Enter closes without confirming.
    const ConfirmFrame enter = d.press(ImGuiKey_Enter);
    EXPECT_TRUE(enter.close);
    EXPECT_FALSE(enter.answer.confirmed);
    // Tab goes on to the primary button; Space there confirms.
    d.press(ImGuiKey_Tab);
    const ConfirmFrame space = d.press(ImGuiKey_Space);
    EXPECT_TRUE(space.answer.confirmed);
    // Shift+Tab twice from the primary: Cancel, then the last row's remove button.
    d.press(ImGuiKey_Tab, true);
    d.press(ImGuiKey_Tab, true);
    const ConfirmFrame remove = d.press(ImGuiKey_Enter);
    EXPECT_EQ(remove.answer.remove_index, std::optional<std::uint64_t>(1));
    EXPECT_FALSE(remove.answer.confirmed);
}

TEST(ConfirmDialogFrames, RiskyItemsWaitForTheCheckAndTheTickAndAreNamedInRed) {
    DialogFrames d({"a.txt", "b.txt"});
    d.state.check = std::make_shared<RiskCheck>();  // still asking
    d.frame();
    EXPECT_TRUE(d.widget("Checking whether the Trash can take every item\u2026"));
    EXPECT_FALSE(d.widget("Move 2 items to Trash")->enabled);
    d.state.check.reset();
    d.state.risky.push_back({d.f.node("b.txt"), "on a network drive that has no usable Trash"});
    d.frame();
    const std::string primary = "Move the rest, leave 1 in place";
    ASSERT_TRUE(d.widget(primary));
    EXPECT_FALSE(d.widget(primary)->enabled);
    // The reason line is drawn in the danger colour.
    bool red = false;
    for (const ImDrawVert& v : test::WidgetFrame::vertices()) red = red || v.col == to_imgui(DANGER_COLOR);
    EXPECT_TRUE(red);
    // Shift+Tab from Cancel reaches the tick box; Space ticks it and the primary wakes up.
    d.press(ImGuiKey_Tab, true);
    d.press(ImGuiKey_Space);
    EXPECT_TRUE(d.state.acknowledged);
    d.frame();
    EXPECT_TRUE(d.widget(primary)->enabled);
}

// The dialog in its layer on a short window: the list gives up height so that the header, the
// notes and both buttons stay inside the window, whatever the scale.
TEST(ConfirmDialogFrames, ListGivesWayToTheButtonsOnAShortWindow) {
    struct Case {
        float width, height, ppp;
    };
    const Case cases[] = {{820, 520, 1.15f}, {1600, 1000, 2.0f}, {1360, 860, 1.0f}};
    for (const Case& k : cases) {
        CleanupFixture f;
        for (int i = 0; i < 17; ++i) f.dir.write_file("root/many/file" + std::to_string(i) + ".bin", std::string(i + 1, 'x'));
        f.scans[0] = f.scan(8);
        for (int i = 0; i < 17; ++i) queue_append(f.scans[0], f.node("many/file" + std::to_string(i) + ".bin"));
        ConfirmState state;
        state.queue_snapshot = f.scans[0].cleanup_queue.ids();
        state.scan_id = f.scans[0].scan_id;
        // A risky item brings the longest notes: the red one with its tick box.
        state.risky.push_back({state.queue_snapshot[0], "on a network drive that has no usable Trash"});
        state.rows = list_confirm_rows(f.scans[0], home_dir()).rows;
        test::WidgetFrame w{k.width, k.height};
        ModalStack stack;
        ImGuiWindow* dialog = nullptr;
        for (int i = 0; i < 4; ++i) {
            w.bare_frame([&] {
                begin_modal_frame(stack);
                begin_modal_layer(stack, 1, k.ppp, CONFIRM_FRAME);
                dialog = ImGui::GetCurrentWindow();
                show_cleanup_confirm(state, CleanupLook{k.ppp, nullptr, dark_theme(), "Trash", "Ctrl+"});
                end_modal_layer();
                end_modal_frame(stack);
            });
        }
        SCOPED_TRACE(testing::Message() << k.width << "x" << k.height << " at " << k.ppp);
        ASSERT_NE(dialog, nullptr);
        EXPECT_GE(dialog->Pos.y, 0.0f);
        EXPECT_LE(dialog->Pos.y + dialog->Size.y, k.height);
        // Nothing of the content is cut off at the bottom: the last thing drawn is the buttons.
        EXPECT_LE(dialog->ContentSize.y + 2 * dialog->WindowPadding.y, dialog->Size.y + 1.0f);
        bool primary = false;
        for (const auto& info : frame_widget_info()) primary = primary || info.label == "Move the rest, leave 1 in place";
        EXPECT_TRUE(primary);
        // A tall window keeps the list at its full height.
        if (k.height == 860) {
            EXPECT_GT(dialog->Size.y, 320 * k.ppp);
        }
    }
}

}  // namespace
}  // namespace qf
