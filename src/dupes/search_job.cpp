/*
 * Runs one duplicate search from its inputs to a single message, then asks for a repaint. The
 * search only reads the shared tree. When groups hold files that were listed from the disk,
 * graft_listed_copies turns the old tree into an editable entry, gives those files places of their
 * own and builds a new tree, which travels beside the outcome.
 */
#include "dupes/search_job.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "core/category.h"
#include "core/name_scripts.h"
#include "core/path_compare.h"
#include "core/tree_edit.h"
#include "core/tree_query.h"
#include "dupes/dupe_pool.h"
#include "dupes/find_duplicates.h"
#include "platform/clock.h"
#include "platform/dir_reader.h"
#include "platform/file_reading.h"

namespace qf {

void run_duplicate_search(DupeSearchInputs inputs) {
    const MonoTime job_started = mono_now();
    const std::optional<std::filesystem::path> root_path = node_path(inputs.tree->nodes, inputs.node);
    DupeSearchRequest request;
    // A borrowed pointer: inputs holds the shared tree until this function returns.
    request.tree = inputs.tree.get();
    request.root_node = inputs.node;
    request.search_root = root_path.value_or(std::filesystem::path{});
    request.removed_flags = inputs.removed_flags;
    request.min_size = inputs.min_size;
    request.include_packages = inputs.include_packages;
    request.is_system_path = inputs.is_system_path;

    DupePool pool = make_dupe_pool(dupe_pool_size(inputs.processor_count));
    std::optional<DupeOutcome> outcome = find_duplicates(request, *inputs.hash_cache, *inputs.progress, job_started, pool);
    shutdown_dupe_pool(pool);
    DupeSearchResult result;
    if (outcome) result.rebuilt_tree = graft_listed_copies(*inputs.tree, inputs.removed_flags, *outcome);
    result.outcome = std::move(outcome);
    (void)inputs.sender.send(std::move(result));
    // Asked for after the send, so that the frame it brings finds the result waiting.
    inputs.ctx.request();
}

std::optional<ScanTree> graft_listed_copies(const ScanTree& tree, std::span<const std::uint8_t> removed_flags,
                                            const DupeOutcome& outcome) {
    std::vector<const std::filesystem::path*> listed;
    for (const DuplicateGroup& group : outcome.groups)
        for (const DuplicateCopy& copy : group.copies) {
            if (!copy.listed_from_disk) continue;
            listed.push_back(&copy.path);
            for (const auto& other : copy.other_names) listed.push_back(&other);
        }
    // Leaves before the costly copy of the whole tree below.
    if (listed.empty()) return std::nullopt;
    const auto base = node_path(tree.nodes, 0);
    if (!base) return std::nullopt;

    // Starts at node 0, not at the searched folder, because the result stands for the whole tree.
    ScanEntry entry = node_to_entry(tree.nodes, removed_flags, 0);
    std::uint64_t added = 0;
    std::unordered_set<std::string> seen;
    for (const std::filesystem::path* p : listed) {
        // A path is placed once; a repeat would take its share out of the lump again.
        if (!seen.insert(p->native()).second) continue;
        const auto rel = path_below(*p, *base);
        if (!rel || rel->empty()) continue;
        if (find_node_by_path(tree.nodes, *rel)) continue;
        const std::vector<std::string> parts = path_parts(*rel);
        // The file is looked at afresh, and one that can no longer be read is left out.
        const auto meta = file_metadata_nofollow(p->native());
        if (!meta || parts.empty()) continue;
        const std::uint64_t size_on_disk = file_standard_info(p->c_str(), meta->size, 0);
        // Whole seconds, capped to fit 32 bits: 1,500,000,000 ns becomes 1, and 5,000,000,000 s
        // becomes 4,294,967,295.
        const auto modified = static_cast<std::uint32_t>(std::min<std::uint64_t>(meta->modified_ns / 1'000'000'000, 4'294'967'295u));
        ScanEntry file = category_of(parts.back(), size_on_disk, modified);
        // Only files that found a place count; if none did, the edited entry is discarded.
        if (take_from_lump(entry, parts, std::move(file))) ++added;
    }
    if (added == 0) return std::nullopt;
    ScanTree rebuilt = build_tree(std::move(entry), added + tree.nodes.size());
    rebuilt.unreadable = tree.unreadable;
    rebuilt.secs = tree.secs;
    rebuilt.root_facts = tree.root_facts;
    // Worked out anew instead of carried over, since the added nodes bring names of their own.
    rebuilt.names = name_scripts_of_tree(rebuilt.nodes);
    return rebuilt;
}

}  // namespace qf
