// The places never offered for a move to the Trash, the places that deserve a warning,
// the user's home folder and the Trash's name in texts.
//
// Everything that touches the disk (the home folder resolved, the user folders, the mount
// table) is read once into a ProtectionContext by read_protection_context(), off the UI
// thread; the rules over a context are pure. Paths are Linux paths compared component by
// component with their exact bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_identity.h"
#include "platform/mounts.h"

namespace qf {

enum class ProtectionReason : std::uint8_t { Root, Home, Ssh, Cloud, UserFolder, LinuxSystem };

// The text key of a reason ("protect.root", ...).
std::string_view protection_key(ProtectionReason reason);

// HOME when set and not empty. Read afresh on every call.
std::optional<std::filesystem::path> home_dir();

// A folder the rules know by its resolved path and, when it could be read, its identity.
struct KnownFolder {
    std::filesystem::path path;  // absolute, links resolved
    std::optional<FileIdentity> identity;
};

struct ProtectionContext {
    std::optional<std::filesystem::path> home;  // HOME as set, absolute and lexically clean
    std::optional<KnownFolder> home_real;       // the home folder with links resolved
    std::optional<KnownFolder> ssh;             // the home folder's .ssh, when it exists
    // The main user folders: those named in user-dirs.dirs (localised names included) and
    // the usual English names found in the home folder; resolved.
    std::vector<KnownFolder> user_folders;
    std::vector<KnownFolder> cloud_folders;  // cloud-named folders directly in the home folder, resolved
    std::vector<MountEntry> mounts;          // the mount table, read once (empty when unreadable)
    std::uint32_t uid = 0;                   // names /run/user/UID
};

// Reads HOME, resolves it, reads $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config), lists
// the home folder's cloud folders and reads the mount table once. Touches the disk: run it
// off the UI thread. Never fails; what cannot be read is left out.
ProtectionContext read_protection_context();

// The folders named in the text of a user-dirs.dirs file, with "$HOME/" expanded against
// `home`, in file order; lines that name the home folder itself are left out.
std::vector<std::filesystem::path> parse_user_dirs(std::string_view text, const std::filesystem::path& home);

// What the rules know of one item: its path with the parent folder resolved through links
// (the last name kept: a link is judged as itself), its identity, and whether it is the top
// of a mounted file system (a folder on another device than its parent).
struct ItemFacts {
    std::filesystem::path canonical;
    std::optional<FileIdentity> identity;
    bool mount_top = false;
};

// Looks at the item on disk (off the UI thread). Relative spellings are made absolute; an
// item that does not exist is judged by its cleaned-up path alone.
ItemFacts examine_item(const std::filesystem::path& path);

// The rules, pure over what examine_item and read_protection_context found.
std::optional<ProtectionReason> protection_of(const ItemFacts& item, const ProtectionContext& context);

// The translated reason why `path` may never be queued or moved, or nothing. Touches the
// disk (examine_item); the one-argument form also reads a context of its own.
std::optional<std::string> protected_reason(const std::filesystem::path& path, const ProtectionContext& context);
std::optional<std::string> protected_reason(const std::filesystem::path& path);

// True when the path lies in a sensitive system place or a sensitive folder of the home
// folder (its keys, its settings): the dialog's warning. Lexical, on the path as given.
bool is_system_path_for(const std::filesystem::path& path, const ProtectionContext& context);
bool is_system_path_with_home(const std::filesystem::path& path, const std::optional<std::filesystem::path>& home);
bool is_system_path(const std::filesystem::path& path);

// True when `names` is exactly one name and that name is a cloud storage folder's (letter
// case ignored: a client may spell its folder either way).
bool is_cloud_folder_name(std::span<const std::string> names);

// True when the item lies inside a cloud-synced folder: below a cloud-named folder of the
// home folder, or on a cloud mount (rclone, or the desktop's gvfs mounts in /run/user/UID).
bool is_cloud_item(const std::filesystem::path& canonical, const ProtectionContext& context);

// "Trash" here; fills every "{trash}".
std::string_view platform_trash_name();
std::string trash_display_name();

}  // namespace qf
