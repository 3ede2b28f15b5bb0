// The running program's own version: the settings window shows it, and every update offer is
// compared with it.
#pragma once

namespace qf {

inline constexpr const char* CURRENT_VERSION = "0.5.5";

}  // namespace qf
