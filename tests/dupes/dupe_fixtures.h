// Fixture helpers of the duplicate finder's tests: file contents, trees scanned from real
// temporary folders, and one search run on a small pool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/scan_types.h"
#include "core/tree.h"
#include "dupes/dupe_pool.h"
#include "dupes/find_duplicates.h"
#include "dupes/hash_cache.h"

namespace qf::test {

// `size` bytes that depend on `seed`; equal seeds give equal contents.
inline std::string contents(std::size_t size, unsigned seed) {
    std::string out(size, '\0');
    std::uint64_t x = 0x9E3779B97F4A7C15ull * (seed + 1);
    for (std::size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        out[i] = static_cast<char>(x);
    }
    return out;
}

std::filesystem::path write_bytes(const std::filesystem::path& path, const std::string& bytes);

// The tree a scan of `folder` gives.
ScanTree scan_folder(const std::filesystem::path& folder);

struct SearchRun {
    std::optional<DupeOutcome> outcome;
    DupeProgress progress;
};

// One search of node `node` of `tree` on a pool of two threads.
void run_search(SearchRun& run, const ScanTree& tree, DupeHashCache& cache, DupeSearchRequest request = {},
                std::uint32_t node = 0);

// The paths of a group's copies, as text.
std::string group_paths(const DuplicateGroup& group, const std::filesystem::path& base);

}  // namespace qf::test
