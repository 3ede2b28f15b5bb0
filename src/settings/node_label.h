// The text a tree node is shown under, in the current language.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tree.h"

namespace qf {

// Lumps, unreadable folders, the hidden-space node and a several-locations root get their
// translated wording; every other node shows its name (a scan root its full path), as text:
// bytes that are not valid UTF-8 become U+FFFD.
std::string node_label(const std::vector<TreeNode>& nodes, std::uint32_t index);

}  // namespace qf
