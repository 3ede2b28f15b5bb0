// A Dear ImGui context without a window or renderer, inside one frame, for painting tests.
#pragma once

#include <imgui.h>

#include "support/headless_frame.h"

namespace qf::test {

struct HeadlessImGui {
    HeadlessFrame base;

    explicit HeadlessImGui(float width = 800, float height = 600) : base(true, width, height) {
        // The OpenGL 3 back end draws lists past 65,536 vertices through vertex offsets.
        ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        ImGui::NewFrame();
    }
    ~HeadlessImGui() { ImGui::Render(); }
    HeadlessImGui(const HeadlessImGui&) = delete;
    HeadlessImGui& operator=(const HeadlessImGui&) = delete;

    ImDrawList* list() { return ImGui::GetBackgroundDrawList(); }
};

}  // namespace qf::test
