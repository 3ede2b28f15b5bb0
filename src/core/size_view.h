// Read access to one size per node, wherever the sizes lie: in a table of their own, or in the
// tree's nodes themselves (a fixed stride apart) while the sizes to show equal the scanned
// ones, which spares a table of 8 bytes a node (24 MB on 3 million nodes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qf {

struct SizeView {
    const std::uint64_t* first = nullptr;
    std::size_t count = 0;
    std::size_t stride = 1;  // in sizes: 1 for a table

    SizeView() = default;
    SizeView(const std::uint64_t* first_size, std::size_t sizes, std::size_t step)
        : first(first_size), count(sizes), stride(step) {}
    SizeView(std::span<const std::uint64_t> table) : first(table.data()), count(table.size()) {}
    SizeView(const std::vector<std::uint64_t>& table) : first(table.data()), count(table.size()) {}

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    std::uint64_t operator[](std::size_t node) const { return first[node * stride]; }
};

}  // namespace qf
