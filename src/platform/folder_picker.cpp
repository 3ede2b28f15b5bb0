#include "platform/folder_picker.h"

#include <system_error>

#include "platform/process.h"

namespace qf {

std::vector<std::filesystem::path> parse_picked_folders(std::string_view output) {
    std::vector<std::filesystem::path> folders;
    while (!output.empty()) {
        const std::size_t end = output.find('\n');
        const std::string_view line = output.substr(0, end);
        output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
        if (line.empty() || line.front() != '/') continue;
        std::filesystem::path folder(line);
        std::error_code ec;
        if (std::filesystem::is_directory(folder, ec)) folders.push_back(std::move(folder));
    }
    return folders;
}

std::expected<std::vector<std::filesystem::path>, std::string> pick_folders(const std::string& title) {
    const std::vector<std::string> argv{"zenity", "--file-selection", "--directory", "--multiple",
                                        "--separator=\n", "--title=" + title};
    auto result = run_captured(argv, 1 << 20);
    if (!result) return std::unexpected(result.error().text);
    // 0: chosen; 1: cancelled or closed; anything else: the dialog could not be shown.
    if (result->exit_status == 1) return std::vector<std::filesystem::path>{};
    if (result->exit_status != 0) return std::unexpected("zenity exit status " + std::to_string(result->exit_status));
    return parse_picked_folders(result->out);
}

}  // namespace qf
