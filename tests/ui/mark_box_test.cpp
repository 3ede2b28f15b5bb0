#include "ui/mark_box.h"

#include <gtest/gtest.h>

#include "ui/screen_text.h"
#include "ui/theme.h"
#include "ui/widget_info.h"
#include "widget_frame.h"

namespace qf {
namespace {

TEST(MarkBox, ColumnsAndMarkGeometry) {
    struct Case {
        float ppp, size_w, share_w, size_sample_w, share_sample_w;
        float size_left, share_right, name_width;
    };
    // Row from x 0 to 400 (R = 392 points in), the sample "88.8%" 30 points wide.
    const Case cases[] = {
        // "888 MB" narrower than 46 points: the share column keeps 46 points for it.
        {1, 40, 30, 40, 30, 340, 392 - 12 - 46 - 12, 322 - 30 - 12 - 27},
        // A wider sample moves the share column with it.
        {1, 40, 30, 50, 30, 340, 392 - 12 - 50 - 12, 318 - 30 - 12 - 27},
        // A size text wider than its column pushes the share column further left.
        {1, 90, 30, 40, 30, 290, 290 - 12, 278 - 30 - 12 - 27},
        // A share text wider than the sample narrows the name instead of overlapping it.
        {1, 40, 50, 40, 30, 340, 322, 322 - 50 - 12 - 27},
    };
    for (const Case& c : cases) {
        const MarkBoxLayout l = mark_box_layout(0, 100, 400, 126, c.ppp, c.size_w, c.share_w, c.size_sample_w,
                                                c.share_sample_w);
        EXPECT_FLOAT_EQ(l.right, 392);
        EXPECT_FLOAT_EQ(l.size_right, 380);
        EXPECT_FLOAT_EQ(l.size_left, c.size_left);
        EXPECT_FLOAT_EQ(l.share_right, c.share_right);
        EXPECT_FLOAT_EQ(l.share_left, c.share_right - c.share_w);
        EXPECT_FLOAT_EQ(l.name_left, 18 + 9);
        EXPECT_FLOAT_EQ(l.name_width, c.name_width) << c.size_w << " " << c.share_w;
        EXPECT_EQ(l.mark_min_x, 8);
        EXPECT_EQ(l.mark_max_x, 18);
        EXPECT_EQ(l.mark_min_y, 108);
        EXPECT_EQ(l.mark_max_y, 118);
    }
    // No room at all: the name's width is 0, never negative.
    EXPECT_EQ(mark_box_layout(0, 0, 120, 26, 1, 60, 30, 40, 30).name_width, 0);
    // At 1.5 pixels per point the mark's corners land on whole pixels.
    const MarkBoxLayout big = mark_box_layout(0.25f, 10.3f, 600, 49.3f, 1.5f, 40, 30, 40, 30);
    EXPECT_EQ(big.mark_min_x, 12);
    EXPECT_EQ(big.mark_max_x, 27);
    EXPECT_EQ(big.mark_max_y - big.mark_min_y, 15);
}

TEST(MarkBox, TintsAndTextColours) {
    test::WidgetFrame f;
    for (const bool dark : {true, false}) {
        make_style(ImGui::GetStyle(), dark ? dark_theme() : light_theme(), 1.0f);
        const ThemeColors roles = dark ? dark_theme() : light_theme();
        ASSERT_EQ(roles.dark, dark);
        MarkBoxItem item;
        item.color = rgb(10, 200, 30);

        MarkBoxColors c = mark_box_colors(item, false, roles);
        EXPECT_EQ(c.background, TRANSPARENT);
        EXPECT_EQ(c.name, roles.text);
        EXPECT_EQ(c.size, roles.text_strong);
        EXPECT_EQ(c.share, roles.text_weak);
        EXPECT_EQ(c.mark, item.color);

        c = mark_box_colors(item, true, roles);
        EXPECT_EQ(c.background, at_opacity(roles.widget_hovered, dark ? 90 : 70));

        item.selected = true;
        c = mark_box_colors(item, true, roles);
        EXPECT_EQ(c.background, at_opacity(roles.selection, dark ? 35 : 22));

        // Queued wins over selected, for the tint, the texts and the mark.
        item.queued = true;
        c = mark_box_colors(item, false, roles);
        EXPECT_EQ(c.background, (Color32{48, 14, 14, 56}));
        EXPECT_EQ(c.name, dark ? rgb(248, 135, 135) : rgb(180, 32, 32));
        EXPECT_EQ(c.size, c.name);
        EXPECT_EQ(c.share, roles.text_weak);
        EXPECT_EQ(c.mark, (Color32{165, 47, 47, 191}));
    }
}

TEST(MarkBox, AccessibilityLabel) {
    EXPECT_EQ(mark_box_widget_info("photos", 1'500'000, 3'000'000, true),
              (WidgetInfo{WidgetRole::ListItem, true, true, std::nullopt, "photos, 1.43 MB, 50.0%"}));
    EXPECT_EQ(mark_box_widget_info("empty", 0, 0, false).label, "empty, 0 B, \xE2\x80\x93");
    EXPECT_EQ(mark_box_widget_info("empty", 0, 0, false).selected, std::optional<bool>(false));
}

TEST(MarkBox, NamesAreShownAsPlainText) {
    EXPECT_EQ(screen_text("a\tb\nc\x7f" "d"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD" "d");
    EXPECT_EQ(screen_text("\xC2\x85"), "\xEF\xBF\xBD");           // C1 control
    EXPECT_EQ(screen_text("bad\xff"), "bad\xEF\xBF\xBD");
    EXPECT_EQ(screen_text("100%s ##id \xC3\xA9"), "100%s ##id \xC3\xA9");  // never a format or a label

    test::WidgetFrame f;
    f.frame([] {});
    const ImFont& font = *ImGui::GetFont();
    const float size = 13;
    const std::string name = "a rather long file name that cannot fit.txt";
    const float full = ImGui::GetFont()->CalcTextSizeA(size, 1e30f, 0, name.c_str()).x;
    EXPECT_EQ(fit_text(font, size, name, full), name);
    const std::string cut = fit_text(font, size, name, full / 2);
    ASSERT_TRUE(cut.ends_with("\xE2\x80\xA6"));
    EXPECT_TRUE(name.starts_with(cut.substr(0, cut.size() - 3)));
    EXPECT_LE(ImGui::GetFont()->CalcTextSizeA(size, 1e30f, 0, cut.c_str()).x, full / 2);
    EXPECT_EQ(fit_text(font, size, name, 0), "");
    // Cuts fall between characters, never inside one.
    const std::string wide = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
    const std::string wide_cut = fit_text(font, size, wide, ImGui::GetFont()->CalcTextSizeA(size, 1e30f, 0, wide.c_str()).x - 1);
    EXPECT_EQ((wide_cut.size() - 3) % 2, 0u);
}

TEST(MarkBox, RowDrawsItsPartsAndSensesClicksButNotDrags) {
    test::WidgetFrame f(400, 300);
    MarkBoxItem item{"holiday\nphotos", 1'500'000, 3'000'000, rgb(10, 200, 30), false, false, true};
    WidgetResponse r;
    auto draw = [&] {
        ImGui::PushID(7);
        r = mark_box(item, dark_theme(), 1.0f);
        ImGui::PopID();
    };
    clear_widget_info();
    f.frame(draw);
    EXPECT_FLOAT_EQ(r.max_y - r.min_y, 26);
    EXPECT_FLOAT_EQ(r.max_x - r.min_x, 400);
    EXPECT_TRUE(r.visible);
    const ImRect mark = test::WidgetFrame::bounds_of(to_imgui(item.color));
    EXPECT_EQ(test::box(mark), (test::Box{8, 8, 18, 18}));
    // Not hovered, not selected: no background; the chevron is drawn in the weak colour at 80 %.
    EXPECT_FALSE(test::WidgetFrame::has_color(to_imgui(at_opacity(dark_theme().widget_hovered, 90))));
    EXPECT_TRUE(test::WidgetFrame::has_color(to_imgui(at_opacity(dark_theme().text_weak, 80))));
    ASSERT_EQ(frame_widget_info().size(), 1u);
    EXPECT_EQ(frame_widget_info()[0].label, "holiday\xEF\xBF\xBDphotos, 1.43 MB, 50.0%");

    // Hovered: the hover tint covers the row.
    f.mouse(200, 13, false);
    f.frame(draw);
    f.frame(draw);
    EXPECT_TRUE(r.hovered);
    const ImRect tint = test::WidgetFrame::bounds_of(to_imgui(at_opacity(dark_theme().widget_hovered, 90)));
    EXPECT_EQ(test::box(tint), (test::Box{0, 0, 400, 26}));

    // Press and release in place: a click.
    f.mouse(200, 13, true);
    f.frame(draw);
    f.mouse(200, 13, false);
    f.frame(draw);
    EXPECT_TRUE(r.clicked);

    // Press, move past the drag threshold, release over the row: a drag, not a click.
    bool dragged = false;
    f.mouse(200, 13, true);
    f.frame(draw);
    f.mouse(230, 15, true);
    f.frame(draw);
    dragged = r.dragging;
    f.mouse(230, 15, false);
    f.frame(draw);
    EXPECT_TRUE(dragged);
    EXPECT_FALSE(r.clicked);

    // A file row has no chevron.
    item.is_folder = false;
    f.mouse(-100, -100, false);
    f.frame(draw);
    EXPECT_FALSE(test::WidgetFrame::has_color(to_imgui(at_opacity(dark_theme().text_weak, 80))));
}

TEST(MarkBox, RowOutsideTheVisibleAreaDrawsNothing) {
    test::WidgetFrame f(400, 100);
    MarkBoxItem item{"far down", 1, 2, rgb(10, 200, 30), false, false, false};
    WidgetResponse r;
    f.frame([&] {
        ImGui::Dummy(ImVec2(10, 500));
        r = mark_box(item, dark_theme(), 1.0f);
    });
    EXPECT_FALSE(r.visible);
    EXPECT_FALSE(test::WidgetFrame::has_color(to_imgui(item.color)));
}

}  // namespace
}  // namespace qf
