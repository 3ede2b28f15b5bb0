// What a file is, independent of the name it is reached by: its device, its inode and its
// kind. Two looks at one name that give different identities saw two different items.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>

#include "platform/error.h"

namespace qf {

enum class FileKind : std::uint8_t { File, Folder, Link, Other };

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    FileKind kind = FileKind::Other;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity a stat record describes (as lstat gives it: a link is a Link).
FileIdentity identity_of(const struct stat& st);

// The identity of the item at `path` itself; a final link is not followed.
Result<FileIdentity> file_identity(const std::filesystem::path& path);

// The identity of `name` inside the folder open as `dir_fd`, without following a link.
Result<FileIdentity> file_identity_at(int dir_fd, const char* name);

}  // namespace qf
