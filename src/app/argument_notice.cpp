/*
 * Turns each unusable command-line argument into a translated sentence, telling a missing path
 * from one that exists but is no folder.
 */
#include "app/argument_notice.h"

#include <filesystem>

#include "core/display_path.h"
#include "settings/text_lookup.h"

namespace qf {

std::vector<std::string> argument_problems(const std::vector<std::string>& args) {
    std::vector<std::string> problems;
    for (const std::string& arg : args) {
        if (arg.empty()) continue;
        std::error_code ec;
        // With the error code a failed lookup is reported in the returned status instead of
        // thrown.
        const std::filesystem::file_status status = std::filesystem::status(arg, ec);
        if (std::filesystem::is_directory(status)) continue;
        const char* key = std::filesystem::exists(status) ? "scan.arg_not_folder" : "scan.arg_missing";
        problems.push_back(tr_args_current(key, {"path", display_path(arg)}));
    }
    return problems;
}

}  // namespace qf
