// A lexical form of a path in which two spellings of one place compare equal without
// touching the disk: separators unified, long-path and share prefixes folded, empty and
// "." parts dropped, every part lower-cased. ".." and links are never resolved.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qf {

struct NormalizedPath {
    std::string prefix;               // a drive ("c:"), a share ("\\server\share") or empty
    std::vector<std::string> parts;   // lower-cased; never empty, never "."
    friend bool operator==(const NormalizedPath&, const NormalizedPath&) = default;
};

NormalizedPath normalize_path(std::string_view text);

}  // namespace qf
