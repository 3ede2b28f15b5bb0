// Release version texts: "1.2.3", "v1.2", " V1.2.3-rc.1 " and the like.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qf {

using Version = std::array<std::uint64_t, 3>;  // major, minor, patch

// Trims white space, drops every leading 'v' or 'V' and anything from the first '-' or '+',
// then reads up to three dot-separated decimal numbers (missing minor and patch are 0, a
// fourth part and later ones are ignored). Any used part that is empty, holds another
// character or overflows 64 bits gives none.
std::optional<Version> parse_version(std::string_view text);

// `version` trimmed of white space with every leading 'v' or 'V' removed; nothing else changes.
std::string_view bare_version(std::string_view version);

}  // namespace qf
