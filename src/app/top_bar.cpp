/*
 * Draws the header row and the update banner under it, and acts on their clicks. top_panel calls
 * header_bar, which lays out the left part from the logo onwards, then has top_bar_buttons place
 * its icons from the right edge inwards. Items are placed by absolute screen position, so the two
 * halves do not push each other. Theme, palette and settings clicks only write to the App record,
 * while a breadcrumb click is held until the row is complete.
 */
#include "app/top_bar.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <string>

#include "app/app.h"
#include "app/header_breadcrumb.h"
#include "app/palette_popup.h"
#include "app/shell_actions.h"
#include "app/shell_panels.h"
#include "settings/text_lookup.h"
#include "ui/button.h"
#include "ui/icon_textures.h"
#include "ui/theme.h"
#include "ui/top_bar_button.h"
#include "update/install_place.h"
#include "update/update_banner.h"
#include "update/update_install_job.h"

namespace qf {
namespace {

constexpr const char* PALETTE_POPUP = "##palette_popup";
// Used to reserve the buttons' width beside the breadcrumb; it must match the number that
// top_bar_buttons draws.
constexpr int TOP_BAR_BUTTONS = 3;  // settings, theme and palette

// Refers to the item drawn last, so call it straight after that item. The "%s" keeps a percent
// sign in the text from being read as a format.
void hover_text(const std::string& text) {
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text.c_str());
}

void* icon(App& app, ToolbarIcon which, float points) {
    // Adding 0.5 before the cast rounds to the nearest pixel: 18 points at 1.25 pixels per point
    // are 22.5, which gives 23.
    return icon_texture(app.ui.icons, which, static_cast<std::uint32_t>(points * app.ui.pixels_per_point + 0.5f));
}

// Places the next item of height `h` centred in the header row.
void centre_in_row(float row_top, float row_h, float h) {
    // A 26-point item in the 34-point row starts 4 points below the row's top.
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, row_top + (row_h - h) / 2));
}

void wordmark(App& app) {
    ImFont* font = app.ui.fonts.wordmark ? app.ui.fonts.wordmark : ImGui::GetFont();
    ImGui::PushFont(font);
    // No spacing between items, so the two differently coloured pieces read as one word.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(app.ui.theme.text));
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

void top_bar_buttons(App& app, float right_x) {
    const float ppp = app.ui.pixels_per_point;
    const float side = TOP_BAR_BUTTON_POINTS * ppp;
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    const Color32 tint = current_theme().text;
    const float y = ImGui::GetCursorScreenPos().y;
    // `x` is the left edge of the button being placed: each step moves it left by one button, and
    // by a gap from the second one on. `y` is read once, since drawing a button moves the cursor.
    float x = right_x;

    x -= side;
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    const std::string settings_text = tr_current("settings.title");
    if (top_bar_button(icon(app, ToolbarIcon::Gear, 20), 20, 20, settings_text, tint, ppp).clicked)
        app.settings_open = true;
    hover_text(settings_text);

    // The decision follows the visuals on screen: with the system's theme one click fixes
    // the opposite of what it shows.
    x -= side + gap;
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    const bool dark = app.ui.theme.dark;
    const std::string theme_text = tr_current(dark ? "theme.to_light" : "theme.to_dark");
    if (top_bar_button(icon(app, dark ? ToolbarIcon::Sun : ToolbarIcon::Moon, 18), 18, 18, theme_text, tint, ppp)
            .clicked)
        app.settings.theme = dark ? Theme::Light : Theme::Dark;
    hover_text(theme_text);

    x -= side + gap;
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    const std::string palette_text =
        tr_args_current("palette.tooltip", {"palette", palette_display_name(app.settings.palette)});
    // The popup's id depends on this scope, so GetID, OpenPopup and BeginPopup must all stay
    // inside it to mean the same popup.
    ImGui::PushID("palette");
    const ImGuiID popup_id = ImGui::GetID(PALETTE_POPUP);
    // Read before the button can open the popup; while it is open, the tooltip is left out so as
    // not to cover it.
    const bool open_before = ImGui::IsPopupOpen(popup_id, 0);
    const auto response = top_bar_button(icon(app, ToolbarIcon::Palette, 19), 19, 19, palette_text, tint, ppp);
    if (!open_before) hover_text(palette_text);
    // While the popup is open the button below it takes no press; a press on it closes the
    // popup as any press outside does, so the button toggles the popup.
    if (response.clicked) ImGui::OpenPopup(PALETTE_POPUP);
    // The pivot (1, 0) puts the popup's top right corner at the button's right edge, 4 points
    // below it, so the popup grows leftwards into the window.
    ImGui::SetNextWindowPos(ImVec2(response.max_x, response.max_y + 4 * ppp), ImGuiCond_Always, ImVec2(1, 0));
    if (ImGui::BeginPopup(PALETTE_POPUP)) {
        if (palette_popup(app.settings.palette, app.ui.fonts.button, ppp)) ImGui::CloseCurrentPopup();
        // Only inside the branch: ImGui allows EndPopup only when BeginPopup returned true.
        ImGui::EndPopup();
    }
    ImGui::PopID();
}

void header_bar(App& app, double now) {
    const float ppp = app.ui.pixels_per_point;
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float row_h = HEADER_ROW_POINTS * ppp;
    // The content region is relative to the window, so the window's position is added to get
    // screen pixels.
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    const float frame_h = ImGui::GetFrameHeight();
    centre_in_row(start.y, row_h, 26 * ppp);
    if (void* logo = icon(app, ToolbarIcon::Logo, 26)) {
        ImGui::Image(logo, ImVec2(std::round(26 * ppp), std::round(26 * ppp)));
    } else {
        // Without a logo texture an empty item of that size keeps the layout and gives the tooltip
        // something to belong to.
        ImGui::Dummy(ImVec2(26 * ppp, 26 * ppp));
    }
    hover_text("Quenfarl");
    ImGui::SameLine();
    std::optional<std::uint32_t> crumb;
    if (app.view.showing_rings) {
        centre_in_row(start.y, row_h, frame_h);
        const std::string back = std::string("\u2039 ") + tr_current("home.disks");
        // The rest of this branch is still drawn in this frame; draw_shell_panels reads the flag
        // after the top bar and shows the home screen at once.
        if (button("###back_to_disks", back)) app.view.showing_rings = false;
        hover_text(tr_current("nav.back_to_disks"));
        ImGui::SameLine();
        ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
        ImGui::SameLine();
        centre_in_row(start.y, row_h, frame_h);
        ImGui::AlignTextToFramePadding();
        // The breadcrumb ends a gap before the buttons on the right.
        const float buttons = TOP_BAR_BUTTONS * (TOP_BAR_BUTTON_POINTS * ppp + ImGui::GetStyle().ItemSpacing.x);
        crumb = header_breadcrumb(app, right - buttons - ImGui::GetStyle().ItemSpacing.x);
    } else {
        // The same fallback as in wordmark, so the height used for centring belongs to the font
        // that is drawn.
        ImFont* font = app.ui.fonts.wordmark ? app.ui.fonts.wordmark : ImGui::GetFont();
        centre_in_row(start.y, row_h, font->FontSize);
        wordmark(app);
        ImGui::SameLine();
        centre_in_row(start.y, row_h, ImGui::GetTextLineHeight());
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(app.ui.theme.text_weak));
        ImGui::TextUnformatted(tr_current("app.tagline").c_str());
        ImGui::PopStyleColor();
        ImGui::SameLine();
    }
    // Only the height set here counts, as top_bar_buttons works out its own x from `right`.
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + (row_h - TOP_BAR_BUTTON_POINTS * ppp) / 2));
    top_bar_buttons(app, right);
    ImGui::SetCursorScreenPos(start);
    // One item over the whole row makes the layout continue below the row's full height, wherever
    // the last button left the cursor.
    ImGui::Dummy(ImVec2(right - start.x, row_h));
    // Done last, so the row is drawn entirely from the view as it was when the breadcrumb was
    // clicked.
    if (crumb) navigate_to(app.view, app.home.scans, app.settings, *crumb, now, true);
}

void top_panel(App& app, double now) {
    header_bar(app, now);
    // The banner spans the bar's whole width under the header row and its margins.
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    // shell_layout adds the banner's height below these same TOP_BAR_POINTS, so the banner starts
    // where that extra space begins.
    ImGui::SetCursorScreenPos(ImVec2(pos.x, pos.y + TOP_BAR_POINTS * app.ui.pixels_per_point));
    // The false replaces the current clip rectangle instead of intersecting with it; otherwise the
    // window's padding could cut off the banner's edges.
    ImGui::PushClipRect(pos, ImVec2(pos.x + size.x, pos.y + size.y), false);
    const BannerRequest banner = update_banner(app.update, offer_installable_here(app.update), app.ui, size.x, now);
    ImGui::PopClipRect();
    // Asks for the next frame in about 33 ms, which keeps the animation near 30 frames a second.
    if (banner.animating) request_repaint(app.ui, 1.0 / 30);
    if (banner.open_download && app.update.available_update) open_url(app.update.available_update->download_url);
    // Asked again at the click, so an install starts only if the offer can be installed here at
    // this moment.
    if (banner.install && offer_installable_here(app.update)) spawn_update_install(app.update, app.repaint);
}

}  // namespace qf
