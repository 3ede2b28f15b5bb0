/*
 * Opens the folder as a descriptor first, because opendir takes no flags and would follow a final
 * link, then hands it to a directory stream. From then on the stream owns the descriptor, and
 * closing the stream closes both.
 */
#include "platform/folder_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace qf {

Result<std::vector<FolderName>> folder_names(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::unexpected(error_from_errno(errno));
    DIR* stream = ::fdopendir(fd);
    if (!stream) {
        // close may overwrite errno, so the reason is saved before it.
        const int e = errno;
        ::close(fd);
        return std::unexpected(error_from_errno(e));
    }
    std::vector<FolderName> names;
    for (;;) {
        errno = 0;
        const dirent* d = ::readdir(stream);
        if (!d) {
            // A read that fails after the folder opened ends the list with what was read.
            ::closedir(stream);
            return names;
        }
        const std::string_view name(d->d_name);
        if (name == "." || name == "..") continue;
        // A link to a folder is reported as Link, since d_type describes the entry and not its
        // target.
        const NamedType type = d->d_type == DT_DIR ? NamedType::Folder : d->d_type == DT_LNK ? NamedType::Link : NamedType::Other;
        names.push_back(FolderName{std::string(name), type});
    }
}

}  // namespace qf
