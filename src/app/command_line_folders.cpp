/*
 * Keeps the arguments that name existing folders, repeats included; a path that cannot be examined
 * is left out without throwing.
 */
#include "app/command_line_folders.h"

#include <system_error>

namespace qf {

std::vector<std::filesystem::path> existing_dir_args(const std::vector<std::string>& args) {
    std::vector<std::filesystem::path> folders;
    for (const std::string& arg : args) {
        std::error_code ec;
        if (!arg.empty() && std::filesystem::is_directory(arg, ec)) folders.emplace_back(arg);
    }
    return folders;
}

}  // namespace qf
