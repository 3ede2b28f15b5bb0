/*
 * Picks the small or body font, else ImGui's current one.
 */
#include "cleanup/cleanup_look.h"

#include <imgui.h>


namespace qf {

ImFont* CleanupLook::font(bool small) const {
    ImFont* f = fonts ? (small ? fonts->small : fonts->body) : nullptr;
    return f ? f : ImGui::GetFont();
}

}  // namespace qf
