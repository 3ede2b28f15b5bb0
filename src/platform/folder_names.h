// The names in one folder with only the type the listing itself gives: no metadata is read
// per entry, for callers that examine the files they keep later anyway.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/error.h"

namespace qf {

enum class NamedType : std::uint8_t { Folder, Link, Other };  // Other: a file, or a type not told

struct FolderName {
    std::string name;  // exact bytes
    NamedType type = NamedType::Other;
};

// The entries of the folder at `path` ("." and ".." left out). The folder itself is opened
// without following a final symbolic link. An error when it cannot be opened; a read that
// fails later ends the list early. An entry the system reports no type for is Other.
Result<std::vector<FolderName>> folder_names(const std::string& path);

}  // namespace qf
