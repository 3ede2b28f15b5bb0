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

struct ScannedItem;  // cleanup/scanned_item.h

enum class ProtectionReason : std::uint8_t {
    Root,
    Home,
    Ssh,
    Cloud,
    UserFolder,
    LinuxSystem,
    MountBelow,  // another file system is mounted somewhere inside it
    Trash,       // a Trash folder, or something inside one
    AppData,     // ~/.config, ~/.local or ~/.local/share itself
    Profile,     // another account's home folder, or a folder holding one
    Changed,     // not what the scan saw any more (or its root was replaced)
};

// The text key of a reason ("protect.root", ...).
std::string_view protection_key(ProtectionReason reason);

// HOME when set and not empty, else the home folder the password database names for this
// account. HOME is read afresh on every call.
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
    // The home Trash as set and resolved ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash).
    std::vector<std::filesystem::path> home_trash;
    std::vector<KnownFolder> other_homes;    // every other account's home folder, by its path
};

// Reads HOME, resolves it, reads $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config), lists
// the home folder's cloud folders and reads the mount table once. Touches the disk: run it
// off the UI thread. Never fails; what cannot be read is left out.
ProtectionContext read_protection_context();

// The folders named in the text of a user-dirs.dirs file, with "$HOME/" expanded against
// `home`, in file order; lines that name the home folder itself are left out.
std::vector<std::filesystem::path> parse_user_dirs(std::string_view text, const std::filesystem::path& home);

// What the rules know of one item: its path as the kernel names it now (the scan's root
// resolved, the names below it holding no link), its identity, and whether it is the top of a
// mounted file system (a folder on another device or mount than its parent).
struct ItemFacts {
    std::filesystem::path canonical;
    std::optional<FileIdentity> identity;
    bool mount_top = false;
    std::vector<std::filesystem::path> skipped_mounts = {};  // mounts the scan stepped over inside it, absolute
    bool changed = false;  // it is not what the scan saw (a link on its way, another kind, gone)
};

// The rules, pure over what scanned_item_facts and read_protection_context found.
std::optional<ProtectionReason> protection_of(const ItemFacts& item, const ProtectionContext& context);

// The first mount point at or below the item: one the scan stepped over, else one of the
// mount table. Pure.
std::optional<std::filesystem::path> mount_inside(const ItemFacts& item, const ProtectionContext& context);

// The translated text of a reason for this item ({path} filled for MountBelow).
std::string protection_text(ProtectionReason reason, const ItemFacts& item, const ProtectionContext& context);

// The facts of a scanned item reached from its root with no link followed (changed when it
// is not what the scan saw); touches the disk.
ItemFacts scanned_item_facts(const ScannedItem& item);

// The translated reason why the scanned item may not be queued or moved, or nothing. Touches
// the disk: reaches the item from its scan's root with no link followed.
std::optional<std::string> protected_reason(const ScannedItem& item, const ProtectionContext& context);
std::optional<std::string> protected_reason(const ScannedItem& item);

// The notice for an item refused with `reason`: the reasons that are clauses of their own
// ("it is the Trash") and the ones that say what the item is read differently.
std::string refusal_notice_text(const std::string& name, const std::string& reason);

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
