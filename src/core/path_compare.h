// Paths compared as paths: component by component, the root "/" one component, every name
// by its exact bytes; repeated and trailing separators and "." parts do not count.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qf {

// The components of `path` in order ("/" first for an absolute path), "." and empty parts left out.
std::vector<std::string> path_parts(const std::filesystem::path& path);

bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b);

// When `base`'s components lead `path`'s, the rest of `path` as a relative path (empty when
// `path` is `base` itself); nothing when `path` does not lie below `base`.
std::optional<std::filesystem::path> path_below(const std::filesystem::path& path,
                                                const std::filesystem::path& base);

// Orders two paths component by component, each name by its bytes (a path that is a
// leading part of another comes first).
bool path_parts_less(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace qf
