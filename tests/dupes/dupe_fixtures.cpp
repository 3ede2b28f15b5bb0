/*
 * Turns files on disk into search results the tests can compare. scan_folder reads a folder into a
 * tree, run_search searches one node of it and stores the outcome in the caller's SearchRun before
 * it returns, and group_paths flattens a group into one line of text.
 */
#include "dupe_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/path_compare.h"
#include "core/root_scan.h"
#include "core/tree_query.h"
#include "platform/clock.h"

namespace qf::test {

std::filesystem::path write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

ScanTree scan_folder(const std::filesystem::path& folder) {
    ScanProgress progress;
    return scan_target(ScanTarget{folder, std::nullopt, std::nullopt, std::nullopt}, progress);
}

void run_search(SearchRun& run, const ScanTree& tree, DupeHashCache& cache, DupeSearchRequest request,
                std::uint32_t node) {
    request.tree = &tree;
    request.root_node = node;
    // A search_root the caller has set is kept; otherwise the searched node's own path fills it.
    if (request.search_root.empty()) request.search_root = node_path(tree.nodes, node).value_or("");
    DupePool pool = make_dupe_pool(2);
    run.outcome = find_duplicates(request, cache, run.progress, mono_now(), pool);
    shutdown_dupe_pool(pool);
}

std::string group_paths(const DuplicateGroup& group, const std::filesystem::path& base) {
    std::string out;
    for (const DuplicateCopy& copy : group.copies) {
        // Spaces part the copies and a plus sign joins further names, as in
        // "b/photo.jpg+d/link.jpg c/photo.jpg".
        if (!out.empty()) out += ' ';
        out += path_below(copy.path, base).value_or(copy.path).string();
        for (const auto& other : copy.other_names) out += "+" + path_below(other, base).value_or(other).string();
    }
    return out;
}

}  // namespace qf::test
