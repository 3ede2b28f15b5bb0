// The places never offered for a move to the Trash, the places that deserve a warning,
// the user's home folder and the Trash's name in texts. Pure rules over paths, the
// environment and the mount table; safe on any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

enum class ProtectionReason : std::uint8_t {
    Root, Home, Ssh, Cloud, UserFolder, WinSystem, WinAppData, WinProfile, LinuxSystem,
};

// The text key of a reason ("protect.root", ...).
std::string_view protection_key(ProtectionReason reason);

// HOME when set and not empty. Read afresh on every call.
std::optional<std::filesystem::path> home_dir();

// The path as the rules see it: absolute, its parent folder resolved through links when it
// exists (so "..", relative spellings and linked folders name the real place), the last
// name kept as it is (a link is judged as itself). Lexically cleaned when nothing resolves.
std::filesystem::path canonical_for_protection(const std::filesystem::path& path);

// The rules on an already canonical path, with the home folder and the mount points given.
std::optional<ProtectionReason> protection_of(const std::filesystem::path& canonical,
                                              const std::optional<std::filesystem::path>& home,
                                              std::span<const std::filesystem::path> mount_points);

// The translated reason why `path` may never be queued or moved, or nothing.
std::optional<std::string> protected_reason(const std::filesystem::path& path);

// True when the path lies in a sensitive system or application-data place.
bool is_system_path(const std::filesystem::path& path);
bool is_system_path_with_home(const std::filesystem::path& path, const std::optional<std::filesystem::path>& home);

// True when `names` is exactly one name and that name is a cloud storage folder's.
bool is_cloud_folder_name(std::span<const std::string> names);

// "Trash" here; fills every "{trash}".
std::string_view platform_trash_name();
std::string trash_display_name();

// The mount points of this machine, "/" always among them.
std::vector<std::filesystem::path> current_mount_points();

}  // namespace qf
