// The kind glyphs of list rows: every shape inside the glyph's box, outlines included.
#include "ui/small_icon.h"

#include <gtest/gtest.h>

#include "widget_frame.h"

namespace qf {
namespace {

using test::Box;
using test::WidgetFrame;

TEST(SmallIcon, EachKindFillsExactlyItsBoxWithOutlinesInside) {
    WidgetFrame f;
    const Color32 colour = rgb(10, 200, 30);
    struct Case {
        SmallIcon kind;
        Box bounds;  // around the centre (100, 100) at 2 pixels per point
    };
    const Case cases[] = {
        {SmallIcon::Folder, {87, 88, 113, 111}},
        {SmallIcon::Page, {91, 88, 109, 112}},
        {SmallIcon::TwoPages, {86.5f, 84.5f, 112, 114}},
        {SmallIcon::RingWithDot, {89, 89, 111, 111}},
    };
    for (const Case& c : cases) {
        f.frame([&] { paint_small_icon(ImGui::GetWindowDrawList(), 100, 100, c.kind, colour, 2.0f); });
        const Box b = test::box(WidgetFrame::bounds_of(to_imgui(colour)));
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], c.bounds[i], 0.6f) << static_cast<int>(c.kind) << " side " << i;
    }
}

}  // namespace
}  // namespace qf
