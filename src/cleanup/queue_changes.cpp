/*
 * Changes a scan's cleanup queue, which is held as two parallel lists, node ids and their sizes,
 * plus a running total of those sizes. Each writer keeps the three in step and then stamps a new
 * revision, so a reader can tell a changed queue by comparing one number. Sizes are worked out by
 * size_in_queue when an entry is made and are stored, not recomputed later. Nothing here looks for
 * duplicates or asks the protection rules; callers do that first.
 */
#include "cleanup/queue_changes.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace qf {

// The one door to a queue's insides.
struct CleanupQueueWriter {
    static CleanupQueue& of(ScanRecord& scan) { return scan.cleanup_queue; }
    static std::vector<std::uint32_t>& ids(ScanRecord& scan) { return scan.cleanup_queue.ids_; }
    static std::vector<std::uint64_t>& sizes(ScanRecord& scan) { return scan.cleanup_queue.sizes_; }
    static std::uint64_t& bytes(ScanRecord& scan) { return scan.cleanup_queue.bytes_; }

    // A revision no queue of this process had before.
    static void changed(ScanRecord& scan) {
        // One counter serves every queue, so two queues never share a revision given here. Relaxed
        // order is enough because only uniqueness matters.
        static std::atomic<std::uint64_t> last{0};
        of(scan).revision_ = last.fetch_add(1, std::memory_order_relaxed) + 1;
    }
};

namespace {

using W = CleanupQueueWriter;

// What `node` frees: its size less the sizes of the moved items below it. Walks the subtree
// only once something of this scan went to the Trash.
std::uint64_t size_in_queue(const ScanRecord& scan, std::uint32_t node) {
    if (!scan.tree || node >= scan.tree->nodes.size()) return 0;
    const auto& nodes = scan.tree->nodes;
    if (scan.removed.empty()) return nodes[node].size;
    std::uint64_t moved = 0;
    std::vector<std::uint32_t> stack{node};
    while (!stack.empty()) {
        const std::uint32_t at = stack.back();
        stack.pop_back();
        if (removed_mark(scan, at) != 0) {
            moved += nodes[at].size;
            // Its children are not visited: their sizes are already part of this one, and a moved
            // file inside a moved folder would otherwise be subtracted twice.
            continue;
        }
        const TreeNode& n = nodes[at];
        // Added as size_t so the sum cannot wrap at 32 bits, then cut to the node count.
        const std::size_t end = std::min<std::size_t>(std::size_t{n.first_child} + n.child_count, nodes.size());
        for (std::size_t c = n.first_child; c < end; ++c) stack.push_back(static_cast<std::uint32_t>(c));
    }
    // The cap keeps the unsigned subtraction from wrapping below zero.
    return nodes[node].size - std::min(moved, nodes[node].size);
}

}  // namespace

void queue_append(ScanRecord& scan, std::uint32_t node) { queue_append_all(scan, std::span(&node, 1)); }

void queue_append_all(ScanRecord& scan, std::span<const std::uint32_t> nodes) {
    if (nodes.empty()) return;
    for (const std::uint32_t node : nodes) {
        const std::uint64_t size = size_in_queue(scan, node);
        W::ids(scan).push_back(node);
        W::sizes(scan).push_back(size);
        W::bytes(scan) += size;
    }
    W::changed(scan);
}

void queue_insert_at(ScanRecord& scan, std::size_t position, std::uint32_t node) {
    auto& ids = W::ids(scan);
    auto& sizes = W::sizes(scan);
    const auto at = static_cast<std::ptrdiff_t>(std::min(position, ids.size()));
    const std::uint64_t size = size_in_queue(scan, node);
    ids.insert(ids.begin() + at, node);
    sizes.insert(sizes.begin() + at, size);
    W::bytes(scan) += size;
    W::changed(scan);
}

std::uint32_t queue_erase_at(ScanRecord& scan, std::size_t position) {
    auto& ids = W::ids(scan);
    auto& sizes = W::sizes(scan);
    const std::uint32_t node = ids[position];
    // Takes off the stored size, not a fresh one: if 30 of an entry queued at 100 has since been
    // moved, a fresh 70 would leave 30 in the total for good.
    W::bytes(scan) -= sizes[position];
    ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(position));
    sizes.erase(sizes.begin() + static_cast<std::ptrdiff_t>(position));
    W::changed(scan);
    return node;
}

void queue_erase_if(ScanRecord& scan, const std::function<bool(std::uint32_t)>& drop) {
    auto& ids = W::ids(scan);
    auto& sizes = W::sizes(scan);
    // Compacts both lists in place: entries 5, 7, 9 with 7 dropped become 5, 9 with `kept` at 2.
    // `drop` is called once per entry, in order, and must not change this queue.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (drop(ids[i])) {
            W::bytes(scan) -= sizes[i];
            continue;
        }
        ids[kept] = ids[i];
        sizes[kept] = sizes[i];
        ++kept;
    }
    if (kept == ids.size()) return;
    ids.resize(kept);
    sizes.resize(kept);
    W::changed(scan);
}

void queue_erase_nodes(ScanRecord& scan, std::span<const std::uint32_t> nodes) {
    if (nodes.empty()) return;
    // A sorted copy lets each entry be looked up by binary search and leaves the caller's order
    // alone.
    std::vector<std::uint32_t> sorted(nodes.begin(), nodes.end());
    std::sort(sorted.begin(), sorted.end());
    queue_erase_if(scan, [&](std::uint32_t node) { return std::binary_search(sorted.begin(), sorted.end(), node); });
}

std::vector<std::uint32_t> queue_take_all(ScanRecord& scan) {
    if (scan.cleanup_queue.empty()) return {};
    std::vector<std::uint32_t> out = std::exchange(W::ids(scan), {});
    W::sizes(scan).clear();
    W::bytes(scan) = 0;
    W::changed(scan);
    return out;
}

void queue_assign(ScanRecord& scan, std::vector<std::uint32_t> nodes) {
    auto& sizes = W::sizes(scan);
    sizes.clear();
    sizes.reserve(nodes.size());
    W::bytes(scan) = 0;
    // Sizes are read from `nodes` before the list is moved into the queue below.
    for (const std::uint32_t node : nodes) {
        sizes.push_back(size_in_queue(scan, node));
        W::bytes(scan) += sizes.back();
    }
    W::ids(scan) = std::move(nodes);
    W::changed(scan);
}

}  // namespace qf
