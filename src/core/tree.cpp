#include "core/tree.h"

#include <malloc.h>

#include <algorithm>
#include <deque>
#include <numeric>

namespace qf {
namespace {

constexpr std::size_t TRIM_EVERY_NODES = 131072;

}  // namespace

std::optional<PendingChildren> push_tree_node(std::uint32_t& ordinal_counter, std::vector<TreeNode>& nodes,
                                              ScanEntry&& entry, std::uint32_t parent,
                                              std::uint32_t& next_child) {
    const auto folder_children = static_cast<std::uint32_t>(std::count_if(
        entry.children.begin(), entry.children.end(), [](const ScanEntry& c) { return c.kind == NodeKind::Folder; }));
    const std::uint32_t ordinal = is_container(entry.kind) ? ordinal_counter++ : NO_NODE;
    const auto child_count = static_cast<std::uint32_t>(entry.children.size());
    const auto index = static_cast<std::uint32_t>(nodes.size());

    TreeNode& node = nodes.emplace_back();
    node.kind = entry.kind;
    node.name = std::move(entry.name);
    node.size = entry.size;
    node.files = entry.kind == NodeKind::Lump ? entry.lump_count : entry.kind == NodeKind::File ? 1 : 0;
    node.parent = parent;
    node.first_child = child_count > 0 ? next_child : NO_NODE;
    node.child_count = child_count;
    node.folder_children = folder_children;
    node.folder_ordinal = ordinal;
    node.mtime = entry.mtime;
    node.category = entry.category;

    next_child += child_count;
    if (child_count == 0) return std::nullopt;
    return PendingChildren{std::move(entry.children), index};
}

ScanTree build_tree(ScanEntry root, std::uint64_t capacity_hint) {
    ScanTree tree;
    tree.nodes.reserve(static_cast<std::size_t>(std::max<std::uint64_t>(capacity_hint, 1)));
    std::uint32_t ordinal_counter = 0;
    std::uint32_t next_child = 1;
    std::deque<PendingChildren> queue;
    std::vector<std::uint32_t> order;
    std::size_t next_trim = TRIM_EVERY_NODES;

    if (auto item = push_tree_node(ordinal_counter, tree.nodes, std::move(root), NO_NODE, next_child))
        queue.push_back(std::move(*item));
    while (!queue.empty()) {
        PendingChildren item = std::move(queue.front());
        queue.pop_front();
        // The consumed entries' memory is freed in small blocks the node list cannot reuse;
        // handing their empty pages back to the system now and then keeps the peak near one
        // copy of the tree instead of two.
        if (tree.nodes.size() >= next_trim) {
            malloc_trim(0);
            next_trim += TRIM_EVERY_NODES;
        }
        // The walker sorts each folder as it finishes it, in parallel; only lists that come
        // unsorted (edited trees, synthetic roots) are sorted here, through small indices
        // rather than by moving the entries themselves.
        order.resize(item.children.size());
        std::iota(order.begin(), order.end(), 0u);
        if (!std::is_sorted(item.children.begin(), item.children.end(), entry_order))
            std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                return entry_order(item.children[a], item.children[b]);
            });
        for (const std::uint32_t c : order) {
            if (auto next = push_tree_node(ordinal_counter, tree.nodes, std::move(item.children[c]), item.node, next_child))
                queue.push_back(std::move(*next));
        }
    }

    auto& nodes = tree.nodes;
    if (nodes.capacity() > nodes.size() + nodes.size() / 8) nodes.shrink_to_fit();

    tree.top_table.assign(static_cast<std::size_t>(ordinal_counter) * TOP_FILES, NO_NODE);
    std::vector<std::uint32_t> candidates;
    candidates.reserve(64);
    const auto by_size_desc = [&](std::uint32_t a, std::uint32_t b) { return nodes[a].size > nodes[b].size; };

    for (std::size_t i = nodes.size(); i-- > 0;) {
        TreeNode& node = nodes[i];
        if (!is_container(node.kind)) continue;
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

    tree.unreadable_nodes = static_cast<std::uint64_t>(std::count_if(nodes.begin(), nodes.end(), [](const TreeNode& n) {
        return n.kind == NodeKind::Folder && n.category == UNREADABLE_MARK;
    }));
    return tree;
}

bool entry_order(const ScanEntry& a, const ScanEntry& b) {
    if (a.size != b.size) return a.size > b.size;
    return a.name < b.name;
}

void sort_children(std::vector<ScanEntry>& children) {
    if (!std::is_sorted(children.begin(), children.end(), entry_order))
        std::sort(children.begin(), children.end(), entry_order);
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
