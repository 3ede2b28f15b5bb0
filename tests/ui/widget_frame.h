// A headless Dear ImGui context for our widget tests: a built font atlas and no renderer.
// Each frame() runs NewFrame, one window over the whole display, the test's body, then Render,
// so tests can read the items' rectangles, the widgets' results and the draw lists.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <functional>
#include <vector>

#include "support/headless_frame.h"
#include "ui/focus_path.h"
#include "ui/theme.h"
#include "ui/widget_info.h"

namespace qf::test {

struct WidgetFrame {
    HeadlessFrame base;

    explicit WidgetFrame(float width = 800, float height = 600) : base(true, width, height) {
        ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        // The program's own dark style, as the shell sets it, whatever an earlier test chose.
        make_style(ImGui::GetStyle(), dark_theme(), 1.0f);
        // Without anti-aliasing every vertex of a filled shape lies on its outline, so the
        // bounds of a colour's vertices are the shape's bounds.
        ImGui::GetStyle().AntiAliasedFill = false;
        ImGui::GetStyle().AntiAliasedLines = false;
    }

    void mouse(float x, float y, bool down) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = down;
    }
    void key(int imgui_key, bool down) { ImGui::GetIO().KeysDown[ImGui::GetIO().KeyMap[imgui_key]] = down; }

    // One frame with `body` inside a borderless window at (0, 0) filling the display. Like the
    // shell, it starts the frame's accessibility record afresh and runs the keyboard's focus path.
    void frame(const std::function<void()>& body) {
        clear_widget_info();
        ImGui::NewFrame();
        begin_focus_frame(1.0f, dark_theme().focus_ring);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
        ImGui::Begin("frame", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoBringToFrontOnFocus);
        body();
        ImGui::End();
        ImGui::PopStyleVar(3);
        end_focus_frame();
        ImGui::Render();
    }

    // One frame with `body` and no window of the fixture's own (for code that places its own
    // windows).
    void bare_frame(const std::function<void()>& body) {
        clear_widget_info();
        ImGui::NewFrame();
        begin_focus_frame(1.0f, dark_theme().focus_ring);
        body();
        end_focus_frame();
        ImGui::Render();
    }

    // Every vertex of the last rendered frame.
    static std::vector<ImDrawVert> vertices() {
        std::vector<ImDrawVert> out;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int i = 0; data && i < data->CmdListsCount; ++i) {
            const ImDrawList* list = data->CmdLists[i];
            out.insert(out.end(), list->VtxBuffer.begin(), list->VtxBuffer.end());
        }
        return out;
    }

    // The bounds of the vertices of one exact (ImGui-packed) colour; empty when there are none.
    static ImRect bounds_of(unsigned packed) {
        ImRect r(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
        for (const ImDrawVert& v : vertices())
            if (v.col == packed) r.Add(v.pos);
        return r;
    }
    static bool has_color(unsigned packed) { return bounds_of(packed).Min.x != FLT_MAX; }
};

// A rectangle as {min x, min y, max x, max y}, for comparisons.
inline std::array<float, 4> box(const ImRect& r) { return {r.Min.x, r.Min.y, r.Max.x, r.Max.y}; }
using Box = std::array<float, 4>;

}  // namespace qf::test
