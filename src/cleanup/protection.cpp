#include "cleanup/protection.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/normalize_path.h"
#include "core/path_compare.h"
#include "core/unicode_text.h"
#include "platform/mounts.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 11> SYSTEM_ROOT_FOLDERS = {
    "/boot",          "/users",         "/windows",          "/recovery",           "/programdata",
    "/$recycle.bin",  "/program files", "/windows/system32", "/windows/syswow64",   "/program files (x86)",
    "/system volume information",
};

constexpr std::array<std::string_view, 9> USER_FOLDER_NAMES = {
    "music", "movies", "videos", "public", "desktop", "pictures", "documents", "downloads", "templates",
};

constexpr std::array<std::string_view, 10> CLOUD_FOLDER_NAMES = {
    "mega",        "dropbox",     "onedrive",    "nextcloud",    "googledrive",
    "iclouddrive", "pclouddrive", "google drive", "icloud drive", "pcloud drive",
};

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

template <std::size_t N>
bool among(const std::array<std::string_view, N>& table, std::string_view name) {
    return std::find(table.begin(), table.end(), name) != table.end();
}

bool begins_with(const std::vector<std::string>& parts, const std::vector<std::string>& head) {
    return parts.size() >= head.size() && std::equal(head.begin(), head.end(), parts.begin());
}

NormalizedPath normal(const fs::path& path) { return normalize_path(path.lexically_normal().string()); }

bool linux_top_folder(std::string_view name) {
    return among(LINUX_TOP_FOLDERS, name) || name.starts_with("lib");
}

}  // namespace

std::string_view protection_key(ProtectionReason reason) {
    switch (reason) {
        case ProtectionReason::Root: return "protect.root";
        case ProtectionReason::Home: return "protect.home";
        case ProtectionReason::Ssh: return "protect.ssh";
        case ProtectionReason::Cloud: return "protect.cloud";
        case ProtectionReason::UserFolder: return "protect.user_folder";
        case ProtectionReason::WinSystem: return "protect.win_system";
        case ProtectionReason::WinAppData: return "protect.win_appdata";
        case ProtectionReason::WinProfile: return "protect.win_profile";
        case ProtectionReason::LinuxSystem: return "protect.linux_system";
    }
    return "protect.generic";
}

std::optional<fs::path> home_dir() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::nullopt;
    return fs::path(home);
}

fs::path canonical_for_protection(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    absolute = absolute.lexically_normal();
    if (absolute.has_filename() == false && absolute.has_relative_path()) absolute = absolute.parent_path();
    const fs::path name = absolute.filename();
    if (name.empty() || !absolute.has_relative_path()) return absolute;  // "/" itself
    char* resolved = ::realpath(absolute.parent_path().c_str(), nullptr);
    if (!resolved) return absolute;
    fs::path out = fs::path(resolved) / name;
    std::free(resolved);
    return out;
}

std::optional<ProtectionReason> protection_of(const fs::path& canonical, const std::optional<fs::path>& home,
                                              std::span<const fs::path> mount_points) {
    if (canonical.empty() || !canonical.has_relative_path()) return ProtectionReason::Root;
    const NormalizedPath path = normal(canonical);
    const auto& parts = path.parts;
    if (parts.empty()) return ProtectionReason::Root;
    for (const auto& mount : mount_points) {
        if (paths_equal(mount, canonical)) return ProtectionReason::Root;
    }

    std::optional<NormalizedPath> home_form;
    if (home) {
        home_form = normal(*home);
        if (home_form->parts.empty() || home_form->prefix != path.prefix) home_form.reset();
    }
    if (home_form) {
        const auto& h = home_form->parts;
        // The home folder and every folder that holds it.
        if (begins_with(h, parts)) return ProtectionReason::Home;
        if (begins_with(parts, h)) {
            const std::vector<std::string> rest(parts.begin() + static_cast<std::ptrdiff_t>(h.size()), parts.end());
            if (rest.size() == 1 && rest[0] == ".ssh") return ProtectionReason::Ssh;
            if (is_cloud_folder_name(rest)) return ProtectionReason::Cloud;
            if (rest.size() == 1 && among(USER_FOLDER_NAMES, rest[0])) return ProtectionReason::UserFolder;
        }
    }

    if (path.prefix.empty()) {
        if (parts.size() == 1 && linux_top_folder(parts[0])) return ProtectionReason::LinuxSystem;
        if (parts.size() > 1 && among(LINUX_SEALED_FOLDERS, parts[0])) return ProtectionReason::LinuxSystem;
    }

    std::string relative;
    for (const auto& part : parts) relative += "/" + part;
    if (among(SYSTEM_ROOT_FOLDERS, relative)) return ProtectionReason::WinSystem;
    if (path.prefix.size() == 2 && parts[0] == "windows") return ProtectionReason::WinSystem;
    if (home_form && parts.size() == home_form->parts.size() + 1 && begins_with(parts, home_form->parts) &&
        parts.back() == "appdata")
        return ProtectionReason::WinAppData;
    if (parts.size() == 2 && parts[0] == "users") return ProtectionReason::WinProfile;
    return std::nullopt;
}

std::vector<fs::path> current_mount_points() {
    std::vector<fs::path> out{"/"};
    if (auto mounts = read_mount_table()) {
        for (const auto& mount : *mounts) out.emplace_back(mount.mount_point);
    }
    return out;
}

std::optional<std::string> protected_reason(const fs::path& path) {
    const auto mounts = current_mount_points();
    const auto reason = protection_of(canonical_for_protection(path), home_dir(), mounts);
    if (!reason) return std::nullopt;
    return tr(current_language(), protection_key(*reason));
}

bool is_system_path_with_home(const fs::path& path, const std::optional<fs::path>& home) {
    const NormalizedPath form = normal(path.is_absolute() ? path : fs::absolute(path));
    const auto& parts = form.parts;
    if (parts.empty()) return false;
    if (parts.size() >= 2) {
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            if (parts[i] == "windows" || parts[i] == "appdata" || parts[i] == "programdata") return true;
        }
    }
    for (const auto& part : parts) {
        if (part.starts_with("program files")) return true;
    }
    if (form.prefix.empty() && parts.size() >= 2) {
        if (among(LINUX_SYSTEM_TREES, parts[0])) return true;
        if (parts.size() >= 3 && parts[0] == "var" && parts[1] == "lib") return true;
    }
    if (home) {
        const NormalizedPath h = normal(*home);
        if (!h.parts.empty() && h.prefix == form.prefix && begins_with(parts, h.parts)) {
            const std::vector<std::string> rest(parts.begin() + static_cast<std::ptrdiff_t>(h.parts.size()),
                                                parts.end());
            for (const auto& sensitive : HOME_SENSITIVE_FOLDERS) {
                if (rest.size() >= sensitive.size() && std::equal(sensitive.begin(), sensitive.end(), rest.begin()))
                    return true;
            }
        }
    }
    return false;
}

bool is_system_path(const fs::path& path) { return is_system_path_with_home(path, home_dir()); }

bool is_cloud_folder_name(std::span<const std::string> names) {
    if (names.size() != 1) return false;
    const std::string name = lower_full(names[0]);
    return among(CLOUD_FOLDER_NAMES, name) || name.starts_with("onedrive - ");
}

std::string_view platform_trash_name() { return "Trash"; }

std::string trash_display_name() {
    const std::string_view name = platform_trash_name();
    const std::string_view key = name == "Bin" ? "trash.bin" : name == "Recycle Bin" ? "trash.recycle_bin" : "trash.trash";
    return tr(current_language(), key);
}

}  // namespace qf
