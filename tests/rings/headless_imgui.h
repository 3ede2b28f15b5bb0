// A Dear ImGui context without a window or renderer, inside one frame, for painting tests.
#pragma once

#include <imgui.h>

namespace qf::test {

struct HeadlessImGui {
    ImGuiContext* context = nullptr;

    explicit HeadlessImGui(float width = 800, float height = 600) {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 60.0f;
        // The OpenGL 3 back end draws lists past 65,536 vertices through vertex offsets.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::NewFrame();
    }
    ~HeadlessImGui() {
        ImGui::Render();
        ImGui::DestroyContext(context);
    }
    HeadlessImGui(const HeadlessImGui&) = delete;
    HeadlessImGui& operator=(const HeadlessImGui&) = delete;

    ImDrawList* list() { return ImGui::GetBackgroundDrawList(); }
};

}  // namespace qf::test
