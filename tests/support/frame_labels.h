// Finding what a headless frame drew: a button by its accessible label, and where a label's
// glyphs landed in the frame's draw lists (to press on it as a pointer would).
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ui/widget_info.h"

namespace qf::test {

inline std::optional<WidgetInfo> button(const std::string& label) {
    for (const WidgetInfo& w : frame_widget_info())
        if (w.role == WidgetRole::Button && w.label == label) return w;
    return std::nullopt;
}

// The centre of the first place where `text` was drawn in this frame, glyph after glyph, in
// any of the atlas's fonts.
inline std::optional<ImVec2> label_centre(const std::string& text) {
    const ImDrawData* data = ImGui::GetDrawData();
    std::vector<unsigned int> chars;
    for (const char* p = text.c_str(); *p;) {
        unsigned int c = 0;
        p += ImTextCharFromUtf8(&c, p, nullptr);
        if (c != ' ') chars.push_back(c);
    }
    for (ImFont* font : ImGui::GetIO().Fonts->Fonts) {
        std::vector<const ImFontGlyph*> glyphs;
        for (unsigned int c : chars) glyphs.push_back(font->FindGlyphNoFallback(static_cast<ImWchar>(c)));
        if (glyphs.empty() || std::find(glyphs.begin(), glyphs.end(), nullptr) != glyphs.end()) continue;
        for (int l = 0; l < data->CmdListsCount; ++l) {
            const ImVector<ImDrawVert>& v = data->CmdLists[l]->VtxBuffer;
            for (int i = 0; i + 4 * static_cast<int>(glyphs.size()) <= v.Size; ++i) {
                bool match = true;
                for (std::size_t g = 0; g < glyphs.size() && match; ++g) {
                    const ImDrawVert& corner = v[i + 4 * static_cast<int>(g)];
                    match = corner.uv.x == glyphs[g]->U0 && corner.uv.y == glyphs[g]->V0;
                }
                if (!match) continue;
                const ImVec2 first = v[i].pos;
                const ImVec2 last = v[i + 4 * static_cast<int>(glyphs.size()) - 2].pos;  // the last glyph's far corner
                return ImVec2((first.x + last.x) / 2, (first.y + last.y) / 2);
            }
        }
    }
    return std::nullopt;
}

// A real click on the centre of `label` as drawn in the last frame: the pointer moves there, a
// press held for a frame, the release, the pointer leaves; `step` runs one frame. False, and
// nothing pressed, when the label was not drawn.
template <class Step>
bool click_label(const std::string& label, Step step) {
    const auto at = label_centre(label);
    if (!at) return false;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = *at;
    step();
    io.MouseDown[0] = true;
    step();
    step();
    io.MouseDown[0] = false;
    step();
    io.MousePos = ImVec2(-1, -1);
    step();
    return true;
}

}  // namespace qf::test
