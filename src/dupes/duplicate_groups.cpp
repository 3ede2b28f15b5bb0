/*
 * Turns the member sets left by the search into sorted groups of copies. build_duplicate_groups
 * first fills one flat array of reclaimable bytes on the pool, then build_group makes each group
 * on the calling thread, sorts its copies by path and picks the one to keep. The kept copy is
 * stored as an index, so the copies must stay in their order afterwards. The sums and the group
 * order are computed from these finished records.
 */
#include "dupes/duplicate_groups.h"

#include <algorithm>
#include <limits>

#include "dupes/path_order.h"
#include "platform/dir_reader.h"
#include "platform/file_reading.h"

namespace qf {

namespace {

// Counts names plus a leading slash; repeated and trailing slashes add nothing. "/a//b/" gives 3:
// the root, a and b.
std::size_t component_count(std::string_view path) {
    std::size_t count = 0;
    bool in_name = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '/') {
            if (i == 0) ++count;  // the root
            in_name = false;
        } else if (!in_name) {
            in_name = true;
            ++count;
        }
    }
    return count;
}

// True when copy `a` is strictly better to keep than copy `b`.
bool better_to_keep(const DuplicateCopy& a, const DuplicateCopy& b) {
    // Times are compared in whole seconds, so copies written within the same second tie here and
    // are decided by their paths.
    if (a.modified_secs != b.modified_secs) return a.modified_secs < b.modified_secs;
    const std::string_view pa = a.path.native();
    const std::string_view pb = b.path.native();
    const std::size_t ca = component_count(pa);
    const std::size_t cb = component_count(pb);
    if (ca != cb) return ca < cb;
    if (pa.size() != pb.size()) return pa.size() < pb.size();
    return path_order_less(pa, pb);
}

DuplicateGroup build_group(const MemberGroup& set, const std::vector<DupeCandidate>& candidates,
                           const std::uint64_t* reclaim) {
    DuplicateGroup group;
    group.copies.reserve(set.size());
    for (std::size_t k = 0; k < set.size(); ++k) {
        // Here k numbers the members in set order, the order reclaim was filled in. Each value
        // moves into its copy before the sort below changes the order.
        const DupeMember& m = set[k];
        const DupeCandidate& c = candidates[m.candidate];
        DuplicateCopy copy;
        copy.path = c.path;
        copy.modified_secs = modified_secs_of(c.modified_ns);
        copy.device = c.device;
        copy.inode = c.inode;
        copy.modified_ns = c.modified_ns;
        copy.changed_ns = c.changed_ns;
        copy.reclaim_bytes = reclaim[k];
        copy.listed_from_disk = c.listed_from_disk != 0;
        for (CandidateIndex other : m.other_names) {
            copy.other_names.push_back(candidates[other].path);
            // One name listed from disk marks the whole copy, whichever of its names stands for
            // it.
            copy.listed_from_disk = copy.listed_from_disk || candidates[other].listed_from_disk != 0;
        }
        group.copies.push_back(std::move(copy));
    }
    sort_copies_by_path(group.copies);
    // Must follow the sort, because keep is a position in the sorted copies.
    group.keep = choose_kept_copy(group.copies);
    group.size = candidates[set.front().candidate].size;
    return group;
}

}  // namespace

std::int64_t modified_secs_of(std::uint64_t modified_ns) {
    // The division drops the fraction: 1,999,999,999 ns gives 1.
    const std::uint64_t secs = modified_ns / 1'000'000'000;
    constexpr auto MAX = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::min(secs, MAX));
}

std::uint64_t reclaim_bytes_of(const DupeMember& m, const std::vector<DupeCandidate>& candidates) {
    const DupeCandidate& c = candidates[m.candidate];
    std::uint64_t bytes = c.alloc_size;
    if (const auto meta = file_metadata_nofollow(c.path)) bytes = file_standard_info(c.path.c_str(), meta->size, 0);
    // The member's own name plus its other names are the ones the search found. With 3 links and
    // one other name, 3 > 2 means a name remains elsewhere and nothing is freed; with 2 links, 2 >
    // 2 fails and the bytes count.
    if (m.link_count > 1 + m.other_names.size()) bytes = 0;
    return bytes;
}

void sort_copies_by_path(std::vector<DuplicateCopy>& copies) {
    std::stable_sort(copies.begin(), copies.end(), [](const DuplicateCopy& a, const DuplicateCopy& b) {
        return path_order_less(a.path.native(), b.path.native());
    });
}

std::size_t choose_kept_copy(const std::vector<DuplicateCopy>& copies) {
    std::size_t keep = 0;
    // A later copy wins only when strictly better, so a full tie keeps the lower index. An empty
    // list returns 0, which is then no valid index.
    for (std::size_t i = 1; i < copies.size(); ++i)
        if (better_to_keep(copies[i], copies[keep])) keep = i;
    return keep;
}

std::vector<DuplicateGroup> build_duplicate_groups(const std::vector<MemberGroup>& sets,
                                                   const std::vector<DupeCandidate>& candidates, DupePool& pool) {
    // The file metadata is read on the pool; the records are made on the calling thread, so
    // their memory comes from the heap the search's freed lists went back to.
    std::vector<std::size_t> first(sets.size() + 1, 0);
    // Running starts of each set in the flat array: sets of 2 and 3 members give 0, 2, 5. Each
    // task writes only its own range, so the pool needs no lock.
    for (std::size_t i = 0; i < sets.size(); ++i) first[i + 1] = first[i] + sets[i].size();
    std::vector<std::uint64_t> reclaim(first.back());
    parallel_for(pool, sets.size(), 16, [&](std::size_t i) {
        for (std::size_t k = 0; k < sets[i].size(); ++k) reclaim[first[i] + k] = reclaim_bytes_of(sets[i][k], candidates);
    });
    std::vector<DuplicateGroup> groups;
    groups.reserve(sets.size());
    for (std::size_t i = 0; i < sets.size(); ++i) groups.push_back(build_group(sets[i], candidates, &reclaim[first[i]]));
    return groups;
}

std::uint64_t reclaimable_bytes(const DuplicateGroup& group) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < group.copies.size(); ++i)
        if (i != group.keep) sum += group.copies[i].reclaim_bytes;
    return sum;
}

// Needs at least one copy in each group, already sorted, so that the front copy has the group's
// smallest path.
bool compare_duplicate_groups(const DuplicateGroup& a, const DuplicateGroup& b) {
    const std::uint64_t ra = reclaimable_bytes(a);
    const std::uint64_t rb = reclaimable_bytes(b);
    if (ra != rb) return ra > rb;
    if (a.size != b.size) return a.size > b.size;
    return path_order_less(a.copies.front().path.native(), b.copies.front().path.native());
}

void sort_duplicate_groups(std::vector<DuplicateGroup>& groups) {
    std::stable_sort(groups.begin(), groups.end(), compare_duplicate_groups);
}

}  // namespace qf
