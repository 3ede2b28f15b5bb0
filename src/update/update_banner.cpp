/*
 * Draws the update banner and reports clicks on install and download as a BannerRequest for the
 * caller to act on, while a dismissal is written straight into the UpdateState. The visibility
 * test comes first, then the background, then either the installing line or the buttons and texts.
 * Buttons are placed from the right edge inwards, because the title and the notes are cut to the
 * width that is left. Notes pass through banner_notes_line before they are fitted and drawn.
 */
#include "update/update_banner.h"

#include <imgui.h>

#include <algorithm>

#include "core/unicode_text.h"
#include "settings/text_lookup.h"
#include "ui/button.h"
#include "ui/screen_text.h"
#include "ui/spinner.h"
#include "ui/theme.h"
#include "ui/ui_state.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

constexpr float MARGIN_X = 12, MARGIN_Y = 6;

// Without a `fill` the default ButtonLook stays; with one the button becomes an accent button in
// that colour. The result is true in the frame of the click.
bool banner_button(const char* id, const std::string& text, std::optional<Color32> fill, bool small) {
    ButtonLook look;
    if (fill) {
        look.kind = ButtonKind::Accent;
        look.fill = fill;
    }
    ImVec2 size = button_size(text);
    // A small button has no vertical padding.
    if (small) size.y = ImGui::GetFontSize();
    return button(id, text, size, look);
}

// Small and normal buttons differ only in their vertical padding.
float button_width(const std::string& text) {
    return ImGui::CalcTextSize(text.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
}

}  // namespace

std::string banner_notes_line(std::string_view notes) {
    // With no line feed `feed` is npos and substr keeps the whole text. "Fix\r\nMore" gives "Fix";
    // a lone "Fix\r" keeps its carriage return here and loses it to the control filter below.
    const std::size_t feed = notes.find('\n');
    std::string_view line = notes.substr(0, feed);
    if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    std::string out;
    std::size_t characters = 0;
    // There is no step in the loop header: next_code_point moves `i` past what it read, and
    // `start` to `i` are the bytes copied when the character is kept.
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t start = i;
        const char32_t c = next_code_point(line, i);
        // A broken sequence is dropped like a control character; so are the C0 controls, DEL
        // and the C1 controls (U+0080..U+009F).
        if (c == INVALID_CODE_POINT || c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
        // The limit is tested only once a further printable character turns up, so exactly 200
        // characters come out without an ellipsis and a 201st puts one after the first 200.
        // Dropped characters do not count.
        if (characters == BANNER_NOTES_MAX) {
            out += "\u2026";
            return out;
        }
        out += line.substr(start, i - start);
        ++characters;
    }
    return out;
}

bool banner_shown(const UpdateState& update) {
    // An empty dismissed version differs from every offered one, so a fresh offer shows; after a
    // dismissal the banner returns as soon as another version is offered.
    return update.available_update && update.dismissed_update_version != update.available_update->version;
}

// Only the margins are scaled: a frame height of 40 at 2 pixels per point gives 40 + 2 * 6 * 2 =
// 64.
float update_banner_height(float ppp) { return ImGui::GetFrameHeight() + 2 * MARGIN_Y * ppp; }

BannerRequest update_banner(UpdateState& update, bool installable, const UiState& ui, float width, double time) {
    BannerRequest request;
    if (!banner_shown(update)) return request;
    const UpdateInfo offer = *update.available_update;
    const bool installing = update.update_install_job.has_value();
    const float ppp = ui.pixels_per_point;
    const ThemeColors& theme = ui.theme;
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float height = update_banner_height(ppp);
    ImGui::GetWindowDrawList()->AddRectFilled(start, ImVec2(start.x + width, start.y + height),
                                              to_imgui(at_factor(ACCENT, theme.dark ? 0.22f : 0.10f)));
    const float row_y = start.y + MARGIN_Y * ppp;
    // Centres a line of text in the button row: a frame of 20 and a line of 14 put the text 3
    // pixels below the row's top.
    const float text_y = row_y + (ImGui::GetFrameHeight() - ImGui::GetTextLineHeight()) / 2;
    float x = start.x + MARGIN_X * ppp;
    const float right = start.x + width - MARGIN_X * ppp;
    // Scopes the short button ids below, so "install" or "download" elsewhere in the window does
    // not collide with them.
    ImGui::PushID("update_banner");
    if (installing) {
        ImGui::SetCursorScreenPos(ImVec2(x, text_y));
        spinner(ImGui::GetTextLineHeight(), theme.text, time);
        request.animating = true;
        ImGui::SameLine();
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(theme.text_strong));
        draw_plain_text(tr_args_current("update.installing", {"version", offer.version}));
        ImGui::PopStyleColor();
    } else {
        // The buttons first, from the right edge, so the texts know the room left to them.
        const std::string dismiss = "\u00D7";
        const std::string install = tr_current("update.install_restart");
        const std::string download = tr_current("update.download");
        const float gap = ImGui::GetStyle().ItemSpacing.x;
        // `bx` is the left edge of the leftmost button placed so far; each further button moves it
        // left by its own width and one gap.
        float bx = right - button_width(dismiss);
        ImGui::SetCursorScreenPos(ImVec2(bx, text_y));
        // The banner is still drawn in full in this frame; banner_shown hides it from the next
        // call on.
        if (banner_button("dismiss", dismiss, std::nullopt, true)) update.dismissed_update_version = offer.version;
        // IsItemHovered asks about the last item drawn, so this must directly follow the dismiss
        // button.
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tr_current("common.dismiss").c_str());
        if (installable) {
            bx -= gap + button_width(install);
            ImGui::SetCursorScreenPos(ImVec2(bx, row_y));
            if (banner_button("install", install, ACCENT, false)) request.install = true;
            bx -= gap + button_width(download);
            ImGui::SetCursorScreenPos(ImVec2(bx, row_y));
            // Zero is a fully transparent colour. It is pushed for this button alone, as the
            // accent marks the install button here; without an install button the download gets
            // the accent.
            ImGui::PushStyleColor(ImGuiCol_Button, 0);
            if (banner_button("download", download, std::nullopt, false)) request.open_download = true;
            ImGui::PopStyleColor();
        } else {
            bx -= gap + button_width(download);
            ImGui::SetCursorScreenPos(ImVec2(bx, row_y));
            if (banner_button("download", download, ACCENT, false)) request.open_download = true;
        }
        ImFont* font = ImGui::GetFont();
        // The title may reach to one gap before the leftmost button.
        const float room = bx - gap - x;
        const std::string title = fit_text(*font, font->FontSize,
                                           screen_text(tr_args_current("update.available", {"version", offer.version})),
                                           room);
        ImGui::SetCursorScreenPos(ImVec2(x, text_y));
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(theme.text_strong));
        ImGui::TextUnformatted(title.c_str());
        ImGui::PopStyleColor();
        x += ImGui::CalcTextSize(title.c_str()).x + gap;
        // Notes are drawn only where room is left after the title. With `bx` at 500, a gap of 8
        // and `x` now at 300, they get 500 - 8 - 300 = 192 pixels.
        if (!offer.notes.empty() && x < bx - gap) {
            const std::string notes = fit_text(*font, font->FontSize, "\u00B7 " + banner_notes_line(offer.notes),
                                               bx - gap - x);
            ImGui::SetCursorScreenPos(ImVec2(x, text_y));
            ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(theme.text_weak));
            ImGui::TextUnformatted(notes.c_str());
            ImGui::PopStyleColor();
        }
    }
    ImGui::PopID();
    // The drawing above moved the cursor about. Going back to the start and placing one Dummy of
    // the banner's size makes the layout continue below it, whichever branch ran.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(width, height));
    return request;
}

}  // namespace qf
