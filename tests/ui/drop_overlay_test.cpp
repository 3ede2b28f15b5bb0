/*
 * Checks the drop overlay in two steps: its geometry and fill colour as plain numbers, then the
 * vertices it leaves in the draw data of a painted 800 x 600 frame. The painted parts are told
 * apart by colour alone, so the second check relies on fill, outline and text having different
 * colours.
 */
#include "ui/drop_overlay.h"

#include <gtest/gtest.h>

#include "ui/theme.h"
#include "widget_frame.h"

namespace qf {
namespace {

TEST(DropOverlay, GeometryAndFill) {
    const DropOverlayGeometry g = drop_overlay_geometry(0, 0, 1360, 860, 1.5f);
    // Lengths grow with the scale of 1.5: 12 points in give 18 pixels, so the far edges are 1360 -
    // 18 = 1342 and 860 - 18 = 842.
    EXPECT_FLOAT_EQ(g.outline_min_x, 18);
    EXPECT_FLOAT_EQ(g.outline_min_y, 18);
    EXPECT_FLOAT_EQ(g.outline_max_x, 1342);
    EXPECT_FLOAT_EQ(g.outline_max_y, 842);
    EXPECT_FLOAT_EQ(g.outline_radius, 21);
    EXPECT_FLOAT_EQ(g.outline_width, 3);
    EXPECT_FLOAT_EQ(g.text_size, 33);
    // channel x 0.88 + 0.5, truncated: 27 -> 24.26 -> 24, 248 -> 218.74 -> 218, 255 -> 224.9 -> 224.
    EXPECT_EQ(drop_overlay_fill({27, 27, 27, 255}), (Color32{24, 24, 24, 224}));
    EXPECT_EQ(drop_overlay_fill({248, 248, 248, 248}), (Color32{218, 218, 218, 218}));
    EXPECT_EQ(drop_overlay_fill({0, 0, 0, 0}), (Color32{0, 0, 0, 0}));
}

TEST(DropOverlay, PaintsAboveEveryWindow) {
    test::WidgetFrame f(800, 600);
    f.frame([] { paint_drop_overlay("Drop folders to scan", dark_theme(), 1.0f); });
    const ThemeColors theme = dark_theme();
    const ImDrawData* data = ImGui::GetDrawData();
    ASSERT_GT(data->CmdListsCount, 0);
    // The foreground list is drawn last.
    const ImDrawList* top = data->CmdLists[data->CmdListsCount - 1];
    auto bounds = [&](Color32 c) {
        // Starts inside out, so the first vertex added sets both corners; if no vertex has the
        // colour it stays that way and the comparisons fail.
        ImRect r(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
        for (const ImDrawVert& v : top->VtxBuffer)
            if (v.col == to_imgui(c)) r.Add(v.pos);
        return r;
    };
    EXPECT_EQ(test::box(bounds(drop_overlay_fill(theme.panel_bg))), (test::Box{0, 0, 800, 600}));
    // A 2-point line centred on the rectangle 12 points in.
    const test::Box outline = test::box(bounds(DROP_OUTLINE));
    const test::Box expected{11, 11, 789, 589};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(outline[i], expected[i], 0.02) << i;
    const ImRect text = bounds(theme.text);
    EXPECT_NEAR((text.Min.x + text.Max.x) / 2, 400, 2);
    EXPECT_NEAR((text.Min.y + text.Max.y) / 2, 300, 4);
}

}  // namespace
}  // namespace qf
