#include "dupes/find_duplicates.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <unordered_map>

#include "core/root_scan.h"
#include "core/tree_query.h"
#include "dupes/content_hashes.h"
#include "dupes/duplicate_groups.h"
#include "dupes/path_order.h"
#include "dupes/root_probe.h"

namespace qf {

namespace {

bool cancelled_at(const DupeSearchRequest& request, DupeProgress& progress, DupeCheckpoint where) {
    if (request.on_checkpoint) request.on_checkpoint(where);
    return progress.cancel.load(std::memory_order_relaxed);
}

void start_stage(DupeProgress& progress, std::uint8_t stage, std::uint64_t total) {
    progress.done.store(0, std::memory_order_relaxed);
    progress.total.store(total, std::memory_order_relaxed);
    progress.stage.store(stage, std::memory_order_relaxed);
}

// Same-size candidates, in candidate order; lists of one are dropped, and so are the paths
// of their candidates, which no later step reads.
std::vector<std::vector<CandidateIndex>> size_groups(std::vector<DupeCandidate>& candidates) {
    std::unordered_map<std::uint64_t, std::vector<CandidateIndex>> by_size;
    for (CandidateIndex i = 0; i < candidates.size(); ++i) by_size[candidates[i].size].push_back(i);
    std::vector<std::vector<CandidateIndex>> groups;
    for (auto& [size, list] : by_size) {
        if (list.size() >= 2)
            groups.push_back(std::move(list));
        else
            std::string().swap(candidates[list.front()].path);
    }
    // The map's order is arbitrary; the first candidate's index gives a fixed one.
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.front() < b.front(); });
    return groups;
}

// Folds the names of one file in each size group into one member; returns the hard-link
// count. The groups are sorted on the pool, where sorting in place allocates nothing; the
// members are made on the calling thread, whose heap the search's freed lists went back to
// (a pool thread would grow a heap of its own for them).
std::uint64_t fold_hard_links(std::vector<std::vector<CandidateIndex>>& groups,
                              const std::vector<DupeCandidate>& candidates, std::vector<MemberGroup>& out,
                              DupePool& pool) {
    parallel_for(pool, groups.size(), 16, [&](std::size_t g) { sort_indices_by_path(groups[g], candidates); });
    std::uint64_t hard_links = 0;
    std::unordered_map<FileId, std::size_t, FileIdHash> member_of;
    for (auto& group : groups) {
        MemberGroup members;
        member_of.clear();
        for (CandidateIndex i : group) {
            const DupeIdentity identity = identity_of(candidates[i]);
            const std::uint64_t links = identity.link_count;
            // Two names of one (device, inode) are one file whatever its link count says: a
            // file reached twice through a bind mount counts one link and is no duplicate.
            const FileId key{identity.volume_serial, identity.file_index};
            if (const auto m = member_of.find(key); m != member_of.end()) {
                members[m->second].other_names.push_back(i);
                ++hard_links;
                continue;
            }
            member_of.emplace(key, members.size());
            members.push_back(DupeMember{{}, i, links});
        }
        if (members.size() >= 2) out.push_back(std::move(members));
    }
    return hard_links;
}

// Splits each group by the members' keys, keeping member order; members without a key and
// new groups of fewer than two are dropped.
struct RegroupKeyHash {
    std::size_t operator()(const std::optional<Hash128>& k) const noexcept { return k ? k->low : 0; }
    std::size_t operator()(const Hash256& k) const noexcept {
        std::size_t h = 0;
        std::memcpy(&h, k.data(), sizeof h);
        return h;
    }
};

template <class Key, class KeyOf>
std::vector<MemberGroup> regroup(std::vector<MemberGroup>& groups, KeyOf key_of) {
    std::vector<MemberGroup> out;
    for (MemberGroup& group : groups) {
        std::vector<MemberGroup> parts;  // in order of each key's first member
        std::unordered_map<Key, std::size_t, RegroupKeyHash> part_of;
        for (DupeMember& m : group) {
            const std::optional<Key> key = key_of(m);
            if (!key) continue;
            const auto [it, added] = part_of.try_emplace(*key, parts.size());
            if (added) parts.emplace_back();
            parts[it->second].push_back(std::move(m));
        }
        for (MemberGroup& members : parts)
            if (members.size() >= 2) out.push_back(std::move(members));
    }
    return out;
}

// A stage's (index, hash) pairs ordered by index, so a hash is found by binary search
// without building a map beside them.
template <class Hash>
std::vector<std::pair<CandidateIndex, Hash>> by_index(std::vector<std::pair<CandidateIndex, Hash>> pairs) {
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return pairs;
}

template <class Hash>
const Hash* hash_of(const std::vector<std::pair<CandidateIndex, Hash>>& sorted, CandidateIndex i) {
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), i,
                                     [](const auto& pair, CandidateIndex value) { return pair.first < value; });
    return it != sorted.end() && it->first == i ? &it->second : nullptr;
}

// Frees the paths of candidates that are in no group; the group build reads only the others.
void release_unused_paths(std::vector<DupeCandidate>& candidates, const std::vector<MemberGroup>& groups) {
    std::vector<bool> used(candidates.size(), false);
    for (const MemberGroup& group : groups)
        for (const DupeMember& m : group) {
            used[m.candidate] = true;
            for (CandidateIndex other : m.other_names) used[other] = true;
        }
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (!used[i]) std::string().swap(candidates[i].path);
}

}  // namespace

void sort_indices_by_path(std::vector<CandidateIndex>& indices, const std::vector<DupeCandidate>& candidates) {
    std::sort(indices.begin(), indices.end(), [&](CandidateIndex a, CandidateIndex b) {
        return path_order_less(candidates[a].path, candidates[b].path);
    });
}

std::filesystem::path probe_root_path(const ScanTree& tree, std::uint32_t root_node,
                                      const std::filesystem::path& search_root) {
    if (auto path = node_path(tree.nodes, 0)) return *path;
    std::uint32_t at = root_node;
    while (true) {
        const std::uint32_t parent = node_at(tree.nodes, at).parent;
        if (parent == NO_NODE || node_at(tree.nodes, parent).kind == NodeKind::Locations) break;
        at = parent;
    }
    if (auto path = node_path(tree.nodes, at)) return *path;
    return search_root;
}

std::optional<DupeOutcome> find_duplicates(const DupeSearchRequest& request, DupeHashCache& hash_cache,
                                           DupeProgress& progress, MonoTime job_started, DupePool& pool) {
    const ScanTree& tree = *request.tree;
    RootProbe probe;
    init_root_probe(probe, probe_root_path(tree, request.root_node, request.search_root), progress, mono_now());
    start_stage(progress, STAGE_LISTING, 0);

    auto listing = list_candidates(tree, request.root_node, request.search_root, request.removed_flags,
                                   request.min_size, request.include_packages, request.is_system_path, progress, probe);
    if (!listing) return std::nullopt;
    const std::uint64_t listing_unreadable = listing->unreadable;
    progress.total.store(listing->entries.size(), std::memory_order_relaxed);

    SearchCounters counters;
    std::vector<DupeCandidate> candidates =
        stat_dupe_candidates(std::move(listing->entries), request.min_size, progress, counters, probe, pool);
    if (cancelled_at(request, progress, DupeCheckpoint::AfterStat)) return std::nullopt;

    auto by_size = size_groups(candidates);
    std::vector<MemberGroup> groups;
    const std::uint64_t hard_links = fold_hard_links(by_size, candidates, groups, pool);
    by_size = {};
    if (cancelled_at(request, progress, DupeCheckpoint::AfterFolding)) return std::nullopt;

    const HashStageShared shared{candidates, hash_cache, progress, counters, probe};
    std::vector<CandidateIndex> partial_work = large_candidate_indices(groups, candidates);
    start_stage(progress, STAGE_COMPARING, partial_work.size());
    if (partial_work.size() >= 2) sort_indices_by_path(partial_work, candidates);
    auto partial = by_index(partial_hash_candidates(partial_work, shared, pool));
    if (cancelled_at(request, progress, DupeCheckpoint::AfterPartial)) return std::nullopt;

    // Small files pass with an empty key; large ones need their partial hash.
    groups = regroup<std::optional<Hash128>>(groups, [&](const DupeMember& m) -> std::optional<std::optional<Hash128>> {
        if (candidates[m.candidate].size <= PARTIAL_HASH_MIN) return std::optional<Hash128>{};
        const Hash128* hash = hash_of(partial, m.candidate);
        if (!hash) return std::nullopt;
        return std::optional<Hash128>(*hash);
    });

    std::vector<CandidateIndex> full_work;
    for (const MemberGroup& group : groups)
        for (const DupeMember& m : group) full_work.push_back(m.candidate);
    // Only bytes that will be read count: files whose full hash is cached are left out.
    std::atomic<std::uint64_t> bytes_total{0};
    parallel_for(pool, full_work.size(), 64, [&](std::size_t k) {
        const DupeCandidate& c = candidates[full_work[k]];
        const auto cached = cache_lookup(hash_cache, hash_key_of(c));
        if (!cached || !cached->full) bytes_total.fetch_add(c.size, std::memory_order_relaxed);
    });
    start_stage(progress, STAGE_VERIFYING, full_work.size());
    progress.bytes_done.store(0, std::memory_order_relaxed);
    progress.bytes_total.store(bytes_total.load(std::memory_order_relaxed), std::memory_order_relaxed);
    if (full_work.size() >= 2) sort_indices_by_path(full_work, candidates);
    auto full = by_index(full_hash_candidates(full_work, shared, pool));
    if (cancelled_at(request, progress, DupeCheckpoint::AfterFull)) return std::nullopt;

    groups = regroup<Hash256>(groups, [&](const DupeMember& m) -> std::optional<Hash256> {
        const Hash256* hash = hash_of(full, m.candidate);
        if (!hash) return std::nullopt;
        return *hash;
    });

    // Only the groups and the candidates they name are read from here on.
    partial = {};
    full = {};
    partial_work = {};
    full_work = {};
    release_unused_paths(candidates, groups);

    start_stage(progress, STAGE_FINISHING, groups.size());
    std::vector<DuplicateGroup> built = build_duplicate_groups(groups, candidates, pool);
    if (built.size() >= 2) sort_duplicate_groups(built);

    const std::uint64_t changed = counters.changed.load(std::memory_order_relaxed);
    const std::uint64_t stage_unreadable = counters.unreadable.load(std::memory_order_relaxed);
    if (!progress.disconnected.load(std::memory_order_relaxed) && stage_unreadable + listing_unreadable + changed != 0 &&
        probe.root_identity && !probe_folder(*probe.root_identity, probe.root))
        progress.disconnected.store(true, std::memory_order_relaxed);

    DupeOutcome outcome;
    outcome.groups = std::move(built);
    outcome.compared = candidates.size();
    outcome.bytes_read = counters.bytes_read.load(std::memory_order_relaxed);
    outcome.cloud_skipped = counters.cloud.load(std::memory_order_relaxed);
    outcome.changed = changed;
    outcome.unreadable = stage_unreadable + listing_unreadable;
    outcome.hard_links = hard_links;
    outcome.secs = seconds_since(job_started);
    outcome.disconnected = progress.disconnected.load(std::memory_order_relaxed);
    return outcome;
}

}  // namespace qf
