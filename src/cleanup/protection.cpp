/*
 * Decides whether a scanned item may go to the Trash, and which places deserve a caution or count
 * as cloud storage. A context is read once from the system: mounts, home folder, other accounts'
 * homes, Trash and known user and cloud folders. Each scanned item is examined on disk into facts,
 * and protection_of tests those facts against the context in a fixed order, where the first match
 * gives the reason. That reason then becomes translated text for the user. The caution and cloud
 * tests are separate and refuse nothing themselves; they work on paths, without examining the
 * item.
 */
#include "cleanup/protection.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "cleanup/scanned_item.h"
#include "core/path_compare.h"
#include "core/unicode_text.h"
#include "platform/accounts.h"
#include "platform/folder_names.h"
#include "platform/read_file.h"
#include "platform/real_path.h"
#include "platform/trash.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

// The usual names of the main user folders on a Linux desktop, as xdg-user-dirs makes them
// in English. Localised names come from user-dirs.dirs.
constexpr std::array<std::string_view, 9> USER_FOLDER_NAMES = {
    "Desktop", "Documents", "Downloads", "Music", "Pictures", "Public", "Templates", "Videos", "Movies",
};

// Entries must be lower case: is_cloud_folder_name lowers the folder's name before it looks here,
// so an entry with a capital would never match.
constexpr std::array<std::string_view, 10> CLOUD_FOLDER_NAMES = {
    "mega",        "dropbox",     "onedrive",    "nextcloud",    "googledrive",
    "iclouddrive", "pclouddrive", "google drive", "icloud drive", "pcloud drive",
};

// File-system types of mounts that are cloud storage as a whole.
constexpr std::array<std::string_view, 1> CLOUD_MOUNT_TYPES = {"fuse.rclone"};

// The home folder's application data folders, protected themselves; what they hold may go.
const std::array<std::vector<std::string_view>, 3> APP_DATA_FOLDERS = {{
    {".config"}, {".local"}, {".local", "share"},
}};

// Used for the caution only, and matched as a beginning: .config/app is marked just like .config.
// APP_DATA_FOLDERS, in contrast, must match in full, so .config itself is refused while
// .config/app may go with a caution.
const std::array<std::vector<std::string_view>, 7> HOME_SENSITIVE_FOLDERS = {{
    {".ssh"}, {".gnupg"}, {".config"}, {".local", "share", "keyrings"}, {".password-store"}, {".mozilla"},
    {".thunderbird"},
}};

// Top folders of a Linux system, protected themselves ("lib" stands for every "lib*").
constexpr std::array<std::string_view, 13> LINUX_TOP_FOLDERS = {
    "bin", "boot", "dev", "etc", "proc", "run", "sbin", "sys", "usr", "home", "var", "opt", "lib",
};
// Top folders whose whole content is protected at any depth.
constexpr std::array<std::string_view, 6> LINUX_SEALED_FOLDERS = {"boot", "dev", "etc", "proc", "sys", "usr"};
// Top folders inside which everything counts as a system place for the warnings.
constexpr std::array<std::string_view, 4> LINUX_SYSTEM_TREES = {"etc", "usr", "boot", "opt"};

// 65,536 bytes, the limit handed to the read of user-dirs.dirs.
constexpr std::uint64_t USER_DIRS_MAX_BYTES = 1u << 16;

template <std::size_t N>
bool among(const std::array<std::string_view, N>& table, std::string_view name) {
    return std::find(table.begin(), table.end(), name) != table.end();
}

bool linux_top_folder(std::string_view name) { return among(LINUX_TOP_FOLDERS, name) || name.starts_with("lib"); }

// Absolute, lexically clean, without a trailing separator.
fs::path clean_absolute(const fs::path& path) {
    // If a relative path cannot be made absolute, the path as given is used, so the result may
    // still be relative.
    std::error_code ec;
    fs::path out = path.is_absolute() ? path : fs::absolute(path, ec);
    if (ec) out = path;
    out = out.lexically_normal();
    // "/home/u/" has an empty last part, and its parent is "/home/u". "/" has no relative path and
    // stays as it is, since nothing could be taken off it.
    if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
    return out;
}

// The folder at `path` resolved, with the identity of what it resolves to; nothing when it
// is not there.
std::optional<KnownFolder> known_folder(const fs::path& path) {
    // Links are followed first, so a .ssh that links elsewhere is known by its target's path and
    // identity. Something that is there but is not a folder gives nothing.
    const auto real = real_path(path);
    if (!real) return std::nullopt;
    auto identity = file_identity(*real);
    if (!identity || identity->kind != FileKind::Folder) return std::nullopt;
    return KnownFolder{*real, *identity};
}

// Either match is enough. The identity finds the same folder under another spelling of its path;
// when one side has no identity, as with other accounts' homes, the path alone decides.
bool same_folder(const KnownFolder& folder, const ItemFacts& item) {
    if (paths_equal(folder.path, item.canonical)) return true;
    return folder.identity && item.identity && *folder.identity == *item.identity;
}

// The spellings of the home folder: as set and as resolved.
std::vector<fs::path> home_spellings(const ProtectionContext& context) {
    std::vector<fs::path> out;
    if (context.home) out.push_back(*context.home);
    // The second spelling is added only when it differs, so the list holds no, one or two paths.
    // With /home/u linking to /data/u, both are tested, and an item reached by either one is
    // recognised.
    if (context.home_real && (!context.home || !paths_equal(context.home_real->path, *context.home)))
        out.push_back(context.home_real->path);
    return out;
}

// Empty and "." parts are dropped, so the base folder itself gives an empty list and the size
// tells the depth below it.
std::vector<std::string> parts_of(const fs::path& relative) {
    std::vector<std::string> out;
    for (const auto& part : relative) {
        if (!part.empty() && part != ".") out.push_back(part.string());
    }
    return out;
}

bool begins_with(const std::vector<std::string>& parts, const std::vector<std::string_view>& head) {
    // The size test has to come first: std::equal reads as many entries from `parts` as `head`
    // holds and would run past the end of a shorter list.
    return parts.size() >= head.size() && std::equal(head.begin(), head.end(), parts.begin());
}

bool is_cloud_mount(const MountEntry& mount, std::uint32_t uid) {
    if (among(CLOUD_MOUNT_TYPES, mount.fs_type)) return true;
    // The desktop's own mounts of remote and cloud places (gvfsd-fuse) live in the user's
    // runtime folder.
    return mount.fs_type.starts_with("fuse.gvfs") &&
           path_below(mount.mount_point, fs::path("/run/user") / std::to_string(uid)).has_value();
}

// Undoes the shell quoting of one user-dirs.dirs value.
std::string unquote(std::string_view value) {
    // The quotes go only as a pair; a value with a quote at just one end keeps it.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        out += value[i];
    }
    return out;
}

}  // namespace

std::string_view protection_key(ProtectionReason reason) {
    switch (reason) {
        case ProtectionReason::Root: return "protect.root";
        case ProtectionReason::Home: return "protect.home";
        case ProtectionReason::Ssh: return "protect.ssh";
        case ProtectionReason::Cloud: return "protect.cloud";
        case ProtectionReason::UserFolder: return "protect.user_folder";
        case ProtectionReason::LinuxSystem: return "protect.linux_system";
        case ProtectionReason::MountBelow: return "protect.mount_below";
        case ProtectionReason::Trash: return "protect.trash";
        // These two keys are used on this platform as well, whatever their names say; the texts
        // are looked up by them, so key and text entry must change together.
        case ProtectionReason::AppData: return "protect.win_appdata";
        case ProtectionReason::Profile: return "protect.win_profile";
        case ProtectionReason::Changed: return "protect.changed";
    }
    // Reached only by a value outside the listed reasons. The switch has no default, so a compiler
    // can warn when a new reason lacks its key.
    return "protect.generic";
}

std::optional<fs::path> home_dir() { return home_folder(); }

std::vector<fs::path> parse_user_dirs(std::string_view text, const fs::path& home) {
    std::vector<fs::path> out;
    while (!text.empty()) {
        const std::size_t cut = text.find('\n');
        std::string_view line = text.substr(0, cut);
        // The last line may lack a line break: `cut` is then npos, the line is all that is left,
        // and the text is emptied, which ends the loop.
        text.remove_prefix(cut == std::string_view::npos ? text.size() : cut + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, eq);
        // Only keys such as XDG_MUSIC_DIR count; other assignments in the file are passed over.
        if (!key.starts_with("XDG_") || !key.ends_with("_DIR")) continue;
        const std::string value = unquote(line.substr(eq + 1));
        fs::path folder;
        if (value == "$HOME" || value.starts_with("$HOME/")) {
            // "$HOME/" is six characters, so "$HOME/Music" leaves "Music". Plain "$HOME" has five;
            // the min keeps substr within the value and leaves an empty rest, which gives the home
            // folder and is skipped below.
            folder = home / value.substr(std::min<std::size_t>(value.size(), 6));
        } else if (value.starts_with('/')) {
            folder = value;
        } else {
            // Neither below $HOME nor absolute: there is no base to resolve such a value against,
            // so the line is ignored.
            continue;
        }
        folder = clean_absolute(folder);
        if (paths_equal(folder, home)) continue;  // a switched-off folder points at the home folder
        out.push_back(std::move(folder));
    }
    return out;
}

ProtectionContext read_protection_context() {
    ProtectionContext context;
    context.uid = static_cast<std::uint32_t>(::getuid());
    // When the mount table cannot be read the list stays empty, and mounts are then known only
    // through the item's own facts, `mount_top` and `skipped_mounts`.
    if (auto mounts = read_mount_table()) context.mounts = std::move(*mounts);
    // Known by their paths alone: another account's home may sit on a network mount that does
    // not answer, and it is never looked at.
    for (const fs::path& other : other_account_homes(context.uid))
        context.other_homes.push_back(KnownFolder{clean_absolute(other), std::nullopt});
    const fs::path home_trash = default_trash_setup().home_trash;
    if (!home_trash.empty()) {
        context.home_trash.push_back(clean_absolute(home_trash));
        // The resolved path is added only when it differs. in_trash compares paths alone, without
        // identities, so it needs both spellings to recognise a Trash reached through a link.
        if (auto real = real_path(home_trash); real && !paths_equal(*real, context.home_trash.front()))
            context.home_trash.push_back(*real);
    }
    const auto home = home_dir();
    // Without a home folder the context ends here. Mounts, other homes and the home Trash are read
    // above this point so that they are filled in either case.
    if (!home) return context;
    context.home = clean_absolute(*home);
    context.home_real = known_folder(*context.home);
    // The resolved home is preferred as the base for the lookups below; the path as set serves
    // when the home could not be resolved.
    const fs::path base = context.home_real ? context.home_real->path : *context.home;
    context.ssh = known_folder(base / ".ssh");

    const char* config = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only when it is absolute; unset, empty or relative values fall back
    // to .config in the home folder.
    const fs::path config_dir = config && *config == '/' ? fs::path(config) : *context.home / ".config";
    if (auto text = read_whole_file(config_dir / "user-dirs.dirs", USER_DIRS_MAX_BYTES)) {
        for (const auto& folder : parse_user_dirs(*text, *context.home)) {
            if (auto known = known_folder(folder)) context.user_folders.push_back(std::move(*known));
        }
    }
    for (const std::string_view name : USER_FOLDER_NAMES) {
        // The English names are tried even when user-dirs.dirs was read, so a folder can be listed
        // twice. The lists are only searched for a match, so a repeat changes no result.
        if (auto known = known_folder(base / name)) context.user_folders.push_back(std::move(*known));
    }
    if (auto names = folder_names(base.string())) {
        for (const auto& entry : *names) {
            const std::vector<std::string> one = {entry.name};
            if (entry.type == NamedType::Other || !is_cloud_folder_name(one)) continue;
            // The name alone is not enough: known_folder drops an entry that does not resolve to a
            // folder.
            if (auto known = known_folder(base / entry.name)) context.cloud_folders.push_back(std::move(*known));
        }
    }
    return context;
}

std::optional<fs::path> mount_inside(const ItemFacts& item, const ProtectionContext& context) {
    // What the scan itself skipped comes first, then the mount table, which also shows file
    // systems mounted since the scan. The path returned is the one protection_text puts in the
    // message.
    if (!item.skipped_mounts.empty()) return item.skipped_mounts.front();
    for (const auto& mount : context.mounts) {
        if (path_below(mount.mount_point, item.canonical)) return fs::path(mount.mount_point);
    }
    return std::nullopt;
}

namespace {

// A Trash folder the Trash plan knows, or anything inside one: the home Trash, and `.Trash`
// (which holds `.Trash/$uid`) and `.Trash-$uid` at the top of every mounted file system.
bool in_trash(const fs::path& path, const ProtectionContext& context) {
    for (const auto& trash : context.home_trash) {
        if (path_below(path, trash)) return true;
    }
    for (const auto& mount : context.mounts) {
        const auto rest = path_below(path, mount.mount_point);
        // An empty rest is the mount point itself, which has no first part to look at.
        if (!rest || rest->empty()) continue;
        const std::string first = rest->begin()->string();
        if (first == ".Trash" || first.starts_with(".Trash-")) return true;
    }
    return false;
}

bool app_data_folder(const std::vector<fs::path>& homes, const fs::path& path) {
    for (const auto& home : homes) {
        const auto rest = path_below(path, home);
        if (!rest) continue;
        const auto parts = parts_of(*rest);
        for (const auto& folder : APP_DATA_FOLDERS) {
            // Equal size and equal beginning together mean an exact match: .local/share is
            // refused, .local/share/app is not.
            if (parts.size() == folder.size() && begins_with(parts, folder)) return true;
        }
    }
    return false;
}

bool other_profile(const ItemFacts& item, const ProtectionContext& context) {
    for (const auto& other : context.other_homes) {
        // The home itself, or a folder holding it: moving either takes someone else's files.
        if (path_below(other.path, item.canonical) || same_folder(other, item)) return true;
    }
    return false;
}

}  // namespace

// The order decides which reason the user sees, since an item can meet several. /home holds the
// user's home and is normally reported as Home, though it is also a system top folder. No value
// means that none of the rules applies.
std::optional<ProtectionReason> protection_of(const ItemFacts& item, const ProtectionContext& context) {
    const fs::path& path = item.canonical;
    // This must come first: for a changed item the facts hold just the path from the scan, with no
    // identity, so the tests below would judge something that was not confirmed on disk.
    if (item.changed) return ProtectionReason::Changed;
    if (path.empty() || !path.has_relative_path() || item.mount_top) return ProtectionReason::Root;
    for (const auto& mount : context.mounts) {
        if (paths_equal(mount.mount_point, path)) return ProtectionReason::Root;
    }
    // Moving a folder takes whatever is mounted inside it along: the files of another file
    // system would sit in the Trash, and emptying it would delete them.
    if (mount_inside(item, context)) return ProtectionReason::MountBelow;
    if (in_trash(path, context)) return ProtectionReason::Trash;

    const auto homes = home_spellings(context);
    // The home folder and every folder that holds it, by either spelling or by identity.
    for (const auto& home : homes) {
        if (path_below(home, path)) return ProtectionReason::Home;
    }
    if (context.home_real && same_folder(*context.home_real, item)) return ProtectionReason::Home;
    if (context.ssh && same_folder(*context.ssh, item)) return ProtectionReason::Ssh;
    for (const auto& home : homes) {
        const auto rest = path_below(path, home);
        if (!rest) continue;
        const auto parts = parts_of(*rest);
        // Only direct children of the home folder are judged by name. Documents is refused,
        // Documents/old is not, and neither is a folder named Music deeper down.
        if (parts.size() != 1) continue;
        if (parts[0] == ".ssh") return ProtectionReason::Ssh;
        if (is_cloud_folder_name(parts)) return ProtectionReason::Cloud;
        if (among(USER_FOLDER_NAMES, parts[0])) return ProtectionReason::UserFolder;
    }
    // The names above miss cloud and user folders that lie elsewhere, are links or have localised
    // names. These loops find them by resolved path or identity.
    for (const auto& folder : context.cloud_folders) {
        if (same_folder(folder, item)) return ProtectionReason::Cloud;
    }
    for (const auto& folder : context.user_folders) {
        if (same_folder(folder, item)) return ProtectionReason::UserFolder;
    }

    const auto parts = path_parts(path);  // "/" first
    // /usr gives the parts "/" and "usr", so two parts mean a top folder. The next line takes
    // deeper paths: /usr/share is refused because usr is sealed, while /opt/app passes.
    if (parts.size() == 2 && linux_top_folder(parts[1])) return ProtectionReason::LinuxSystem;
    if (parts.size() > 2 && among(LINUX_SEALED_FOLDERS, parts[1])) return ProtectionReason::LinuxSystem;
    if (app_data_folder(homes, path)) return ProtectionReason::AppData;
    if (other_profile(item, context)) return ProtectionReason::Profile;
    return std::nullopt;
}

std::string protection_text(ProtectionReason reason, const ItemFacts& item, const ProtectionContext& context) {
    if (reason == ProtectionReason::MountBelow) {
        // The mount is looked up again, so `item` and `context` must be the ones the reason came
        // from; otherwise the message could name another mount or an empty path.
        const auto mount = mount_inside(item, context);
        // A Linux path may hold bytes that are not valid UTF-8, hence the lossy conversion before
        // it goes into the text.
        return tr_args(current_language(), protection_key(reason),
                       {{"path", mount ? lossy_utf8(mount->native()) : std::string()}});
    }
    return tr(current_language(), protection_key(reason));
}

ItemFacts scanned_item_facts(const ScannedItem& scanned) {
    ItemFacts facts;
    facts.canonical = scanned.path;
    const ExaminedItem examined = examine_scanned_item(scanned);
    if (!examined.resolved) {
        // Gone, replaced or out of reach: nothing of it can be vouched for.
        facts.changed = true;
        return facts;
    }
    const BeneathItem& item = *examined.resolved;
    // From here on the rules see the resolved path on disk in place of the path the scan recorded.
    facts.canonical = clean_absolute(item.real);
    facts.identity = identity_of(item.item);
    facts.mount_top = item.mount_top;
    // Joined to the scan's root, so mount_inside can hand them out like the full paths of the
    // mount table.
    for (const auto& mount : scanned.skipped_mounts) facts.skipped_mounts.push_back(scanned.root / mount);
    return facts;
}

std::optional<std::string> protected_reason(const ScannedItem& scanned, const ProtectionContext& context) {
    const ItemFacts facts = scanned_item_facts(scanned);
    const auto reason = protection_of(facts, context);
    if (!reason) return std::nullopt;
    return protection_text(*reason, facts, context);
}

std::optional<std::string> protected_reason(const ScannedItem& scanned) {
    // Reads the whole context anew on each call, the home folder's listing included. For many
    // items, read it once and use the overload that takes it.
    return protected_reason(scanned, read_protection_context());
}

std::string refusal_notice_text(const std::string& name, const std::string& reason) {
    const Language language = current_language();
    const std::string trash = trash_display_name();
    // The clauses of their own: "it is the Trash", "it changed since the scan; ...".
    bool clause = reason == tr(language, "protect.trash") || reason == tr(language, "protect.changed");
    const std::string mount = tr(language, "protect.mount_below");
    const std::size_t hole = mount.find("{path}");
    // The reason already has its path filled in, so only the text before "{path}" can be compared.
    // With the hole at 0 that text would be empty and every reason would match. The comparisons
    // need `reason` to be in the current language.
    if (hole != std::string::npos && hole > 0 && reason.starts_with(mount.substr(0, hole))) clause = true;
    return tr_args(language, clause ? "trash.refused" : "trash.protected",
                   {{"name", name}, {"reason", reason}, {"trash", trash}});
}

namespace {

bool system_place(const fs::path& path, std::span<const fs::path> homes) {
    const auto parts = path_parts(clean_absolute(path));  // "/" first
    // Three parts mean something inside a top folder: /etc/hosts counts, /etc alone does not.
    // /var/lib needs a fourth part, so /var/lib/app counts and /var/lib does not.
    if (parts.size() >= 3) {
        if (among(LINUX_SYSTEM_TREES, parts[1])) return true;
        if (parts.size() >= 4 && parts[1] == "var" && parts[2] == "lib") return true;
    }
    for (const auto& home : homes) {
        const auto rest = path_below(clean_absolute(path), home);
        if (!rest) continue;
        const auto below = parts_of(*rest);
        for (const auto& sensitive : HOME_SENSITIVE_FOLDERS) {
            if (begins_with(below, sensitive)) return true;
        }
    }
    return false;
}

}  // namespace

// Tests both spellings of the home folder, as set and as resolved; is_system_path_with_home knows
// only the one it is given.
bool is_system_path_for(const fs::path& path, const ProtectionContext& context) {
    const auto homes = home_spellings(context);
    return system_place(path, homes);
}

bool is_system_path_with_home(const fs::path& path, const std::optional<fs::path>& home) {
    std::vector<fs::path> homes;
    if (home) homes.push_back(clean_absolute(*home));
    return system_place(path, homes);
}

bool is_system_path(const fs::path& path) { return is_system_path_with_home(path, home_dir()); }

bool is_cloud_folder_name(std::span<const std::string> names) {
    // The caller passes the parts below the home folder; any count but one means the path is not
    // directly in it.
    if (names.size() != 1) return false;
    const std::string name = lower_full(names[0]);
    // The prefix covers names with a suffix: "OneDrive - Work" is lowered to "onedrive - work" and
    // matches.
    return among(CLOUD_FOLDER_NAMES, name) || name.starts_with("onedrive - ");
}

// True for what lies inside cloud storage, not for the cloud folder or mount itself. Three sources
// are asked in turn: the name directly below home, the resolved cloud folders, and mounts that are
// cloud storage as a whole.
bool is_cloud_item(const fs::path& canonical, const ProtectionContext& context) {
    for (const auto& home : home_spellings(context)) {
        const auto rest = path_below(canonical, home);
        if (!rest) continue;
        const auto parts = parts_of(*rest);
        // first(1) passes only the top name, because is_cloud_folder_name rejects longer lists.
        // Two parts are needed so that the folder itself does not count.
        if (parts.size() >= 2 && is_cloud_folder_name(std::span(parts).first(1))) return true;
    }
    for (const auto& folder : context.cloud_folders) {
        const auto rest = path_below(canonical, folder.path);
        if (rest && !rest->empty()) return true;
    }
    for (const auto& mount : context.mounts) {
        if (!is_cloud_mount(mount, context.uid)) continue;
        const auto rest = path_below(canonical, mount.mount_point);
        if (rest && !rest->empty()) return true;
    }
    return false;
}

std::string_view platform_trash_name() { return "Trash"; }

std::string trash_display_name() {
    const std::string_view name = platform_trash_name();
    const std::string_view key = name == "Bin" ? "trash.bin" : name == "Recycle Bin" ? "trash.recycle_bin" : "trash.trash";
    return tr(current_language(), key);
}

}  // namespace qf
