/*
 * Words the scan button after the ticked counts and draws it through the shared `button`, sized to
 * fit that wording.
 */
#include "home/home_scan_button.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "ui/button.h"
#include "settings/text_lookup.h"
#include "ui/theme.h"

namespace qf {

// Two disks and no folder use the disk plural with 2; two disks and one folder use the item plural
// with 3.
std::string home_scan_label(std::uint64_t disks, std::uint64_t folders) {
    const std::uint64_t total = disks + folders;
    if (total == 0) return tr_current("home.scan");
    if (folders == 0) return tr_plural("home.scan_disks", total);
    if (disks == 0) return tr_plural("home.scan_folders", total);
    return tr_plural("home.scan_items", total);
}

bool home_scan_button(std::uint64_t ticked, std::uint64_t disks, std::uint64_t folders, const ThemeColors& roles,
                      float ppp) {
    const bool enabled = ticked > 0;
    const std::string label = home_scan_label(disks, folders);
    const ImVec2 text = ImGui::CalcTextSize(label.c_str());
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    // The label sets the size once it outgrows the minimum: at scale 2 with 8 pixels of padding, a
    // 300 pixel label gives 320, a 340 pixel one 356.
    const ImVec2 size(std::max(160.0f * ppp, text.x + 2 * pad.x), std::max(34.0f * ppp, text.y + 2 * pad.y));
    ButtonLook look;
    // The accent when there is something to scan; a plain, dimmed button otherwise.
    if (enabled) look.kind = ButtonKind::Accent;
    else look.text = roles.text_strong;
    look.enabled = enabled;
    look.radius = 9.0f * ppp;
    // The ID stays the same whatever the label reads.
    return button("home_scan", label, size, look);
}

}  // namespace qf
