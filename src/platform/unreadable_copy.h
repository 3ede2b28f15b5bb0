// Keeping a stored text that could not be read: one hand-edited typo must not cost every
// setting at the next save, so the text is put beside its file before anything overwrites it.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/error.h"

namespace qf {

// The file an unreadable `file` is kept in: its path with ".bad" appended.
std::filesystem::path unreadable_copy_path(const std::filesystem::path& file);

// Writes `text` to unreadable_copy_path(`file`), replacing an older copy; through a temporary
// file that is synced and renamed, so a crash never leaves half a copy.
Result<void> keep_unreadable_copy(const std::filesystem::path& file, std::string_view text);

}  // namespace qf
