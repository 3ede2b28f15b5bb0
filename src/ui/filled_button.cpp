/*
 * Pushes four style colours onto ImGui's stack around the caller's button; each push needs one pop
 * afterwards.
 */
#include "ui/filled_button.h"

#include <imgui.h>

namespace qf {

void push_filled_button(Color32 fill) {
    ImGui::PushStyleColor(ImGuiCol_Button, to_imgui(fill));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, to_imgui(at_factor(fill, 0.9f)));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, to_imgui(at_factor(fill, 0.8f)));
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(WHITE));
}

// The count must equal the pushes above.
void pop_filled_button() { ImGui::PopStyleColor(4); }

}  // namespace qf
