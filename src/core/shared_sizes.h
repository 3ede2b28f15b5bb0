// A table of one size per node, read-only once made and shared by pointer: the view reads it
// in every frame and the side panel's workers keep the one they started with while the view
// moves on to a newer table. A copy per worker cost 8 bytes a node (24 MB on 3 million nodes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qf {

struct SharedSizes {
    std::shared_ptr<const std::vector<std::uint64_t>> table;  // null: no table

    std::span<const std::uint64_t> view() const {
        return table ? std::span<const std::uint64_t>(*table) : std::span<const std::uint64_t>();
    }
    operator std::span<const std::uint64_t>() const { return view(); }
    std::size_t size() const { return table ? table->size() : 0; }
    bool empty() const { return size() == 0; }
    const std::uint64_t* data() const { return table ? table->data() : nullptr; }
    std::uint64_t operator[](std::size_t node) const { return (*table)[node]; }
    // Lets go of this holder's share; workers holding the table keep it.
    void clear() { table.reset(); }
};

// Takes `sizes` over (no copy) as a shared table.
inline SharedSizes share_sizes(std::vector<std::uint64_t> sizes) {
    return SharedSizes{std::make_shared<const std::vector<std::uint64_t>>(std::move(sizes))};
}

}  // namespace qf
