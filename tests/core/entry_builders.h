// Short ways to write the entries of a test tree.
#pragma once

#include <cstdint>
#include <string>

#include "core/category.h"
#include "core/tree.h"

namespace qf::test {

// category_of fills in the entry, so the extension in the name decides which category filter lets
// the file through.
inline ScanEntry file(std::string name, std::uint64_t size, std::uint32_t mtime = 0) {
    return category_of(std::move(name), size, mtime);
}

// Here size is the total of the folded files, not the size of one.
inline ScanEntry lump(std::uint64_t count, std::uint64_t size, std::uint32_t mtime = 0) {
    ScanEntry e;
    e.kind = NodeKind::Lump;
    e.name = "smaller files";
    e.lump_count = count;
    e.size = size;
    e.mtime = mtime;
    return e;
}

// The mtime stays at its default.
inline ScanEntry space(std::string name, std::uint64_t size) {
    ScanEntry e;
    e.kind = NodeKind::Space;
    e.name = std::move(name);
    e.size = size;
    return e;
}

}  // namespace qf::test
