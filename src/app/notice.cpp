#include "app/notice.h"

#include <imgui.h>

#include <chrono>

#include "app/app.h"
#include "settings/text_lookup.h"
#include "ui/color32.h"
#include "ui/panels.h"
#include "ui/screen_text.h"

namespace qf {
namespace {

constexpr Color32 NOTICE_FILL = rgb(28, 30, 38);
constexpr Color32 NOTICE_BORDER = rgb(235, 160, 60);
constexpr Color32 NOTICE_SIGN = rgb(245, 175, 70);
constexpr Color32 NOTICE_TEXT = rgb(248, 249, 252);
constexpr Color32 HOME_NOTICE_TEXT = rgb(230, 150, 60);

// The notice's fade for this frame, expiring it when its time is up.
std::optional<NoticeFade> current_fade(App& app) {
    if (!app.toast) return std::nullopt;
    const double elapsed = std::chrono::duration<double>(mono_now() - app.toast->set_at).count();
    const auto fade = notice_fade(elapsed);
    if (!fade) {
        app.toast.reset();
        return std::nullopt;
    }
    request_repaint(app.ui, fade->repaint_in);
    return fade;
}

ImU32 col(Color32 c) { return to_imgui(c); }

}  // namespace

void show_toast(App& app, std::string message) { app.toast = Toast{std::move(message), mono_now()}; }

std::optional<NoticeFade> notice_fade(double elapsed) {
    if (elapsed >= NOTICE_LIFETIME_SECS) return std::nullopt;
    if (elapsed <= NOTICE_FADE_START_SECS) return NoticeFade{1.0f, std::max(NOTICE_FADE_START_SECS - elapsed, 0.05)};
    const double o = (NOTICE_LIFETIME_SECS - elapsed) / (NOTICE_LIFETIME_SECS - NOTICE_FADE_START_SECS);
    return NoticeFade{static_cast<float>(std::clamp(o, 0.0, 1.0)), 0.0};
}

void draw_notice_box(App& app, const PanelRect& area) {
    const auto fade = current_fade(app);
    if (!fade) return;
    const float o = fade->opacity;
    const float ppp = app.ui.pixels_per_point;
    const float width = 440.0f * ppp;
    const ImVec2 pad(14.0f * ppp, 9.0f * ppp);
    ImGui::SetNextWindowPos(ImVec2(area.x + area.w * 0.5f, area.y + 12.0f * ppp), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(width + 2 * pad.x, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, pad);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 10.0f * ppp);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, col(at_factor(NOTICE_FILL, 238.0f / 255.0f * o)));
    ImGui::PushStyleColor(ImGuiCol_Border, col(at_factor(NOTICE_BORDER, 160.0f / 255.0f * o)));
    bool dismissed = false;
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_AlwaysAutoResize;
    if (ImGui::Begin("##notice", nullptr, flags)) {
        ImGui::PushStyleColor(ImGuiCol_Text, col(at_factor(NOTICE_SIGN, o)));
        ImGui::TextUnformatted("\u26A0");
        ImGui::PopStyleColor();
        ImGui::SameLine();
        ImGui::PushStyleColor(ImGuiCol_Text, col(at_factor(NOTICE_TEXT, o)));
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width - 60.0f * ppp);
        draw_plain_text(app.toast->message);
        ImGui::PopTextWrapPos();
        ImGui::SameLine(width - 10.0f * ppp);
        dismissed = ImGui::SmallButton("\u00D7##dismiss");
        if (ImGui::IsItemHovered()) {
            const std::string hint = tr_current("common.dismiss");
            ImGui::SetTooltip("%s", hint.c_str());
        }
        ImGui::PopStyleColor();
    }
    ImGui::End();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(3);
    if (dismissed) app.toast.reset();
}

void draw_notice_line(App& app) {
    if (!current_fade(app)) return;
    ImGui::PushStyleColor(ImGuiCol_Text, col(HOME_NOTICE_TEXT));
    draw_plain_text(app.toast->message);
    ImGui::PopStyleColor();
}

}  // namespace qf
