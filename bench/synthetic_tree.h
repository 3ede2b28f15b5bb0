// The generated entry tree the benchmarks share: 100 top folders of 99 folders of
// `files_per_folder` files with pseudo-random sizes and times (fixed seed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/category.h"
#include "core/tree.h"

namespace bench {

// Returns the top folders; `nodes` counts them and everything below them.
inline std::vector<qf::ScanEntry> synthetic_folders(std::uint64_t& nodes, int files_per_folder) {
    std::uint64_t seed = 42;
    const auto next = [&] { return seed = seed * 6364136223846793005ull + 1442695040888963407ull; };
    std::vector<qf::ScanEntry> top;
    nodes = 0;
    for (int a = 0; a < 100; ++a) {
        std::vector<qf::ScanEntry> mids;
        for (int b = 0; b < 99; ++b) {
            std::vector<qf::ScanEntry> files;
            for (int f = 0; f < files_per_folder; ++f) {
                files.push_back(qf::category_of("file-" + std::to_string(f) + (f % 3 ? ".jpg" : ".dat"),
                                                (next() >> 40) * 4096, static_cast<std::uint32_t>(next() >> 34)));
            }
            nodes += files.size() + 1;
            mids.push_back(qf::make_folder_entry("folder-" + std::to_string(b), std::move(files)));
        }
        nodes += 1;
        top.push_back(qf::make_folder_entry("top-" + std::to_string(a), std::move(mids)));
    }
    return top;
}

}  // namespace bench
