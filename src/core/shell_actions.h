// Handing things over to the desktop: open a file, folder or link with its default application,
// show an item in the file manager. Everything that can block runs on a short-lived unnamed
// thread; nothing reports back to the caller.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qf {

// Extensions (lower case, without the dot) of files that would run code when opened.
inline constexpr auto launchable_extensions = std::to_array<std::string_view>({
    "exe", "bat", "cmd", "com", "ps1", "psm1", "vbs", "vbe", "js", "jse", "wsf", "ws",
    "wsh", "msi", "msp", "scr", "lnk", "hta", "cpl", "reg", "jar", "msc", "url", "appref-ms",
    "application", "pif", "scf", "appx", "appxbundle", "msix", "msixbundle",
    // What a Linux desktop runs when asked to open it.
    "desktop", "sh", "run", "appimage"});

// True when opening `path` could run code: a file (not a folder) with an execute bit, or a
// name whose extension is one of `launchable_extensions` (ASCII letters in any case). An item
// that is gone is judged by its name alone. One metadata query, following links.
bool is_launchable(const std::filesystem::path& path);

// The link `open_url` would open: `link` without white space at either end, when what is left
// is valid UTF-8 without white space or control characters inside and starts with "https://",
// "http://" or "mailto:" in any letter case. None otherwise.
std::optional<std::string> checked_link(std::string_view link);

// Opens a link accepted by `checked_link`, or a path that is not launchable, with its default
// application; blocks until the desktop has taken it. Called only off the UI thread.
void shell_open(const std::string& target);

// The body of a thread started to open something: owns its text, opens it, ends.
void shell_open_thread_body(std::string target);

// Starts an unnamed thread that shows `path` selected in the file manager; returns at once.
void spawn_reveal(const std::filesystem::path& path);

// The body of that thread.
void reveal_in_explorer_body(std::filesystem::path path);

// Starts an unnamed thread that opens `path` with its default application (never a
// launchable item); returns at once.
void spawn_open(const std::filesystem::path& path);

// Opens `link` on an unnamed thread when `checked_link` accepts it; drops it silently otherwise.
void open_url(std::string_view link);

}  // namespace qf
