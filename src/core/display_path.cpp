/*
 * Shortens paths at or below HOME to the "~" form; with HOME unset or empty, each path is shown in
 * full.
 */
#include "core/display_path.h"

#include <cstdlib>

#include "core/path_compare.h"
#include "core/unicode_text.h"

namespace qf {

std::string display_path(const std::filesystem::path& path) {
    const char* home = std::getenv("HOME");
    if (home && *home) {
        if (const auto rest = path_below(path, home)) {
            if (rest->empty()) return "~";
            return "~/" + lossy_utf8(rest->string());
        }
    }
    return lossy_utf8(path.string());
}

}  // namespace qf
