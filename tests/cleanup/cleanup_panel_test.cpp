// The cleanup panel and the home card pieces on a headless context: what they say in each
// state, and what their clicks ask for.
#include "cleanup/cleanup_panel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "settings/current_language_guard.h"
#include "ui/widget_frame.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

bool shows(const std::string& label) {
    const auto& all = frame_widget_info();
    return std::any_of(all.begin(), all.end(), [&](const WidgetInfo& w) { return w.label == label; });
}

const WidgetInfo* find(const std::string& label) {
    for (const auto& w : frame_widget_info()) {
        if (w.label == label) return &w;
    }
    return nullptr;
}

struct PanelFrames {
    test::CurrentLanguageGuard language{Language::En};
    test::WidgetFrame w{900, 700};
    CleanupLook look{1.0f, nullptr, dark_theme(), "Trash", "Ctrl+"};
    CleanupPanelRequests frame(const CleanupPanelFacts& facts) {
        CleanupPanelRequests out;
        w.bare_frame([&] { out = cleanup_panel(facts, look, 900, 700); });
        return out;
    }
};

TEST(CleanupPanelFrames, EachStateSaysWhatItShould) {
    PanelFrames p;
    CleanupPanelFacts facts;
    p.frame(facts);
    EXPECT_TRUE(shows("Cleanup") && shows("Empty") && shows("Drag files or folders here"));
    EXPECT_FALSE(shows("Review & Move to Trash"));
    facts.dragging = true;
    p.frame(facts);
    EXPECT_TRUE(shows("Drop here to queue for the Trash"));

    facts = {};
    facts.queued = 1;
    facts.queued_bytes = 30'000'000;
    facts.elsewhere = 7;
    facts.put_back_count = 3;
    p.frame(facts);
    EXPECT_TRUE(shows("1 item") && shows("+7 more queued in other scans") && shows("Put back 3 items (Ctrl+Z)"));
    ASSERT_TRUE(find("Review & Move to Trash"));
    EXPECT_TRUE(find("Review & Move to Trash")->enabled);

    // A move of 5: the count shown never passes the total.
    facts.put_back_count.reset();
    facts.busy = true;
    facts.total = 5;
    facts.done = 0;
    p.frame(facts);
    EXPECT_TRUE(shows("Moving 1 of 5 to the Trash\u2026"));
    EXPECT_FALSE(find("Review & Move to Trash")->enabled);
    EXPECT_FALSE(find("Clear")->enabled);
    facts.done = 5;
    p.frame(facts);
    EXPECT_TRUE(shows("Moving 5 of 5 to the Trash\u2026"));

    // A move held up by one item: the item is named, what moved can be put back, and the
    // turning spinner asks for frames.
    facts.done = 2;
    facts.waiting_for = "stuck.bin";
    facts.put_back_count = 2;
    const CleanupPanelRequests waiting = p.frame(facts);
    EXPECT_TRUE(shows("Moving 3 of 5 to the Trash\u2026") && shows("Waiting for stuck.bin to answer\u2026") &&
                shows("Put back 2 items (Ctrl+Z)"));
    EXPECT_TRUE(waiting.animating);
}

TEST(CleanupPanelFrames, ThePanelSitsInTheChartsCornerAndItsButtonAsksForTheDialog) {
    PanelFrames p;
    CleanupPanelFacts facts;
    facts.queued = 2;
    p.frame(facts);
    p.frame(facts);  // the frame fits its content one frame late
    const ImGuiWindow* panel = ImGui::FindWindowByName("##cleanup_panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->Pos.x + panel->Size.x, 890);
    EXPECT_FLOAT_EQ(panel->Pos.y + panel->Size.y, 690);
    EXPECT_FLOAT_EQ(panel->Size.x, 260);
    // A real click: press in one frame, release in the next, on the review button.
    const float x = panel->Pos.x + 130, y = panel->Pos.y + panel->Size.y - 25;
    p.w.mouse(x, y, false);
    p.frame(facts);
    p.w.mouse(x, y, true);
    p.frame(facts);
    p.w.mouse(x, y, false);
    EXPECT_TRUE(p.frame(facts).review);
}

TEST(CleanupCardFrames, RowsAskForTheirOwnScan) {
    PanelFrames p;
    std::optional<std::size_t> review, clear;
    const auto frame = [&] {
        p.w.frame([&] {
            cleanup_card_header(5, 3'000'000, p.look, ImGui::GetContentRegionAvail().x);
            cleanup_card_row({"Photos", 2, 5, 3'000'000}, false, p.look, ImGui::GetContentRegionAvail().x, review, clear);
        });
    };
    frame();
    EXPECT_TRUE(shows("Cleanup") && shows("5 items") && shows("Photos, 5 items"));
    const WidgetInfo* button = find("Review & Move to Trash");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->enabled);
    // Click the review button at the right end of the row.
    const float x = 900 - 40, y = 24 + 15;
    p.w.mouse(x, y, true);
    frame();
    p.w.mouse(x, y, false);
    frame();
    EXPECT_EQ(review, std::optional<std::size_t>(2));
    EXPECT_FALSE(clear);
}

}  // namespace
}  // namespace qf
