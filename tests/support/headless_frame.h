// Frames of the real interface code on a Dear ImGui context with a built font atlas and no
// renderer: tests set the display size, the time step, the mouse and keys, run a frame and
// look at the application record and the draw lists. The one context fixture: the widget and
// painter tests build theirs on it.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/key_input.h"

namespace qf::test {

struct HeadlessFrame {
    ImGuiContext* context = nullptr;

    // With `default_font` the atlas holds ImGui's own font; otherwise the code under test
    // builds it (the application does so when it is created).
    // A display of `width` x `height` pixels (the window's inner size by default).
    explicit HeadlessFrame(bool default_font = false, float width = 1360, float height = 860) {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60.0f;
        set_key_map(io);
        // As the OpenGL 3 back end does: the chart writes more than 65,536 vertices per list.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        if (default_font) {
            io.Fonts->AddFontDefault();
            build_atlas();
        }
    }
    ~HeadlessFrame() { ImGui::DestroyContext(context); }
    HeadlessFrame(const HeadlessFrame&) = delete;
    HeadlessFrame& operator=(const HeadlessFrame&) = delete;

    // The renderer would upload the atlas; without one it only has to be built.
    static void build_atlas() {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    }

    static ImDrawList* window_draw_list(const char* name) {
        ImGuiWindow* window = ImGui::FindWindowByName(name);
        return window ? window->DrawList : nullptr;
    }
};

}  // namespace qf::test
