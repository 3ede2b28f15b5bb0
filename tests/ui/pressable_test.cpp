// The pressable behaviour every custom widget shares, with press and release in different
// frames as a real pointer gives them (a click takes 50 to 300 ms, several frames).
#include "ui/pressable.h"

#include <gtest/gtest.h>

#include "ui/mark_box.h"
#include "ui/toggle_switch.h"
#include "ui/top_bar_button.h"
#include "widget_frame.h"

namespace qf {
namespace {

using test::WidgetFrame;

// Wraps each widget in the same signature, so one pointer sequence can drive them all.
struct Case {
    const char* name;
    std::function<WidgetResponse()> draw;
};

TEST(Pressable, AClickHeldOverSeveralFramesCountsOnceOnRelease) {
    bool on = false;
    const MarkBoxItem row{"photos", 100, 200, {200, 40, 40, 255}, false, false, true};
    const std::vector<Case> cases{
        {"top bar button", [] { return top_bar_button(nullptr, 18, 18, "Switch to light theme", WHITE, dark_theme(), 1.0f); }},
        {"toggle switch", [&] { return toggle_switch(on, "Show hidden files", dark_theme(), 1.0f); }},
        {"mark box", [&] { return mark_box(row, dark_theme(), 1.0f); }},
        {"bare area", [] { return pressable(ImGui::GetID("area"), 30, 30, WidgetInfo{}); }},
    };
    for (const Case& c : cases) {
        // A new frame harness per case keeps hover and press state from passing from one widget to
        // the next.
        WidgetFrame f;
        WidgetResponse r;
        const auto frame = [&] { f.frame([&] { r = c.draw(); }); };
        // Rests the pointer on the widget for two frames before pressing, because ImGui finds the
        // hovered window from the windows of the frame before.
        f.mouse(10, 10, false);
        frame();
        frame();
        int clicks = 0;
        f.mouse(10, 10, true);
        for (int i = 0; i < 6; ++i) {
            frame();
            // Clicks are summed during the hold as well, so a widget that fired on press and again
            // on release would reach 2.
            clicks += r.clicked;
            EXPECT_TRUE(r.held || i == 0) << c.name << " frame " << i;
        }
        f.mouse(10, 10, false);
        frame();
        clicks += r.clicked;
        // One more frame after the release catches a click that is reported twice.
        frame();
        clicks += r.clicked;
        EXPECT_EQ(clicks, 1) << c.name;
        EXPECT_FALSE(r.held) << c.name;
    }
    // Starting from false, a second flip would have brought it back to false.
    EXPECT_TRUE(on) << "the switch flipped once";
}

TEST(Pressable, AReleaseAfterADragIsNoClickAndADisabledAreaTakesNoPress) {
    WidgetFrame f;
    WidgetResponse r;
    bool disabled = false;
    const auto frame = [&] {
        f.frame([&] {
            if (disabled) ImGui::BeginDisabled();
            r = pressable(ImGui::GetID("area"), 200, 200, WidgetInfo{});
            if (disabled) ImGui::EndDisabled();
        });
    };
    f.mouse(10, 10, false);
    frame();
    f.mouse(10, 10, true);
    frame();
    // Moves 50 pixels, well past ImGui's default drag threshold of 6, yet stays inside the
    // 200-wide area, so the missing click comes from the drag and not from leaving the widget.
    f.mouse(60, 10, true);
    frame();
    EXPECT_TRUE(r.dragging);
    f.mouse(60, 10, false);
    frame();
    EXPECT_FALSE(r.clicked);

    disabled = true;
    f.mouse(10, 10, false);
    frame();
    f.mouse(10, 10, true);
    frame();
    f.mouse(10, 10, false);
    frame();
    EXPECT_FALSE(r.clicked);
    // Shows that the disabled area was still laid out on screen, so the click was refused and not
    // merely skipped with the widget.
    EXPECT_TRUE(r.visible);
}

}  // namespace
}  // namespace qf
