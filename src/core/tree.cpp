#include "core/tree.h"

#include <sys/mman.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <numeric>

#include "core/name_store.h"
#include "core/walk_records.h"
#include "platform/resident_pages.h"
#include "platform/thread.h"

namespace qf {
namespace {

constexpr std::size_t PAGE = 4096;
constexpr std::size_t HUGE_PAGE = 2u << 20;
constexpr std::size_t PREFAULT_MIN = 64 * 1024;
constexpr std::size_t PARALLEL_MIN_ITEMS = 32;
constexpr std::size_t PARALLEL_MIN_NODES = 4096;  // a level's nodes summed in one go below this

// Runs `body(k)` for k in [0, n): on the pool when there are enough items to be worth it.
template <class Body>
void for_items(std::size_t n, std::size_t min_parallel, std::size_t grain, Body&& body) {
    if (n < min_parallel) {
        for (std::size_t k = 0; k < n; ++k) body(k);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, grain), [&](const tbb::blocked_range<std::size_t>& r) {
        for (std::size_t k = r.begin(); k != r.end(); ++k) body(k);
    });
}

// A run placed in the tree: its records become the nodes from `first` on, children of `parent`.
struct PlacedRun {
    std::uint32_t first = 0;
    std::uint32_t parent = NO_NODE;
    std::uint32_t run = NO_RUN;
};

// What placing one run's children will take: the counts a level's prefix sums need.
struct RunCounts {
    std::uint32_t containers = 0;     // records that get a folder ordinal
    std::uint32_t grandchildren = 0;  // records in the runs of those
    std::uint32_t parents = 0;        // records whose runs are not empty
};

// Decides where the runs of the next level go. `level` holds the placed runs of this level in
// node order (their `first` set); every container among their records gets its ordinal, and
// the runs of those with children get their `first` and become the next level.
void plan_level(std::vector<PlacedRun>& level, std::deque<WalkRun>& runs, std::uint32_t& ordinal_counter) {
    const std::size_t n = level.size();
    std::vector<RunCounts> counts(n);
    for_items(n, PARALLEL_MIN_ITEMS, 16, [&](std::size_t k) {
        WalkRun& run = runs[level[k].run];
        RunCounts& c = counts[k];
        std::uint32_t folders = 0;
        for (std::uint32_t i = 0; i < run.count; ++i) {
            const WalkRecord& record = run.records[i];
            folders += record.kind == NodeKind::Folder ? 1 : 0;
            if (!is_container(record.kind)) continue;
            const std::uint32_t below = runs[record.mtime].count;
            ++c.containers;
            c.grandchildren += below;
            c.parents += below > 0 ? 1 : 0;
        }
        run.folders = folders;
    });

    struct Starts {
        std::uint32_t ordinal, grandchild, item;
    };
    std::vector<Starts> starts(n);
    const WalkRun& last = runs[level.back().run];
    std::uint64_t grandchild = std::uint64_t{level.back().first} + last.count;
    std::uint64_t ordinal = ordinal_counter;
    std::uint64_t item = 0;
    for (std::size_t k = 0; k < n; ++k) {
        starts[k] = {static_cast<std::uint32_t>(ordinal), static_cast<std::uint32_t>(grandchild),
                     static_cast<std::uint32_t>(item)};
        ordinal += counts[k].containers;
        grandchild += counts[k].grandchildren;
        item += counts[k].parents;
    }
    if (grandchild >= NO_NODE) die("tree too large for 32-bit node indices");
    ordinal_counter = static_cast<std::uint32_t>(ordinal);

    std::vector<PlacedRun> next(static_cast<std::size_t>(item));
    for_items(n, PARALLEL_MIN_ITEMS, 16, [&](std::size_t k) {
        Starts at = starts[k];
        const WalkRun& run = runs[level[k].run];
        for (std::uint32_t i = 0; i < run.count; ++i) {
            const WalkRecord& record = run.records[i];
            if (!is_container(record.kind)) continue;
            WalkRun& below = runs[record.mtime];
            below.ordinal = at.ordinal++;
            if (below.count == 0) continue;
            below.first = at.grandchild;
            at.grandchild += below.count;
            next[at.item++] = PlacedRun{below.first, level[k].first + i, record.mtime};
        }
    });
    level.swap(next);
}

// The node made from `record`, a child of `placed` (of nothing for the root).
void fill_from_record(TreeNode& node, const WalkRecord& record, std::uint32_t parent,
                      const std::deque<WalkRun>& runs) {
    node.name = NodeName::borrowed(packed_view(record.name));
    node.size = record.size;
    node.kind = record.kind;
    node.category = record.category;
    node.parent = parent;
    if (is_container(record.kind)) {
        const WalkRun& run = runs[record.mtime];
        node.first_child = run.count > 0 ? run.first : NO_NODE;
        node.child_count = run.count;
        node.folder_children = run.folders;
        node.folder_ordinal = run.ordinal;
        return;  // sizes, counts and times are summed from the children afterwards
    }
    if (record.kind == NodeKind::Lump) {
        node.mtime = runs[record.mtime].lump_mtime;
        node.files = runs[record.mtime].lump_count;
        return;
    }
    node.mtime = record.mtime;
    if (record.kind == NodeKind::File) node.files = 1;
}

// Huge pages for the whole pages of the node list's first `count` nodes, which the build is
// sure to fill: here the first write to an ordinary page costs nearly a fault even after it was
// mapped in ahead (64 MB written: 230 ms on ordinary pages, 16 ms on huge ones). The rest, the
// list's last huge page at most, keeps ordinary pages, so that no huge page comes in whole for
// a few nodes. A list inside the heap is left as it is.
void advise_node_pages(std::vector<TreeNode>& nodes, std::uint64_t count) {
    const std::size_t bytes = nodes.capacity() * sizeof(TreeNode);
    if (bytes < HUGE_PAGE) return;
    const auto base = reinterpret_cast<std::uintptr_t>(nodes.data());
    const auto first = base & ~std::uintptr_t{PAGE - 1};
    (void)::madvise(reinterpret_cast<void*>(first), base + bytes - first, MADV_NOHUGEPAGE);
    const std::uintptr_t sure = base + count * sizeof(TreeNode);
    for (std::uintptr_t at = (base + HUGE_PAGE - 1) & ~std::uintptr_t{HUGE_PAGE - 1}; at + HUGE_PAGE <= sure;
         at += HUGE_PAGE)
        (void)::madvise(reinterpret_cast<void*>(at), HUGE_PAGE, MADV_HUGEPAGE);
}

}  // namespace

namespace {

// Everything of an entry but its children.
void copy_fields(ScanEntry& to, const ScanEntry& from) {
    to.name = from.name;
    to.size = from.size;
    to.lump_count = from.lump_count;
    to.mtime = from.mtime;
    to.kind = from.kind;
    to.category = from.category;
}

// The pages of [begin, end) mapped in before they are written, a huge page per task: the
// system clears each page it hands out, and the node list's are cleared on several threads at
// once instead of one after the other on the thread that makes the nodes.
void populate_in_parallel(char* begin, char* end) {
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + PAGE - 1) & ~std::uintptr_t{PAGE - 1};
    const auto last = reinterpret_cast<std::uintptr_t>(end) & ~std::uintptr_t{PAGE - 1};
    if (last <= first + PREFAULT_MIN) return;  // a few pages: not worth the calls
    const std::size_t pieces = (last - first + HUGE_PAGE - 1) / HUGE_PAGE;
    for_items(pieces, 2, 1, [&](std::size_t k) {
        const std::uintptr_t at = first + k * HUGE_PAGE;
        const std::uintptr_t stop = std::min<std::uintptr_t>(last, at + HUGE_PAGE);
        populate_pages(reinterpret_cast<void*>(at), stop - at);
    });
}

}  // namespace

ScanEntry::ScanEntry(const ScanEntry& other) {
    copy_fields(*this, other);
    // Each children list is reserved to its final length before entries are added, so the
    // pointers the work list holds stay valid.
    std::vector<std::pair<const ScanEntry*, ScanEntry*>> work{{&other, this}};
    while (!work.empty()) {
        const auto [from, to] = work.back();
        work.pop_back();
        to->children.reserve(from->children.size());
        for (const ScanEntry& child : from->children) {
            ScanEntry& copy = to->children.emplace_back();
            copy_fields(copy, child);
            if (!child.children.empty()) work.emplace_back(&child, &copy);
        }
    }
}

ScanEntry& ScanEntry::operator=(const ScanEntry& other) {
    if (this != &other) *this = ScanEntry(other);
    return *this;
}

void ScanEntry::free_children() noexcept {
    // Only entries with grandchildren need the work list; the rest free their children, whose
    // own children lists are empty, directly.
    const auto nested = [](const std::vector<ScanEntry>& list) {
        return std::any_of(list.begin(), list.end(), [](const ScanEntry& c) { return !c.children.empty(); });
    };
    if (!nested(children)) return;
    std::vector<std::vector<ScanEntry>> work;
    work.push_back(std::move(children));
    while (!work.empty()) {
        std::vector<ScanEntry> list = std::move(work.back());
        work.pop_back();
        for (ScanEntry& child : list)
            if (!child.children.empty()) work.push_back(std::move(child.children));
    }
}

namespace {

// Sums, file counts, newest times and top-files rows of the nodes in [begin, end), whose
// children are all complete; returns how many of them are unreadable folders.
std::uint64_t aggregate_nodes(ScanTree& tree, std::size_t begin, std::size_t end) {
    std::vector<TreeNode>& nodes = tree.nodes;
    // Kept from range to range on each thread; one folder's candidates are few.
    thread_local std::vector<std::uint32_t> candidates;
    const auto by_size_desc = [&](std::uint32_t a, std::uint32_t b) { return nodes[a].size > nodes[b].size; };
    std::uint64_t unreadable = 0;
    for (std::size_t i = begin; i < end; ++i) {
        TreeNode& node = nodes[i];
        if (!is_container(node.kind)) continue;
        if (node.kind == NodeKind::Folder && node.category == UNREADABLE_MARK) ++unreadable;
        std::uint64_t size_sum = 0, files_sum = 0;
        std::uint32_t newest = 0;
        candidates.clear();
        for (std::uint32_t c = 0; c < node.child_count; ++c) {
            const std::uint32_t ci = node.first_child + c;
            const TreeNode& child = nodes[ci];
            size_sum += child.size;
            files_sum += child.files;
            newest = std::max(newest, child.mtime);
            if (child.kind == NodeKind::File) {
                candidates.push_back(ci);
            } else if (is_container(child.kind)) {
                const std::uint32_t* row = &tree.top_table[static_cast<std::size_t>(child.folder_ordinal) * TOP_FILES];
                for (std::size_t s = 0; s < TOP_FILES && row[s] != NO_NODE; ++s) candidates.push_back(row[s]);
            }
        }
        if (candidates.size() > TOP_FILES) {
            std::nth_element(candidates.begin(), candidates.begin() + TOP_FILES - 1, candidates.end(), by_size_desc);
            candidates.resize(TOP_FILES);
        }
        std::stable_sort(candidates.begin(), candidates.end(), by_size_desc);
        std::copy(candidates.begin(), candidates.end(),
                  tree.top_table.begin() + static_cast<std::ptrdiff_t>(node.folder_ordinal * TOP_FILES));
        node.files = files_sum;
        node.mtime = newest;
        if (node.kind == NodeKind::Locations || node.child_count > 0) node.size = size_sum;
    }
    return unreadable;
}

}  // namespace

ScanTree build_tree(RecordStore& store, const WalkRecord& root, std::uint64_t capacity_hint) {
    ScanTree tree;
    std::deque<WalkRun>& runs = store.runs;

    // Where every run goes: breadth-first, one level at a time. Within a level every folder's
    // children go to a range of indices known from prefix sums, so the result is the same as
    // placing them one by one from a queue.
    std::vector<PlacedRun> placed;  // every run with children, in the order of their first node
    std::vector<std::size_t> level_starts{0, 1};  // where each level's nodes begin, and the end
    std::uint32_t ordinal_counter = 0;
    std::vector<PlacedRun> level;
    if (is_container(root.kind)) {
        WalkRun& run = runs[root.mtime];
        run.ordinal = ordinal_counter++;
        if (run.count > 0) {
            run.first = 1;
            level.push_back(PlacedRun{1, 0, root.mtime});
        }
    }
    std::uint64_t total = 1;
    while (!level.empty()) {
        const PlacedRun& last = level.back();
        total = std::uint64_t{last.first} + runs[last.run].count;
        placed.insert(placed.end(), level.begin(), level.end());
        level_starts.push_back(static_cast<std::size_t>(total));
        plan_level(level, runs, ordinal_counter);
    }

    // The records go first, in node order, to the end of the node list's own memory: a record
    // is 24 bytes and a node 64, so the nodes, written from the front, reach a record only once
    // it was read. The walk's blocks then go back whole, and the nodes never share memory with
    // a second copy of the tree.
    auto& nodes = tree.nodes;
    nodes.reserve(static_cast<std::size_t>(std::max<std::uint64_t>(std::max(capacity_hint, total), 1)));
    const std::size_t node_bytes = nodes.capacity() * sizeof(TreeNode);
    advise_node_pages(nodes, total);
    const std::uint64_t records_at = total * sizeof(TreeNode) - (total - 1) * sizeof(WalkRecord);
    auto* const ordered = reinterpret_cast<WalkRecord*>(reinterpret_cast<char*>(nodes.data()) + records_at);
    for_items(placed.size(), PARALLEL_MIN_ITEMS, 16, [&](std::size_t k) {
        const WalkRun& run = runs[placed[k].run];
        std::copy(run.records, run.records + run.count, ordered + (placed[k].first - 1));
    });
    release_blocks(store);

    // The nodes, in waves: a wave writes no further than the first record it has not read.
    nodes.resize(1);
    fill_from_record(nodes[0], root, NO_NODE, runs);
    const auto run_of = [&](std::uint64_t node) {
        return std::prev(std::upper_bound(placed.begin(), placed.end(), node,
                                          [](std::uint64_t n, const PlacedRun& p) { return n < p.first; }));
    };
    std::uint64_t from = 1;
    while (from < total) {
        const std::uint64_t reach = (records_at + (from - 1) * sizeof(WalkRecord)) / sizeof(TreeNode);
        const std::uint64_t to = std::min(total, reach);
        if (to <= from) {
            // The last nodes overlap their own records: each is read before its node is made.
            const WalkRecord record = ordered[from - 1];
            nodes.resize(static_cast<std::size_t>(from + 1));
            fill_from_record(nodes[from], record, run_of(from)->parent, runs);
            ++from;
            continue;
        }
        populate_in_parallel(reinterpret_cast<char*>(nodes.data() + from), reinterpret_cast<char*>(nodes.data() + to));
        nodes.resize(static_cast<std::size_t>(to));
        const std::size_t slices = static_cast<std::size_t>((to - from + PARALLEL_MIN_NODES - 1) / PARALLEL_MIN_NODES);
        for_items(slices, 2, 1, [&](std::size_t s) {
            const std::uint64_t begin = from + s * PARALLEL_MIN_NODES;
            const std::uint64_t end = std::min(to, begin + PARALLEL_MIN_NODES);
            auto at = run_of(begin);
            for (std::uint64_t i = begin; i < end; ++i) {
                while (i >= std::uint64_t{at->first} + runs[at->run].count) ++at;
                fill_from_record(nodes[i], ordered[i - 1], at->parent, runs);
            }
        });
        from = to;
    }

    // A list inside the heap gives its unused tail back by a copy. A large one keeps it: its
    // tail was never written and holds no memory, and a copy would hold two lists at once.
    if (node_bytes < HUGE_PAGE && nodes.capacity() > nodes.size() + nodes.size() / 8) nodes.shrink_to_fit();

    tree.top_table.assign(static_cast<std::size_t>(ordinal_counter) * TOP_FILES, NO_NODE);
    // Bottom-up, one level at a time from the deepest: a node reads only its children, which
    // lie in the level below and are complete, so the nodes of one level are summed in parallel.
    std::atomic<std::uint64_t> unreadable{0};
    for (std::size_t l = level_starts.size() - 1; l-- > 0;) {
        const std::size_t begin = level_starts[l], end = level_starts[l + 1];
        if (end - begin < PARALLEL_MIN_NODES) {
            unreadable.fetch_add(aggregate_nodes(tree, begin, end), std::memory_order_relaxed);
            continue;
        }
        tbb::parallel_for(tbb::blocked_range<std::size_t>(begin, end, PARALLEL_MIN_NODES / 4),
                          [&](const tbb::blocked_range<std::size_t>& r) {
                              unreadable.fetch_add(aggregate_nodes(tree, r.begin(), r.end()), std::memory_order_relaxed);
                          });
    }
    tree.unreadable_nodes = unreadable.load();
    return tree;
}

ScanTree build_tree(ScanEntry root, std::uint64_t capacity_hint) {
    auto names = std::make_shared<NameStore>();
    RecordStore records;
    const WalkRecord top = entry_to_records(records, *names, std::move(root));
    ScanTree tree = build_tree(records, top, capacity_hint);
    release_short_names(*names);
    tree.name_store = std::move(names);
    return tree;
}

namespace {
constexpr std::string_view LOCATIONS_SUFFIX = " locations";
}  // namespace

std::string locations_name(std::uint64_t count) { return std::to_string(count) + std::string(LOCATIONS_SUFFIX); }

bool is_locations_name(std::string_view name) { return name.ends_with(LOCATIONS_SUFFIX); }

bool entry_order(const ScanEntry& a, const ScanEntry& b) {
    if (a.size != b.size) return a.size > b.size;
    return name_less(a.name, b.name);
}

namespace {

// What the order compares first, 24 bytes instead of a 64-byte entry and most names never read
// twice: the size, the name's first 8 bytes (big-endian, zero-padded: no name holds a zero
// byte, so a shorter name that is a prefix still comes first), and where the entry is.
struct SortKey {
    std::uint64_t size;
    std::uint64_t prefix;
    std::uint32_t index;
};

std::uint64_t name_prefix(std::string_view name) {
    unsigned char bytes[8] = {};
    std::memcpy(bytes, name.data(), std::min<std::size_t>(sizeof bytes, name.size()));
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return __builtin_bswap64(word);
}

}  // namespace

void sort_children(std::span<ScanEntry> children) {
    const std::size_t n = children.size();
    // Lists come sorted more often than not (the walk hands its folders over so): that is
    // checked on the entries themselves, stopping at the first pair out of order.
    if (n < 2 || std::is_sorted(children.begin(), children.end(), entry_order)) return;
    // Kept from list to list on each thread; a huge list's room is not kept.
    constexpr std::size_t KEYS_KEPT = 4096;
    thread_local std::vector<SortKey> keys;
    keys.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        keys[i] = SortKey{children[i].size, name_prefix(children[i].name.view()), static_cast<std::uint32_t>(i)};
    const auto before = [&](const SortKey& a, const SortKey& b) {
        if (a.size != b.size) return a.size > b.size;
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return name_less(children[a.index].name, children[b.index].name);
    };
    {
        std::sort(keys.begin(), keys.end(), before);
        // Position i takes the entry at keys[i].index: each cycle of the permutation is moved
        // round once through one spare entry, and its places are marked done on the way.
        for (std::size_t start = 0; start < n; ++start) {
            if (keys[start].index == start) continue;
            ScanEntry spare = std::move(children[start]);
            std::size_t at = start;
            for (;;) {
                const std::size_t from = keys[at].index;
                keys[at].index = static_cast<std::uint32_t>(at);
                if (from == start) {
                    children[at] = std::move(spare);
                    break;
                }
                children[at] = std::move(children[from]);
                at = from;
            }
        }
    }
    if (keys.capacity() > KEYS_KEPT) std::vector<SortKey>().swap(keys);
}

std::uint64_t children_size(const ScanEntry& entry) {
    return std::accumulate(entry.children.begin(), entry.children.end(), std::uint64_t{0},
                           [](std::uint64_t sum, const ScanEntry& c) { return sum + c.size; });
}

ScanEntry make_folder_entry(NodeName name, std::vector<ScanEntry> children, std::uint8_t category) {
    ScanEntry e;
    e.kind = NodeKind::Folder;
    e.name = std::move(name);
    e.children = std::move(children);
    e.size = children_size(e);
    e.category = category;
    return e;
}

TopRow top_files_of(const ScanTree& tree, std::uint32_t node) {
    if (node >= tree.nodes.size()) return {};
    const std::uint32_t ordinal = tree.nodes[node].folder_ordinal;
    if (ordinal == NO_NODE) return {};
    const std::uint32_t* row = &tree.top_table[static_cast<std::size_t>(ordinal) * TOP_FILES];
    std::size_t n = 0;
    while (n < TOP_FILES && row[n] != NO_NODE) ++n;
    return {row, n};
}

}  // namespace qf
