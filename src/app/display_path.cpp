/*
 * Shortens paths for display and filters arguments down to the folders that exist.
 */
#include "app/display_path.h"

#include <cstdlib>
#include <system_error>

#include "core/path_compare.h"
#include "core/unicode_text.h"

namespace qf {

std::string display_path(const std::filesystem::path& path) {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset, so the full path is shown.
    if (home && *home) {
        if (const auto rest = path_below(path, home)) {
            if (rest->empty()) return "~";
            // With HOME=/home/u, /home/u/Music becomes "~/Music".
            return "~/" + lossy_utf8(rest->string());
        }
    }
    return lossy_utf8(path.string());
}

std::vector<std::filesystem::path> existing_dir_args(const std::vector<std::string>& args) {
    std::vector<std::filesystem::path> folders;
    for (const std::string& arg : args) {
        std::error_code ec;
        // With an error code, a path that cannot be examined yields false instead of throwing.
        if (!arg.empty() && std::filesystem::is_directory(arg, ec)) folders.emplace_back(arg);
    }
    return folders;
}

}  // namespace qf
