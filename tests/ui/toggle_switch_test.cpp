#include "ui/toggle_switch.h"

#include <gtest/gtest.h>

#include "ui/animated_flag.h"
#include "ui/theme.h"
#include "ui/widget_info.h"
#include "widget_frame.h"

namespace qf {
namespace {

TEST(ToggleSwitch, GeometryAtEveryScale) {
    struct Case {
        float ppp, t;
        float knob_center_x;
    };
    // Track at (10, 20): the knob's centre runs from left + 9 points to right - 9 points.
    const Case cases[] = {{1.0f, 0.0f, 19.0f}, {1.0f, 1.0f, 35.0f}, {1.0f, 0.5f, 27.0f},
                          {1.5f, 0.0f, 23.5f}, {1.5f, 1.0f, 47.5f}};
    for (const Case& c : cases) {
        const ToggleGeometry g = toggle_geometry(10, 20, c.t, c.ppp);
        EXPECT_FLOAT_EQ(g.track_max_x - g.track_min_x, 34 * c.ppp);
        EXPECT_FLOAT_EQ(g.track_max_y - g.track_min_y, 18 * c.ppp);
        EXPECT_FLOAT_EQ(g.track_radius, 5 * c.ppp);
        EXPECT_FLOAT_EQ(g.outline_width, c.ppp);
        EXPECT_FLOAT_EQ(g.outline_inset, c.ppp / 2);
        EXPECT_FLOAT_EQ((g.knob_min_x + g.knob_max_x) / 2, c.knob_center_x) << c.ppp << " " << c.t;
        EXPECT_FLOAT_EQ(g.knob_max_x - g.knob_min_x, 12 * c.ppp);
        EXPECT_FLOAT_EQ(g.knob_max_y - g.knob_min_y, 12 * c.ppp);
        EXPECT_FLOAT_EQ((g.knob_min_y + g.knob_max_y) / 2, 20 + 9 * c.ppp);
        EXPECT_FLOAT_EQ(g.knob_radius, 3 * c.ppp);
    }
    EXPECT_FLOAT_EQ(ease_out_cubic(0), 0);
    EXPECT_FLOAT_EQ(ease_out_cubic(0.5f), 0.875f);
    EXPECT_FLOAT_EQ(ease_out_cubic(1), 1);
}

TEST(ToggleSwitch, ClickFlipsAtOnceAndTheKnobGlides) {
    test::WidgetFrame f;
    bool on = false;
    WidgetResponse r;
    auto draw = [&] { r = toggle_switch(on, "settings.labels", dark_theme(), 1.0f); };
    const unsigned knob_on = to_imgui(WHITE);
    const unsigned accent = to_imgui(ACCENT);

    f.frame(draw);
    EXPECT_FLOAT_EQ(r.max_x - r.min_x, 34);
    EXPECT_FLOAT_EQ(r.max_y - r.min_y, 18);
    EXPECT_FALSE(test::WidgetFrame::has_color(accent));
    // The 1-point outline lies inside the track: its line runs from 0 to 1 point in.
    const test::Box outline = test::box(test::WidgetFrame::bounds_of(to_imgui(dark_theme().border)));
    const test::Box inside{0, 0, 34, 18};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(outline[i], inside[i], 0.02) << i;
    const ImRect off_knob = test::WidgetFrame::bounds_of(to_imgui(at_opacity(dark_theme().text, 65)));
    EXPECT_FLOAT_EQ((off_knob.Min.x + off_knob.Max.x) / 2, 9);
    ASSERT_EQ(frame_widget_info().size(), 1u);
    EXPECT_EQ(frame_widget_info()[0], (WidgetInfo{WidgetRole::Switch, true, std::nullopt, false, "settings.labels"}));

    // Press and release over the switch: it flips in the frame of the release.
    f.mouse(17, 9, true);
    clear_widget_info();
    f.frame(draw);
    EXPECT_FALSE(on);
    f.mouse(17, 9, false);
    clear_widget_info();
    f.frame(draw);
    EXPECT_TRUE(on);
    EXPECT_TRUE(r.changed);
    EXPECT_TRUE(r.clicked);
    EXPECT_TRUE(r.animating);
    // Colours follow the flag at once; the knob is still at the off side.
    EXPECT_TRUE(test::WidgetFrame::has_color(accent));
    ImRect knob = test::WidgetFrame::bounds_of(knob_on);
    EXPECT_FLOAT_EQ((knob.Min.x + knob.Max.x) / 2, 9);
    EXPECT_EQ(frame_widget_info().back().on, std::optional<bool>(true));

    // It glides towards the right end, never backwards, and stops there.
    float last = 9;
    int frames = 0;
    do {
        clear_widget_info();
        f.frame(draw);
        knob = test::WidgetFrame::bounds_of(knob_on);
        const float center = (knob.Min.x + knob.Max.x) / 2;
        EXPECT_GE(center, last);
        last = center;
        EXPECT_FALSE(r.changed);
    } while (r.animating && ++frames < 100);
    EXPECT_LE(frames, 6);  // a twelfth of a second at 60 frames a second
    EXPECT_FLOAT_EQ(last, 34 - 9);
}

TEST(ToggleSwitch, KeyboardActivationFlips) {
    test::WidgetFrame f;
    bool on = true;
    WidgetResponse r;
    unsigned id = 0;
    auto draw = [&] {
        r = toggle_switch(on, "settings.hidden", dark_theme(), 1.0f);
        id = ImGui::GetItemID();
    };
    f.frame(draw);
    f.frame([&] {
        ImGui::SetFocusID(id, ImGui::GetCurrentWindow());
        GImGui->NavDisableHighlight = false;  // as after a key press moved the focus
        draw();
    });
    f.key(ImGuiKey_Space, true);
    for (int i = 0; i < 3 && on; ++i) f.frame(draw);
    EXPECT_FALSE(on);
    EXPECT_TRUE(r.focused);
}

}  // namespace
}  // namespace qf
