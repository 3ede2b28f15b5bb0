// The header and top bar in whole frames of the application: breadcrumb, the ring-colour
// popup, the theme button and the home screen's scan button.
#include "chart/top_bar.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>

#include "app/app_frame.h"
#include "chart/header_breadcrumb.h"
#include "home/home_scan_button.h"
#include "chart/palette_popup.h"
#include "rings/chart_fixture.h"
#include "rings/palette.h"
#include "settings/text_lookup.h"
#include "ui/top_bar_button.h"
#include "ui/theme.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

using test::app_frame;
using test::file;
using test::HeadlessFrame;

// A chain /root/l1/l2/.../l<depth> with one file at the bottom.
ScanEntry chain(int depth) {
    ScanEntry inner = make_folder_entry("l" + std::to_string(depth), {file("end.bin", 1000)});
    for (int i = depth - 1; i >= 1; --i) inner = make_folder_entry("l" + std::to_string(i), {std::move(inner)});
    return make_folder_entry("/root", {std::move(inner)});
}

// Whether the list draws the glyph of `c` in `font` anywhere.
bool draws_glyph(const ImDrawList* list, ImFont* font, ImWchar c) {
    const ImFontGlyph* glyph = font->FindGlyphNoFallback(c);
    if (!list || !glyph) return false;
    for (const ImDrawVert& v : list->VtxBuffer)
        if (v.uv.x == glyph->U0 && v.uv.y == glyph->V0) return true;
    return false;
}

bool draws_colour(const ImDrawList* list, Color32 c) {
    if (!list) return false;
    for (const ImDrawVert& v : list->VtxBuffer)
        if (v.col == to_imgui(c)) return true;
    return false;
}

struct TopBar : ::testing::Test {
    HeadlessFrame frame;
    std::unique_ptr<App> app = test::headless_app();
    double now = 1.0;
    void show(ScanEntry root, std::initializer_list<std::string_view> focus_names) {
        app->home.scans.push_back(test::record_of(std::move(root)));
        const std::uint32_t focus = test::node_named(*app->home.scans.back().tree, focus_names);
        select_scan(app->view, app->home.scans, app->settings, Filter{}, app->home.scans.size() - 1, focus, now);
    }
    const ImDrawList* top_list() const { return HeadlessFrame::window_draw_list("##top_bar"); }
    void step() { app_frame(*app, now += 0.1); }
    void click_at(ImVec2 at) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        step();
        io.MouseDown[0] = true;
        step();
        io.MouseDown[0] = false;
        step();
    }
    ImVec2 button_centre(int from_right) const {
        // The buttons sit from the right edge inward, centred in the header row.
        const float ppp = app->ui.pixels_per_point;
        const float side = TOP_BAR_BUTTON_POINTS * ppp;
        const float right = ImGui::GetIO().DisplaySize.x - 8 * ppp;
        const float x = right - side * static_cast<float>(from_right + 1) -
                        ImGui::GetStyle().ItemSpacing.x * static_cast<float>(from_right);
        return ImVec2(x + side / 2, 6 * ppp + HEADER_ROW_POINTS * ppp / 2);
    }
};

TEST_F(TopBar, ALongFocusPathShowsTheEllipsisAndAShortOneDoesNot) {
    ImFont* font = app->ui.fonts.body;
    show(chain(8), {"l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8"});
    step();
    EXPECT_TRUE(draws_glyph(top_list(), font, 0x2026));
    EXPECT_TRUE(draws_glyph(top_list(), font, 0x203A));

    app->view.focus = test::node_named(*app->home.scans[0].tree, {"l1", "l2", "l3", "l4"});  // a path of 5
    step();
    EXPECT_FALSE(draws_glyph(top_list(), font, 0x2026));
    EXPECT_TRUE(draws_glyph(top_list(), font, 0x203A));

    app->view.showing_rings = false;
    step();
    EXPECT_FALSE(draws_glyph(top_list(), font, 0x203A)) << "the home screen has no breadcrumb";
}

// The separator "›" between two names has its ink on the names' middle line with room on both
// sides, and each name sits in the middle of its highlight ("/ › tmp › data" read as
// "/ , tmp , data", the names 2 pixels high in their boxes).
TEST_F(TopBar, TheBreadcrumbsSeparatorsAreCentredAndApartAndTheNamesSitInTheirHighlight) {
    ImFont* font = app->ui.fonts.body;
    show(chain(2), {"l1", "l2"});
    step();
    step();
    const ImDrawList* list = top_list();
    ASSERT_TRUE(list);
    const float scale = ImGui::GetFontSize() / font->FontSize;
    // Every quad of a glyph: its ink box.
    const auto quads = [&](ImWchar c) {
        std::vector<ImRect> out;
        const ImFontGlyph* g = font->FindGlyphNoFallback(c);
        if (!g) return out;
        const ImVector<ImDrawVert>& v = list->VtxBuffer;
        for (int k = 0; k + 2 < v.Size; ++k)
            if (v[k].uv.x == g->U0 && v[k].uv.y == g->V0 && v[k + 2].uv.x == g->U1) out.emplace_back(v[k].pos, v[k + 2].pos);
        return out;
    };
    const std::vector<ImRect> separators = quads(0x203A), ones = quads('1'), twos = quads('2');
    ASSERT_EQ(separators.size(), 2u);
    ASSERT_EQ(ones.size(), 1u);
    ASSERT_EQ(twos.size(), 1u);
    // The focus "l2" is the selected crumb: its highlight is the header colour's box right of
    // the last separator (a quiet button's fill further left may share that colour).
    ImRect highlight(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
    const ImU32 header = ImGui::GetColorU32(ImGuiCol_Header);
    for (const ImDrawVert& v : list->VtxBuffer)
        if (v.col == header && v.pos.x >= separators[1].Max.x) highlight.Add(v.pos);
    ASSERT_LT(highlight.Min.x, highlight.Max.x);
    // The text's box from its glyph: the glyph's top less its offset in the line.
    const ImFontGlyph* two = font->FindGlyphNoFallback('2');
    const float text_middle = twos[0].Min.y - two->Y0 * scale + ImGui::GetFontSize() / 2;
    EXPECT_NEAR(text_middle, highlight.GetCenter().y, 1.0f) << "the name in the middle of its highlight";
    const float ppp = app->ui.pixels_per_point;
    for (const ImRect& sep : separators)
        EXPECT_NEAR(sep.GetCenter().y, highlight.GetCenter().y, 1.5f) << "the separator's ink on the middle line";
    // The second separator stands between "l1" and "l2", apart from both.
    EXPECT_GE(separators[1].Min.x - ones[0].Max.x, 3 * ppp);
    EXPECT_GE(twos[0].Min.x - separators[1].Max.x, 3 * ppp);
}

TEST_F(TopBar, ALongLastNameIsCutWithAnEllipsisBeforeTheButtons) {
    ImFont* font = app->ui.fonts.body;
    show(make_folder_entry("/root", {make_folder_entry(std::string(255, 'w'), {file("a", 10)})}),
         {std::string(255, 'w')});
    step();
    step();
    EXPECT_TRUE(draws_glyph(top_list(), font, 0x2026)) << "the name ends in an ellipsis";
    // No glyph of the name reaches the palette button, the leftmost on the right.
    const ImFontGlyph* w = font->FindGlyphNoFallback('w');
    ASSERT_TRUE(w);
    const float ppp = app->ui.pixels_per_point;
    const float buttons_left = button_centre(1).x - TOP_BAR_BUTTON_POINTS * ppp / 2;
    float rightmost = 0;
    for (const ImDrawVert& v : top_list()->VtxBuffer)
        if (v.uv.x == w->U1 && v.uv.y == w->V0) rightmost = std::max(rightmost, v.pos.x);
    EXPECT_GT(rightmost, 300.0f) << "the name still shows";
    EXPECT_LT(rightmost, buttons_left);
}

TEST_F(TopBar, APaletteClickRecoloursTheNextFrameAndClosesThePopup) {
    app->settings.palette = Palette::Ocean;
    step();
    click_at(button_centre(2));
    step();  // a popup is placed once its size is known
    ImGuiContext& g = *GImGui;
    ASSERT_EQ(g.OpenPopupStack.Size, 1) << "the palette button opens its popup";
    const ImGuiWindow* popup = g.OpenPopupStack[0].Window;
    ASSERT_TRUE(popup);
    const Color32 ocean_row = at_factor(ACCENT, 0.22f);
    EXPECT_TRUE(draws_colour(popup->DrawList, ocean_row)) << "the current palette's row is tinted";
    std::size_t radios = 0;
    for (const WidgetInfo& w : frame_widget_info()) {
        if (w.role != WidgetRole::RadioButton) continue;
        ++radios;
        EXPECT_EQ(w.selected, w.label == "Ocean") << w.label;
    }
    EXPECT_EQ(radios, 9u);

    // Rows of 28 points from the popup's padding: Sunset is the fifth.
    const float ppp = app->ui.pixels_per_point;
    const ImVec2 first_row(popup->Pos.x + popup->WindowPadding.x, popup->Pos.y + popup->WindowPadding.y);
    const Color32 sunset_swatch = palette_color(Palette::Sunset, 0.58f);
    EXPECT_FALSE(draws_colour(top_list(), sunset_swatch));
    click_at(ImVec2(first_row.x + 100 * ppp, first_row.y + (4 + 0.5f) * PALETTE_ROW_HEIGHT * ppp));
    EXPECT_EQ(app->settings.palette, Palette::Sunset);
    EXPECT_EQ(g.OpenPopupStack.Size, 0) << "a click on a row closes the popup";

    // The next frame's palette button names the new palette.
    ImGui::GetIO().MousePos = button_centre(2);
    step();
    step();
    bool named = false;
    for (const WidgetInfo& w : frame_widget_info())
        named |= w.role == WidgetRole::Button &&
                 w.label == tr_args_current("palette.tooltip", {"palette", "Sunset"});
    EXPECT_TRUE(named);

    // A second click on the button closes the popup it opened.
    click_at(button_centre(2));
    step();
    ASSERT_EQ(g.OpenPopupStack.Size, 1);
    EXPECT_TRUE(draws_colour(g.OpenPopupStack[0].Window->DrawList, ocean_row)) << "now Sunset's row";
    click_at(button_centre(2));
    EXPECT_EQ(g.OpenPopupStack.Size, 0);
}

TEST_F(TopBar, TheThemeButtonFixesTheOppositeOfWhatIsShown) {
    app->settings.theme = Theme::System;  // shown dark here
    step();
    click_at(button_centre(1));
    EXPECT_EQ(app->settings.theme, Theme::Light);
    step();
    ASSERT_FALSE(app->ui.theme.dark);
    click_at(button_centre(1));
    EXPECT_EQ(app->settings.theme, Theme::Dark);
}

TEST_F(TopBar, BackToTheDisksLeavesTheScanAndItsHistoryInPlace) {
    show(chain(3), {"l1"});
    navigate_to(app->view, app->home.scans, app->settings, test::node_named(*app->home.scans[0].tree, {"l1", "l2"}),
                now, true);
    const auto history = app->view.view_history;
    step();
    // The button follows the 26-point logo.
    const float ppp = app->ui.pixels_per_point;
    click_at(ImVec2((8 + 26) * ppp + ImGui::GetStyle().ItemSpacing.x + 10, 6 * ppp + HEADER_ROW_POINTS * ppp / 2));
    EXPECT_FALSE(app->view.showing_rings);
    EXPECT_EQ(app->view.current_scan, 0u);
    EXPECT_EQ(app->view.view_history, history);
}

TEST(HomeScanButton, TheLabelCountsWhatIsTicked) {
    struct Case {
        std::uint64_t disks, folders;
        std::string label;
    };
    const Case cases[] = {{0, 0, tr_current("home.scan")},
                          {2, 0, tr_plural("home.scan_disks", 2)},
                          {0, 1, tr_plural("home.scan_folders", 1)},
                          {1, 1, tr_plural("home.scan_items", 2)}};
    for (const Case& c : cases) EXPECT_EQ(home_scan_label(c.disks, c.folders), c.label);
}

}  // namespace
}  // namespace qf
