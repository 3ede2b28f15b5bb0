// Frames of the settings window alone, in its modal layer, on a headless context with the
// program's fonts baked at a chosen interface size.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "settings/settings.h"
#include "settings_window/settings_window.h"
#include "support/headless_frame.h"
#include "ui/focus_path.h"
#include "ui/modal_stack.h"
#include "ui/theme.h"
#include "ui/ui_state.h"
#include "ui/widget_info.h"

namespace qf::test {

// Tab stops of the window in drawing order.
enum Stop : int {
    CLOSE = 0,
    THEME_AUTO = 1, THEME_LIGHT, THEME_DARK,
    SIZE_AUTO = 4, SIZE_S, SIZE_M, SIZE_L, SIZE_XL,
    SWATCH_FIRST = 9,
    LABELS = 18, ANIM_BOX, ANIM_RAIL, LANGUAGE, UNITS,
    RINGS_BOX = 23, RINGS_RAIL, LUMP_BOX, LUMP_RAIL, ANGLE_BOX, ANGLE_RAIL, HIDDEN,
    BAND_SHOW = 30, ITEMS_BOX, ITEMS_RAIL, MODE_DIRECT, MODE_DEEP, MIN_BOX, MIN_RAIL,
    AUTO_CHECK = 37, CHECK_NOW,
    DONE_WITHOUT_OFFER = 41,
    STOPS_WITHOUT_OFFER = 43,
};

struct SettingsFrame {
    HeadlessFrame base;
    UiState ui;
    ModalStack stack;
    Settings settings;
    UpdateRowState update;
    std::vector<FocusStop> stops;  // the last frame's, in the order Tab visits them
    SettingsWindowResult result;
    std::optional<std::uint32_t> closing;
    std::vector<WidgetInfo> info;
    double time = 0;

    // A display tall enough to show the whole body unless `height` says otherwise.
    explicit SettingsFrame(float ppp = 1.0f, float height = 2400) : base(false, 1360, height) {
        ImGuiIO& io = ImGui::GetIO();
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        ui.pixels_per_point = ppp;
        ui.theme = dark_theme();
        build_fonts(*io.Fonts, ui.fonts, ppp, 0, {});
        io.FontDefault = ui.fonts.body;
        HeadlessFrame::build_atlas();
        make_style(ImGui::GetStyle(), ui.theme, ppp);
        // The window sizes itself over its first frames, then stands still.
        for (int i = 0; i < 3; ++i) frame();
    }

    void frame() {
        clear_widget_info();
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60.0f;
        time += io.DeltaTime;
        ImGui::NewFrame();
        begin_focus_frame(ui.pixels_per_point, ui.theme.focus_ring);
        begin_modal_frame(stack);
        begin_modal_layer(stack, 2, ui.pixels_per_point);
        result = settings_window(settings, update, ui, nullptr, io.DisplaySize.y, time);
        end_modal_layer();
        closing = end_modal_frame(stack);
        end_focus_frame();
        stops = focus_order();
        ImGui::Render();
        info = frame_widget_info();
    }

    ImVec2 centre(int stop) const {
        const FocusStop& s = stops.at(static_cast<std::size_t>(stop));
        return ImVec2((s.min_x + s.max_x) / 2, (s.min_y + s.max_y) / 2);
    }
    float height(int stop) const {
        const FocusStop& s = stops.at(static_cast<std::size_t>(stop));
        return s.max_y - s.min_y;
    }
    float width(int stop) const {
        const FocusStop& s = stops.at(static_cast<std::size_t>(stop));
        return s.max_x - s.min_x;
    }

    // A real click: press in one frame, release in the next.
    void click(ImVec2 at) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        frame();
        io.MouseDown[0] = true;
        frame();
        io.MouseDown[0] = false;
        frame();
    }
    void click_stop(int stop) { click(centre(stop)); }

    // A key pressed in one frame and released in the next.
    void key(ImGuiKey_ which, bool shift = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyShift = shift;
        io.KeysDown[io.KeyMap[which]] = true;
        frame();
        io.KeysDown[io.KeyMap[which]] = false;
        frame();
        io.KeyShift = false;
    }

    ImGuiID focused() const { return ImGui::GetCurrentContext()->NavId; }
    ImGuiID stop_id(int stop) const { return stops.at(static_cast<std::size_t>(stop)).id; }

    const WidgetInfo* find(WidgetRole role, const std::string& label_start) const {
        for (const WidgetInfo& i : info)
            if (i.role == role && i.label.starts_with(label_start)) return &i;
        return nullptr;
    }
};

}  // namespace qf::test
