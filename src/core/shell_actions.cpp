/*
 * Hands files, folders and links over to the desktop, with each request on a thread of its own
 * that owns its text and reports nothing back. Links are checked before their thread starts.
 * shell_open then sorts its string again: what passes as a link is opened as one, and the rest
 * counts as a path that must not be launchable. Showing an item in the file manager goes through
 * neither check.
 */
#include "core/shell_actions.h"
#include "platform/ascii.h"

#include <algorithm>
#include <functional>
#include <system_error>

#include "platform/shell.h"
#include "platform/thread.h"
#include "core/unicode_text.h"

namespace qf {
namespace {

// The item's own name: the last component, ignoring trailing "/" and "/." as path parsing
// does. Empty when there is none (a root, ".", "..").
std::string_view last_component(std::string_view path) {
    // Each cut can expose another ending, so both are tried until neither fits: "a/b/./" becomes
    // "a/b/.", "a/b/" and then "a/b". The size limits keep "/" and "/." whole; both give an empty
    // name below.
    for (;;) {
        while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
        if (path.size() > 2 && path.ends_with("/.")) {
            path.remove_suffix(1);
            continue;
        }
        break;
    }
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name == "." || name == "..") return {};
    return name;
}

// Takes code points, not bytes: "À" is stored as C3 80, and its second byte would wrongly count as
// a control character.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

void start_unnamed_thread(std::function<void()> body) {
    if (!spawn_detached("", std::move(body))) die("failed to spawn thread");
}

}  // namespace

bool is_launchable(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!ec) {
        // Decided before the name is looked at, so a folder called "tools.run" can still be
        // opened.
        if (std::filesystem::is_directory(status)) return false;
        using std::filesystem::perms;
        if ((status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none)
            return true;
    }
    const std::string_view name = last_component(path.native());
    const auto dot = name.rfind('.');
    // A leading dot marks a hidden file, not an extension: ".sh" has none, while ".a.sh" has "sh".
    if (name.empty() || dot == std::string_view::npos || dot == 0) return false;
    const std::string extension = ascii_lower(name.substr(dot + 1));
    return std::ranges::find(launchable_extensions, extension) != launchable_extensions.end();
}

std::optional<std::string> checked_link(std::string_view link) {
    if (!is_valid_utf8(link)) return std::nullopt;
    const std::string_view trimmed = trim_white_space(link);
    if (trimmed.empty()) return std::nullopt;
    for (std::size_t pos = 0; pos < trimmed.size();) {
        const char32_t c = next_code_point(trimmed, pos);
        if (is_white_space(c) || is_control(c)) return std::nullopt;
    }
    const std::string lower = ascii_lower(trimmed);
    // Only the comparison uses the lower-case copy; the link keeps its own case, since paths on a
    // server may depend on it.
    for (const std::string_view scheme : {"https://", "http://", "mailto:"})
        if (lower.starts_with(scheme)) return std::string(trimmed);
    return std::nullopt;
}

void shell_open(const std::string& target) {
    if (const auto link = checked_link(target)) {
        (void)open_with_default_handler(*link);
        return;
    }
    // Opening a program or script with its default handler may run it: the user has to start
    // those deliberately, from the file manager.
    if (target.empty() || is_launchable(target)) return;
    // A relative path could pass for an option or a link; "./" keeps it a path to the same item.
    (void)open_with_default_handler(target.starts_with('/') ? target : "./" + target);
}

void shell_open_thread_body(std::string target) { shell_open(target); }

void spawn_reveal(const std::filesystem::path& path) {
    // The path is captured by copy because the caller's may be gone before the thread reads it.
    start_unnamed_thread([path] { reveal_in_explorer_body(path); });
}

void reveal_in_explorer_body(std::filesystem::path path) { (void)show_in_file_manager(path); }

void spawn_open(const std::filesystem::path& path) {
    start_unnamed_thread([target = path.string()]() mutable { shell_open_thread_body(std::move(target)); });
}

void open_url(std::string_view link) {
    auto checked = checked_link(link);
    if (!checked) return;
    start_unnamed_thread([target = std::move(*checked)]() mutable { shell_open_thread_body(std::move(target)); });
}

}  // namespace qf
