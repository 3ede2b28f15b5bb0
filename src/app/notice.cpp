#include "app/notice.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/app.h"
#include "settings/text_lookup.h"
#include "ui/box_shadow.h"
#include "ui/button.h"
#include "ui/panels.h"
#include "ui/screen_text.h"

namespace qf {
namespace {

constexpr Color32 NOTICE_FILL = rgb(28, 30, 38);
constexpr Color32 NOTICE_BORDER = rgb(235, 160, 60);
constexpr Color32 PLAIN_NOTICE_BORDER = rgb(150, 158, 175);
constexpr Color32 NOTICE_SIGN = rgb(245, 175, 70);
constexpr Color32 NOTICE_TEXT = rgb(248, 249, 252);
constexpr Color32 HOME_NOTICE_TEXT = rgb(230, 150, 60);

// The notice's fade for this frame, expiring it when its time is up.
std::optional<NoticeFade> current_fade(App& app, MonoTime now) {
    if (!app.toast) return std::nullopt;
    const double elapsed = std::chrono::duration<double>(now - app.toast->set_at).count();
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

void show_toast(App& app, std::string message) { show_toast(app, std::move(message), NoticeLook::Warning); }

void show_toast(App& app, std::string message, NoticeLook look) {
    app.toast = Toast{std::move(message), mono_now(), look};
    // The notice box may already be drawn in this frame (most results arrive after it): the
    // next frame must come, or the notice waits for the pointer to move.
    request_repaint(app.ui, 0);
}

std::optional<NoticeFade> notice_fade(double elapsed) {
    if (elapsed >= NOTICE_LIFETIME_SECS) return std::nullopt;
    if (elapsed <= NOTICE_FADE_START_SECS) return NoticeFade{1.0f, std::max(NOTICE_FADE_START_SECS - elapsed, 0.05)};
    // The fade is worked out in single precision from the age as a float, as the colours'
    // truncated alphas are defined.
    const float age = static_cast<float>(elapsed);
    const float o = (static_cast<float>(NOTICE_LIFETIME_SECS) - age) /
                    static_cast<float>(NOTICE_LIFETIME_SECS - NOTICE_FADE_START_SECS);
    return NoticeFade{std::clamp(o, 0.0f, 1.0f), 0.0};
}

Color32 notice_color(Color32 opaque, int base_alpha, float opacity) {
    const float a = std::trunc(std::clamp(static_cast<float>(base_alpha) * opacity, 0.0f, 255.0f));
    return from_straight(opaque.r, opaque.g, opaque.b, static_cast<std::uint8_t>(a));
}

void draw_notice_box(App& app, const PanelRect& chart, MonoTime now) {
    const auto fade = current_fade(app, now);
    if (!fade) return;
    const float o = fade->opacity;
    const float ppp = app.ui.pixels_per_point;
    const float width = 440.0f * ppp;
    const ImVec2 pad(14.0f * ppp, 9.0f * ppp);
    const float radius = 10.0f * ppp;
    ImGui::SetNextWindowPos(ImVec2(chart.x + chart.w * 0.5f, chart.y + 12.0f * ppp), ImGuiCond_Always,
                            ImVec2(0.5f, 0.0f));
    // Sized here from the message's wrapped height: a window that sizes itself to its contents
    // takes a frame to follow them, and a longer notice replacing a shorter one would show cut
    // to the old height until something else asked for a frame.
    const float wrap = width - 60.0f * ppp;
    const std::string message = screen_text(app.toast->message);
    const float text_height = ImGui::CalcTextSize(message.c_str(), nullptr, false, wrap).y;
    const float content_height = std::max(text_height, ImGui::GetTextLineHeight());
    ImGui::SetNextWindowSize(ImVec2(width + 2 * pad.x, content_height + 2 * pad.y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, pad);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    bool dismissed = false;
    const bool warning = app.toast->look == NoticeLook::Warning;
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoFocusOnAppearing;
    if (ImGui::Begin("##notice", nullptr, flags)) {
        // The frame is painted behind the contents once their height is known; the shadow
        // reaches outside the window, so it is not clipped to it.
        ImDrawList* draw = ImGui::GetWindowDrawList();
        draw->ChannelsSplit(2);
        draw->ChannelsSetCurrent(1);
        const ImVec2 top_left = ImGui::GetWindowPos();
        ImGui::BeginGroup();
        if (warning) {
            ImGui::PushStyleColor(ImGuiCol_Text, col(notice_color(NOTICE_SIGN, 255, o)));
            ImGui::TextUnformatted("\u26A0");
            ImGui::PopStyleColor();
            ImGui::SameLine();
        }
        ImGui::PushStyleColor(ImGuiCol_Text, col(notice_color(NOTICE_TEXT, 255, o)));
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
        ImGui::TextUnformatted(message.data(), message.data() + message.size());
        ImGui::PopTextWrapPos();
        ImGui::SameLine(pad.x + width - 20.0f * ppp);
        ButtonLook look;
        look.framed = false;
        const std::string cross = "\u00D7";
        ImVec2 size = button_size(cross);
        size.y = ImGui::GetFontSize();
        dismissed = button("##dismiss", cross, size, look);
        if (ImGui::IsItemHovered()) {
            const std::string hint = tr_current("common.dismiss");
            ImGui::SetTooltip("%s", hint.c_str());
        }
        ImGui::PopStyleColor();
        ImGui::EndGroup();
        const ImVec2 bottom_right(top_left.x + width + 2 * pad.x, ImGui::GetItemRectMax().y + pad.y);
        draw->ChannelsSetCurrent(0);
        draw->PushClipRectFullScreen();
        for (const ShadowLayer& s : box_shadow(top_left.x, top_left.y, bottom_right.x, bottom_right.y,
                                               {6.0f * ppp, 20.0f * ppp, radius,
                                                notice_color(BLACK, 70, o).a}))
            draw->AddRectFilled(ImVec2(s.min_x, s.min_y), ImVec2(s.max_x, s.max_y), col(s.color), s.radius);
        draw->AddRectFilled(top_left, bottom_right, col(notice_color(NOTICE_FILL, 238, o)), radius);
        draw->AddRect(top_left, bottom_right, col(notice_color(warning ? NOTICE_BORDER : PLAIN_NOTICE_BORDER, 160, o)),
                      radius, 0, 1.0f * ppp);
        draw->PopClipRect();
        draw->ChannelsMerge();
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
    if (dismissed) app.toast.reset();
}

void draw_notice_line(App& app) {
    if (!current_fade(app, mono_now())) return;
    if (app.toast->look == NoticeLook::Plain) {
        draw_plain_text(app.toast->message);
        return;
    }
    ImGui::PushStyleColor(ImGuiCol_Text, col(HOME_NOTICE_TEXT));
    draw_plain_text(app.toast->message);
    ImGui::PopStyleColor();
}

}  // namespace qf
