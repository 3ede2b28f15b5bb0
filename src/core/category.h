// File categories from the name's extension: a fixed list, no look at the contents.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/tree.h"

namespace qf {

enum class Category : std::uint8_t { Other = 0, Video, Audio, Images, Documents, Archives, Code, Apps };
inline constexpr std::size_t CATEGORY_COUNT = 8;

// Text keys of the category names, indexed by the category value.
inline constexpr std::array<std::string_view, CATEGORY_COUNT> CATEGORY_KEYS = {
    "category.other",    "category.video",    "category.audio", "category.images",
    "category.documents", "category.archives", "category.code",  "category.apps",
};

// The category of a file name by its last extension (ASCII case folded). Allocates nothing.
Category category_of_name(std::string_view name);

// A file's entry: kind File, the name (copied once, straight from the listing's bytes), size
// on disk, time and its category.
ScanEntry category_of(std::string_view name, std::uint64_t size, std::uint32_t mtime);

// The same with the name already made (`text` its bytes), as a scan keeps it.
ScanEntry file_entry(NodeName name, std::string_view text, std::uint64_t size, std::uint32_t mtime);

}  // namespace qf
