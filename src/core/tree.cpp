#include "core/tree.h"

#include <malloc.h>
#include <sys/mman.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <numeric>

#include "platform/thread.h"

namespace qf {
namespace {

// A build slice: about 2 MiB of nodes, one huge page of the node list. The peak of a build is
// the walk's entries plus about one slice, so slices stay small; but every slice costs one heap
// trim, which walks the whole heap: 1 MiB slices made a 500,000-entry scan a tenth slower for
// 1 % less peak memory.
constexpr std::size_t PAGE = 4096;
constexpr std::size_t HUGE_PAGE = 2u << 20;
constexpr std::uint64_t TRIM_EVERY_NODES = HUGE_PAGE / sizeof(TreeNode);
// Entries of fewer nodes than this are not worth a trim of their own: a slice cut short just
// before a huge page's end left that few, and the trim would walk the heap for them.
constexpr std::uint64_t TRIM_MIN_NODES = TRIM_EVERY_NODES / 16;
constexpr std::size_t PREFAULT_MIN = 64 * 1024;
constexpr std::size_t PARALLEL_MIN_ITEMS = 32;
constexpr std::size_t PARALLEL_MIN_NODES = 4096;  // a level's nodes summed in one go below this

// What placing one folder's children will take: the counts a level's prefix sums need.
struct ItemCounts {
    std::uint32_t children = 0;
    std::uint32_t containers = 0;     // children that get a folder ordinal
    std::uint32_t grandchildren = 0;  // children of those children
    std::uint32_t parents = 0;        // children that have children of their own
};

// Fills `node` from `entry` (its name moved out). Its children, if any, start at
// `next_child`, and a Locations or Folder node takes the next ordinal; both counters advance.
void fill_node(TreeNode& node, ScanEntry& entry, std::uint32_t parent, std::uint32_t& next_child,
               std::uint32_t& ordinal_counter) {
    const auto child_count = static_cast<std::uint32_t>(entry.children.size());
    node.kind = entry.kind;
    node.name = std::move(entry.name);
    node.size = entry.size;
    node.files = entry.kind == NodeKind::Lump ? entry.lump_count : entry.kind == NodeKind::File ? 1 : 0;
    node.parent = parent;
    node.first_child = child_count > 0 ? next_child : NO_NODE;
    node.child_count = child_count;
    node.folder_children = static_cast<std::uint32_t>(std::count_if(
        entry.children.begin(), entry.children.end(), [](const ScanEntry& c) { return c.kind == NodeKind::Folder; }));
    node.folder_ordinal = is_container(entry.kind) ? ordinal_counter++ : NO_NODE;
    node.mtime = entry.mtime;
    node.category = entry.category;
    next_child += child_count;
}

// Maps in the pages of [begin, end) before the slice writes them, in one call, which costs far
// less than a fault per page. Handing the call to the pool instead only woke idle threads to
// spin. Best effort: where the system does not know the call, the writes fault the pages in.
void prefault(const void* begin, const void* end) {
    const auto first = reinterpret_cast<std::uintptr_t>(begin) & ~std::uintptr_t{PAGE - 1};
    const auto last = reinterpret_cast<std::uintptr_t>(end);
    if (last <= first + PREFAULT_MIN) return;  // a few pages: not worth the call
    (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

// Huge pages for the parts of the node list from `from` to `to` (node indices) that the build
// is sure to fill, the list being known to reach `certain` nodes at least: here the first write
// to an ordinary page costs nearly a fault even after it was mapped in ahead (64 MB written:
// 230 ms on ordinary pages, 16 ms on huge ones). The rest, the list's last huge page at most,
// keeps ordinary pages, so that no huge page comes in whole for a few nodes. A list inside the
// heap is left as it is.
void advise_huge_pages(std::vector<TreeNode>& nodes, std::uint64_t from, std::uint64_t to, std::uint64_t certain) {
    if (nodes.capacity() * sizeof(TreeNode) < HUGE_PAGE) return;
    const auto base = reinterpret_cast<std::uintptr_t>(nodes.data());
    const std::uintptr_t sure = base + certain * sizeof(TreeNode);
    const std::uintptr_t stop = base + to * sizeof(TreeNode);
    for (std::uintptr_t at = (base + from * sizeof(TreeNode) + HUGE_PAGE - 1) & ~std::uintptr_t{HUGE_PAGE - 1};
         at < stop && at + HUGE_PAGE <= sure; at += HUGE_PAGE)
        (void)::madvise(reinterpret_cast<void*>(at), HUGE_PAGE, MADV_HUGEPAGE);
}

// When the consumed entries' pages go back to the system: once `every` nodes were placed since
// the last time, or before a slice that would take them past that.
struct TrimSchedule {
    std::uint64_t every = 0;
    std::uint64_t since = 0;  // nodes placed since the last trim
};

// Places the children of every item of `level` (items in index order) and replaces `level`
// by the next level's items.
void place_level(std::vector<PendingChildren>& level, std::vector<TreeNode>& nodes, std::uint32_t& ordinal_counter,
                 TrimSchedule& trim) {
    const std::size_t n = level.size();
    std::vector<ItemCounts> counts(n);
    // Narrow levels (the top of every tree, and small trees altogether) are not worth a task.
    const auto for_items = [n](auto&& body) {
        if (n < PARALLEL_MIN_ITEMS) {
            for (std::size_t k = 0; k < n; ++k) body(k);
            return;
        }
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, 16), [&](const tbb::blocked_range<std::size_t>& r) {
            for (std::size_t k = r.begin(); k != r.end(); ++k) body(k);
        });
    };
    for_items([&](std::size_t k) {
        // The walker hands its folders over sorted; only edited trees and synthetic roots
        // still need it here.
        sort_children(level[k].children);
        ItemCounts& c = counts[k];
        c.children = static_cast<std::uint32_t>(level[k].children.size());
        for (const ScanEntry& child : level[k].children) {
            c.containers += is_container(child.kind) ? 1 : 0;
            c.grandchildren += static_cast<std::uint32_t>(child.children.size());
            c.parents += child.children.empty() ? 0 : 1;
        }
    });

    // Prefix sums: where each item's children, ordinals, grandchildren and next-level items start.
    struct Starts {
        std::uint32_t child, ordinal, grandchild, item;
    };
    std::vector<Starts> starts(n);
    std::uint64_t child = nodes.size();
    std::uint64_t level_children = 0;
    for (const ItemCounts& c : counts) level_children += c.children;
    std::uint64_t grandchild = child + level_children;
    std::uint64_t ordinal = ordinal_counter;
    std::uint64_t item = 0;
    for (std::size_t k = 0; k < n; ++k) {
        starts[k] = {static_cast<std::uint32_t>(child), static_cast<std::uint32_t>(ordinal),
                     static_cast<std::uint32_t>(grandchild), static_cast<std::uint32_t>(item)};
        child += counts[k].children;
        ordinal += counts[k].containers;
        grandchild += counts[k].grandchildren;
        item += counts[k].parents;
    }
    if (grandchild >= NO_NODE) die("tree too large for 32-bit node indices");
    ordinal_counter = static_cast<std::uint32_t>(ordinal);

    std::vector<PendingChildren> next(static_cast<std::size_t>(item));
    const auto place = [&](std::size_t k) {
        Starts at = starts[k];
        for (ScanEntry& entry : level[k].children) {
            const std::uint32_t index = at.child++;
            fill_node(nodes[index], entry, level[k].node, at.grandchild, at.ordinal);
            if (!entry.children.empty()) next[at.item++] = PendingChildren{std::move(entry.children), index};
        }
        // Free this folder's consumed entries here, on the pool, not one by one afterwards.
        std::vector<ScanEntry>().swap(level[k].children);
    };
    // A level is placed in slices, and the pages of the entries a slice consumed go back to the
    // system before the next slice touches new pages of the node list: the entries shrink as the
    // nodes grow, so the two are never both whole in memory. A slice ends just before the node
    // list's next huge page, so each huge page comes in with the slice that fills it rather
    // than 2 MiB ahead of the nodes.
    std::size_t k = 0;
    while (k < n) {
        const auto tail = reinterpret_cast<std::uintptr_t>(nodes.data() + nodes.size());
        const std::uint64_t room = std::max<std::uint64_t>((HUGE_PAGE - tail % HUGE_PAGE) / sizeof(TreeNode), 1);
        std::size_t end = k;
        std::uint64_t placed = 0;
        while (end < n && (end == k || placed + counts[end].children <= room)) placed += counts[end++].children;
        // The entries consumed since the last trim go back first when the slice brings in a new
        // huge page (whole, before its nodes) or would otherwise bring more than `every` nodes'
        // pages in on top of them; a few nodes' entries (TRIM_MIN_NODES) may wait for the next.
        const bool new_huge_page = tail % HUGE_PAGE == 0 || tail + placed * sizeof(TreeNode) > tail - tail % HUGE_PAGE + HUGE_PAGE;
        if ((new_huge_page && trim.since >= TRIM_MIN_NODES) ||
            (trim.since > 0 && trim.since + placed > trim.every + TRIM_MIN_NODES)) {
            malloc_trim(0);
            trim.since = 0;
        }
        // The node list grows by the slice only: its pages are first touched when filled.
        advise_huge_pages(nodes, nodes.size(), nodes.size() + placed, grandchild);
        if (nodes.size() + placed <= nodes.capacity())
            prefault(nodes.data() + nodes.size(), nodes.data() + nodes.size() + placed);
        nodes.resize(nodes.size() + static_cast<std::size_t>(placed));
        if (end - k < PARALLEL_MIN_ITEMS) {
            for (std::size_t j = k; j < end; ++j) place(j);
        } else {
            tbb::parallel_for(tbb::blocked_range<std::size_t>(k, end, 16), [&](const tbb::blocked_range<std::size_t>& r) {
                for (std::size_t j = r.begin(); j != r.end(); ++j) place(j);
            });
        }
        trim.since += placed;
        if (trim.since >= trim.every) {
            malloc_trim(0);
            trim.since = 0;
        }
        k = end;
    }
    level.swap(next);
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

std::optional<PendingChildren> push_tree_node(std::uint32_t& ordinal_counter, std::vector<TreeNode>& nodes,
                                              ScanEntry&& entry, std::uint32_t parent,
                                              std::uint32_t& next_child) {
    const auto index = static_cast<std::uint32_t>(nodes.size());
    fill_node(nodes.emplace_back(), entry, parent, next_child, ordinal_counter);
    if (entry.children.empty()) return std::nullopt;
    return PendingChildren{std::move(entry.children), index};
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

ScanTree build_tree(ScanEntry root, std::uint64_t capacity_hint) {
    ScanTree tree;
    auto& nodes = tree.nodes;
    nodes.reserve(static_cast<std::size_t>(std::max<std::uint64_t>(capacity_hint, 1)));
    // Ordinary pages even where the system hands out huge ones unasked: the build asks for huge
    // pages only where it is sure to fill them (see advise_huge_pages). A list that small is
    // inside the heap, whose mapping is left as it is.
    const std::size_t node_bytes = nodes.capacity() * sizeof(TreeNode);
    if (node_bytes >= HUGE_PAGE) {
        const auto first = reinterpret_cast<std::uintptr_t>(nodes.data()) & ~std::uintptr_t{PAGE - 1};
        (void)::madvise(reinterpret_cast<void*>(first), node_bytes, MADV_NOHUGEPAGE);
    }
    std::uint32_t ordinal_counter = 0;
    std::uint32_t next_child = 1;
    // The consumed entries' memory is freed in small blocks the node list cannot reuse; handing
    // their empty pages back to the system as the build goes keeps the peak near one copy of
    // the tree instead of two. Each trim walks the heap and unmaps pages, so small trees take
    // none and large ones one per slice.
    TrimSchedule trim{TRIM_EVERY_NODES, 0};

    // Breadth-first, one level at a time: within a level every folder's children go to a
    // range of indices known from prefix sums, so the folders of a level are placed in
    // parallel and the result is the same as placing them one by one from a queue.
    std::vector<PendingChildren> level;
    if (auto item = push_tree_node(ordinal_counter, nodes, std::move(root), NO_NODE, next_child))
        level.push_back(std::move(*item));
    std::vector<std::size_t> level_starts{0, nodes.size()};  // where each level's nodes begin, and the end
    while (!level.empty()) {
        place_level(level, nodes, ordinal_counter, trim);
        level_starts.push_back(nodes.size());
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
