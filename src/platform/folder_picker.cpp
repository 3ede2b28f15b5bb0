/*
 * Asks the user for folders by one of two dialogs and brings both answers to the same form. The
 * portal's URIs are decoded to paths and zenity's output is cut into lines; both lists then pass
 * through one filter that checks the paths against the disk. An answer from the portal is final
 * even when it is empty, so cancelling there does not open a second dialog.
 */
#include "platform/folder_picker.h"

#include <cstdio>
#include <system_error>

#include "platform/portal_file_chooser.h"
#include "platform/process.h"

namespace qf {

std::vector<std::filesystem::path> existing_folders(const std::vector<std::string>& paths) {
    std::vector<std::filesystem::path> folders;
    for (const std::string& path : paths) {
        if (path.empty() || path.front() != '/') continue;
        std::filesystem::path folder(path);
        std::error_code ec;
        // With an error_code the check does not throw: a path that has vanished or cannot be
        // examined counts as no folder and is dropped. Links are followed, so a link to a folder
        // is kept under its own path.
        if (std::filesystem::is_directory(folder, ec)) folders.push_back(std::move(folder));
    }
    return folders;
}

std::vector<std::filesystem::path> parse_picked_folders(std::string_view output) {
    std::vector<std::string> lines;
    while (!output.empty()) {
        const std::size_t end = output.find('\n');
        lines.emplace_back(output.substr(0, end));
        // Without a newline `end` is npos and end + 1 would wrap to 0, so the loop would never
        // finish; the whole rest is removed instead.
        output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
    }
    return existing_folders(lines);
}

std::vector<std::filesystem::path> folders_from_uris(const std::vector<std::string>& uris) {
    std::vector<std::string> paths;
    for (const std::string& uri : uris)
        if (auto path = file_uri_path(uri)) paths.push_back(std::move(*path));
    return existing_folders(paths);
}

std::expected<std::vector<std::filesystem::path>, std::string> pick_folders(const std::string& title,
                                                                            const std::string& parent_window) {
    if (auto uris = portal_choose_folders(parent_window, title)) return folders_from_uris(*uris);
    const std::vector<std::string> argv{"zenity", "--file-selection", "--directory", "--multiple",
                                        "--separator=\n", "--title=" + title};
    auto result = run_captured(argv, 1 << 20);
    if (!result) return std::unexpected(result.error().text);
    // 0: chosen; 1: cancelled or closed; anything else: the dialog could not be shown.
    if (result->exit_status == 1) return std::vector<std::filesystem::path>{};
    if (result->exit_status != 0) return std::unexpected("zenity exit status " + std::to_string(result->exit_status));
    return parse_picked_folders(result->out);
}

std::string x11_parent_window(unsigned long window) {
    if (window == 0) return {};
    // "x11:", at most 16 hex digits and the final zero take 21 bytes.
    char text[32];
    std::snprintf(text, sizeof text, "x11:%lx", window);
    return text;
}

}  // namespace qf
