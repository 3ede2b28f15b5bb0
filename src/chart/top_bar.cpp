/*
 * Draws the header row for one frame by setting absolute cursor positions: first the left part,
 * which depends on whether the rings are shown, then the icon buttons leftwards from the right
 * edge. Clicks on those buttons leave as fields of the returned effects, while the back button
 * changes the view at once. A clicked crumb is held until the row is complete and then starts the
 * zoom. Sizes are given in points and multiplied by the pixel scale.
 */
#include "chart/top_bar.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>

#include "chart/chart_context.h"
#include "chart/header_breadcrumb.h"
#include "chart/palette_popup.h"
#include "core/scan_record.h"
#include "rings/view_state.h"
#include "settings/settings.h"
#include "settings/text_lookup.h"
#include "ui/button.h"
#include "ui/icon_textures.h"
#include "ui/theme.h"
#include "ui/top_bar_button.h"
#include "ui/ui_state.h"

namespace qf {
namespace {

// ImGui hashes this name under the current ID scope, so the open test, OpenPopup and BeginPopup
// must stay inside the same PushID("palette") pair to mean one popup.
constexpr const char* PALETTE_POPUP = "##palette_popup";
constexpr int TOP_BAR_BUTTONS = 3;  // settings, theme and palette

// Tests the item submitted last, so it has to follow its item directly. The text goes through "%s"
// because a percent sign in a translation would otherwise be read as a format.
void hover_text(const std::string& text) {
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text.c_str());
}

// Adding 0.5 before the cast rounds to the nearest pixel: 18 points at scale 1.25 give 22.5, so 23
// pixels are asked for.
void* icon(ChartContext& c, ToolbarIcon which, float points) {
    return icon_texture(c.ui.icons, which, static_cast<std::uint32_t>(points * c.ui.pixels_per_point + 0.5f));
}

// Places the next item of height `h` centred in the header row.
void centre_in_row(float row_top, float row_h, float h) {
    // Only y changes, so SameLine's x is kept. At scale 1, a 26 high logo in the 34 high row
    // starts 4 below its top.
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, row_top + (row_h - h) / 2));
}

void wordmark(ChartContext& c) {
    ImFont* font = c.ui.fonts.wordmark ? c.ui.fonts.wordmark : ImGui::GetFont();
    ImGui::PushFont(font);
    // SameLine puts the style's item spacing between items; zero spacing makes the two coloured
    // halves read as one word.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(c.ui.theme.text));
    ImGui::TextUnformatted("quen");
    ImGui::PopStyleColor();
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(ACCENT));
    ImGui::TextUnformatted("farl");
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    ImGui::PopFont();
}

}  // namespace

void top_bar_buttons(ChartContext& c, float right_x, ChartEffects& fx) {
    const float ppp = c.ui.pixels_per_point;
    const float side = TOP_BAR_BUTTON_POINTS * ppp;
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    const Color32 tint = c.ui.theme.text;
    // Read once, because each button moves the cursor; all three are then placed at this same
    // height.
    const float y = ImGui::GetCursorScreenPos().y;
    float x = right_x;

    // x is the left edge of the button being placed. With side 30 and gap 8, the three start 30,
    // 68 and 106 pixels left of right_x.
    x -= side;
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    const std::string settings_text = tr_current("settings.title");
    if (top_bar_button(icon(c, ToolbarIcon::Gear, 20), 20, 20, settings_text, tint, c.ui.theme, ppp).clicked)
        fx.open_settings = true;
    hover_text(settings_text);

    // The decision follows the visuals on screen: with the system's theme one click fixes
    // the opposite of what it shows.
    x -= side + gap;
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    const bool dark = c.ui.theme.dark;
    const std::string theme_text = tr_current(dark ? "theme.to_light" : "theme.to_dark");
    if (top_bar_button(icon(c, dark ? ToolbarIcon::Sun : ToolbarIcon::Moon, 18), 18, 18, theme_text, tint, c.ui.theme,
                       ppp)
            .clicked)
        fx.theme = dark ? Theme::Light : Theme::Dark;
    hover_text(theme_text);

    x -= side + gap;
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    const std::string palette_text =
        tr_args_current("palette.tooltip", {"palette", palette_display_name(c.settings.palette)});
    ImGui::PushID("palette");
    const ImGuiID popup_id = ImGui::GetID(PALETTE_POPUP);
    // Read before the button, whose click may open the popup further down; the tooltip is left out
    // while the popup is already open.
    const bool open_before = ImGui::IsPopupOpen(popup_id, 0);
    const auto response = top_bar_button(icon(c, ToolbarIcon::Palette, 19), 19, 19, palette_text, tint, c.ui.theme, ppp);
    if (!open_before) hover_text(palette_text);
    // While the popup is open the button below it takes no press; a press on it closes the
    // popup as any press outside does, so the button toggles the popup.
    if (response.clicked) ImGui::OpenPopup(PALETTE_POPUP);
    // The pivot (1, 0) pins the popup's top right corner under the button's right edge, so it
    // grows leftwards into the window. BeginPopup discards this position when the popup is closed.
    ImGui::SetNextWindowPos(ImVec2(response.max_x, response.max_y + 4 * ppp), ImGuiCond_Always, ImVec2(1, 0));
    if (ImGui::BeginPopup(PALETTE_POPUP)) {
        // The popup edits a copy; the settings stay as they are here, and a choice goes out
        // through fx.palette.
        Palette chosen = c.settings.palette;
        if (palette_popup(chosen, c.ui.fonts.button, c.ui.theme, ppp)) {
            fx.palette = chosen;
            ImGui::CloseCurrentPopup();
        }
        // EndPopup may be called only when BeginPopup returned true, unlike the PopID below, which
        // always pairs with its PushID.
        ImGui::EndPopup();
    }
    ImGui::PopID();
}

ChartEffects header_bar(ChartContext& c, double now) {
    ChartEffects fx;
    const float ppp = c.ui.pixels_per_point;
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float row_h = HEADER_ROW_POINTS * ppp;
    // The content region is relative to the window, so the window's position is added to get a
    // screen coordinate.
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    const float frame_h = ImGui::GetFrameHeight();
    centre_in_row(start.y, row_h, 26 * ppp);
    if (void* logo = icon(c, ToolbarIcon::Logo, 26)) {
        ImGui::Image(logo, ImVec2(std::round(26 * ppp), std::round(26 * ppp)));
    } else {
        // Without a texture an empty item holds the logo's place, so what follows does not shift
        // and the tooltip still has an item to test.
        ImGui::Dummy(ImVec2(26 * ppp, 26 * ppp));
    }
    hover_text("Quenfarl");
    ImGui::SameLine();
    std::optional<std::uint32_t> crumb;
    if (c.view.showing_rings) {
        centre_in_row(start.y, row_h, frame_h);
        const std::string back = std::string("\u2039 ") + tr_current("home.disks");
        // The rest of this branch still draws in this frame; the other header appears with the
        // next one.
        if (button("###back_to_disks", back)) c.view.showing_rings = false;
        hover_text(tr_current("nav.back_to_disks"));
        ImGui::SameLine();
        ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
        ImGui::SameLine();
        centre_in_row(start.y, row_h, frame_h);
        ImGui::AlignTextToFramePadding();
        // The breadcrumb ends a gap before the buttons on the right.
        const float buttons = TOP_BAR_BUTTONS * (TOP_BAR_BUTTON_POINTS * ppp + ImGui::GetStyle().ItemSpacing.x);
        crumb = header_breadcrumb(c, right - buttons - ImGui::GetStyle().ItemSpacing.x);
    } else {
        // The same fallback as in wordmark(), so the height used for centring is that of the font
        // drawn.
        ImFont* font = c.ui.fonts.wordmark ? c.ui.fonts.wordmark : ImGui::GetFont();
        centre_in_row(start.y, row_h, font->FontSize);
        wordmark(c);
        ImGui::SameLine();
        centre_in_row(start.y, row_h, ImGui::GetTextLineHeight());
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(c.ui.theme.text_weak));
        ImGui::TextUnformatted(tr_current("app.tagline").c_str());
        ImGui::PopStyleColor();
        ImGui::SameLine();
    }
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + (row_h - TOP_BAR_BUTTON_POINTS * ppp) / 2));
    top_bar_buttons(c, right, fx);
    // One item over the whole row makes the layout below continue at the row's full height,
    // whatever the sizes and positions of the items drawn before.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(right - start.x, row_h));
    if (crumb) navigate_to(c.view, c.scans, c.settings, *crumb, now, true);
    return fx;
}

}  // namespace qf
