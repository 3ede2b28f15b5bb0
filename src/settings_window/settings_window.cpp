/*
 * Draws the settings content from top to bottom at one fixed width: title bar, separator,
 * scrolling body, then the bottom row. Each part works on the same Settings object in place and
 * reports requests through one result, which the caller gets after the last part is drawn. The
 * title bar and the bottom row place their widgets freely, then rewind the cursor and claim the
 * whole row, so the next part starts below it. The body's measured height is carried to the next
 * frame in ImGui's state storage.
 */
#include "settings_window/settings_window.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "settings/text_lookup.h"
#include "settings_window/settings_body.h"
#include "settings_window/settings_controls.h"
#include "ui/focus_path.h"
#include "ui/theme.h"
#include "ui/ui_state.h"

namespace qf {
namespace {

void settings_title_bar(const SettingsLook& look, void* logo, SettingsWindowResult& result) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = look.points(SETTINGS_CONTENT_POINTS);
    const float height = std::max(ImGui::GetFrameHeight(), look.points(26));
    const float logo_side = std::round(look.points(22));
    // Centres the logo in the row: at one pixel per point a 26-pixel row and a 22-pixel logo leave
    // 2 pixels above and below.
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + (height - logo_side) / 2));
    if (logo) ImGui::Image(logo, ImVec2(logo_side, logo_side));
    else ImGui::Dummy(ImVec2(logo_side, logo_side));
    const float title_px = look.points(18);
    ImGui::SetCursorScreenPos(
        ImVec2(start.x + logo_side + ImGui::GetStyle().ItemSpacing.x, start.y + (height - title_px) / 2));
    // Keeps 60 points free on the right for the close button. At one pixel per point the title
    // gets 470 - 22 - 60 = 388 pixels before it is cut.
    sized_text(look.ui.fonts.body, title_px, tr_current("settings.title"), to_imgui(look.ui.theme.text_strong),
               width - logo_side - look.points(60));
    RowArea area{start.x, start.x + width, start.y, height, ImGui::GetStyle().ItemSpacing.x};
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(look.points(6), look.points(4)));
    const bool close = row_button(look, area, "close", "\u00D7", std::nullopt, 6, 26, 26);
    ImGui::PopStyleVar();
    // Asks about the item submitted last, so no other item may come between the close button and
    // this test.
    if (ImGui::IsItemHovered()) {
        const std::string hint = tr_current("common.close_esc");
        // The text goes through "%s" so that a percent sign in a translation is not read as a
        // format.
        ImGui::SetTooltip("%s", hint.c_str());
    }
    if (close) result.close = true;
    // Back to the row's corner: the Dummy claims the full row, wherever the widgets left the
    // cursor.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(width, height));
}

void settings_reset_row(const SettingsLook& look, Settings& settings, SettingsWindowResult& result) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = look.points(SETTINGS_CONTENT_POINTS);
    const float height = std::max(ImGui::GetFrameHeight(), look.points(30));
    RowArea area{start.x, start.x + width, start.y, height, ImGui::GetStyle().ItemSpacing.x};
    if (row_button(look, area, "done", tr_current("common.done"), ACCENT, 9, 84, 30)) result.close = true;
    // Reset sits at the left end, frameless.
    const std::string reset = tr_current("settings.reset");
    // Pushed only after Done is drawn, so the transparent fill and missing border affect Reset
    // alone.
    ImGui::PushStyleColor(ImGuiCol_Button, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
    // The area is just as wide as the label with its padding, so a button filled in from the right
    // edge starts at the row's left edge. A 80-pixel label with 8 pixels of padding gives 96.
    RowArea left{start.x, start.x + ImGui::CalcTextSize(reset.c_str()).x + ImGui::GetStyle().FramePadding.x * 2,
                 start.y, height, 0};
    if (row_button(look, left, "reset", reset)) reset_settings(settings);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(width, height));
}

}  // namespace

// Replaces the whole object, so a field added to Settings is reset too without a change here.
void reset_settings(Settings& settings) { settings = Settings{}; }

SettingsWindowResult settings_window(Settings& settings, const UpdateRowState& update, UiState& ui, void* logo,
                                     float content_height, double time) {
    SettingsWindowResult result;
    const SettingsLook look{ui, ui.pixels_per_point};
    // A window that opens shows no focus yet; the first Tab goes to its first control.
    if (ImGui::IsWindowAppearing()) focus_on(0);
    const float width = look.points(SETTINGS_CONTENT_POINTS);
    ImGui::PushFont(ui.fonts.body ? ui.fonts.body : ImGui::GetFont());
    settings_title_bar(look, logo, result);
    ImGui::Dummy(ImVec2(0, look.points(4)));
    ImGui::Separator();
    // The body scrolls within what the main window leaves; a lower body takes its own height
    // (measured in the frame before).
    const float max_h = std::max(look.points(60), content_height - look.points(190));
    // Storage and key belong to the current window, so both are taken before BeginChild makes the
    // child current.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID height_key = ImGui::GetID("##settings_body_height");
    // With 800 pixels of content at one pixel per point the limit is 610: a body measured at 400
    // gets 400, one at 900 gets 610 and scrolls. Without a measurement the limit itself is used.
    const float body_h = std::min(max_h, storage->GetFloat(height_key, max_h));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::BeginChild("##settings_body", ImVec2(width, body_h), false, ImGuiWindowFlags_NavFlattened);
    ImGui::PopStyleVar();
    const UpdateRowsResult body = settings_body(look, settings, update, time);
    // The cursor position counts from the top of the scrolled content, so it gives the full height
    // at any scroll offset. It must be read before EndChild.
    storage->SetFloat(height_key, ImGui::GetCursorPosY());
    ImGui::EndChild();
    // Copied field by field, because the title bar may already have set `close` in this result.
    result.action = body.action;
    result.open_link = body.open_link;
    result.animating = body.animating;
    ImGui::Dummy(ImVec2(0, look.points(14)));
    settings_reset_row(look, settings, result);
    ImGui::PopFont();
    return result;
}

}  // namespace qf
