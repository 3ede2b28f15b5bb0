#include "app/dropped_items.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/path_compare.h"

namespace qf {

DroppedItems classify_dropped_items(const std::vector<std::string>& paths) {
    DroppedItems items;
    for (const std::string& text : paths) {
        struct stat st{};
        const bool folder = !text.empty() && text.front() == '/' && text.find('\0') == std::string::npos &&
                            ::stat(text.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (!folder) {
            ++items.not_folders;
            continue;
        }
        const std::filesystem::path path(text);
        const bool repeated = std::any_of(items.folders.begin(), items.folders.end(),
                                          [&](const std::filesystem::path& seen) { return paths_equal(seen, path); });
        if (!repeated) items.folders.push_back(path);
    }
    return items;
}

}  // namespace qf
