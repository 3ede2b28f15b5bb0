/*
 * Wraps realpath, which allocates its result when given a null buffer, so the text is copied and
 * then freed here.
 */
#include "platform/real_path.h"

#include <stdlib.h>

#include <cstdlib>

namespace qf {

std::optional<std::filesystem::path> real_path(const std::filesystem::path& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return std::nullopt;
    std::filesystem::path out(resolved);
    std::free(resolved);
    return out;
}

}  // namespace qf
