/*
 * Takes a finished flat tree apart into nested entries and edits those entries. Nodes leave the
 * flat list either by copy, with chosen nodes left out, or by move out of slots that can each be
 * taken once. An edit first walks its path and records a pointer to each folder on the way, then
 * changes the children of the last folder, then sums sizes again along the recorded folders. A
 * newly added entry goes to the end of its folder's children, so their size order is not kept
 * here.
 */
#include "core/tree_edit.h"

#include <algorithm>

#include "core/tree_query.h"
#include "platform/thread.h"

namespace qf {
namespace {

// The pointer leads into `folder.children`, so it holds only until that vector is changed. A file
// or lump of the same name is no match.
ScanEntry* child_folder(ScanEntry& folder, const std::string& name) {
    auto it = std::find_if(folder.children.begin(), folder.children.end(),
                           [&](const ScanEntry& c) { return c.kind == NodeKind::Folder && c.name == name; });
    return it == folder.children.end() ? nullptr : &*it;
}

// `folder` and the folders named by every part of `path` but the last, in that order; false
// when one of them is missing.
bool folders_on_way(ScanEntry& folder, std::span<const std::string> path, std::vector<ScanEntry*>& way) {
    way.push_back(&folder);
    // Written as `i + 1 < size` so that an empty path does not wrap around. For the path a, b, c
    // the way becomes `folder`, a, b.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        ScanEntry* next = child_folder(*way.back(), path[i]);
        if (!next) return false;
        way.push_back(next);
    }
    return true;
}

// Sums the sizes again from the deepest folder of `way` up to its first.
void sum_again(const std::vector<ScanEntry*>& way) {
    // Deepest first, because each folder's sum reads the sizes its child folders already hold.
    for (auto it = way.rbegin(); it != way.rend(); ++it) (*it)->size = children_size(**it);
}

}  // namespace

ScanEntry node_to_entry(const std::vector<TreeNode>& nodes, std::span<const std::uint8_t> removed,
                        std::uint32_t index) {
    // Top down with a work list; every children list is reserved to its final length first,
    // so the entries it holds stay where the work list points. Sizes are summed bottom up after.
    ScanEntry result;
    struct Step {
        std::uint32_t index;
        ScanEntry* entry;
    };
    std::vector<Step> work{{index, &result}};
    std::vector<ScanEntry*> summed;
    while (!work.empty()) {
        const Step step = work.back();
        work.pop_back();
        const TreeNode& node = node_at(nodes, step.index);
        ScanEntry& entry = *step.entry;
        // An index past the end of `removed` is kept, so an empty span copies the whole subtree.
        const auto kept = [&](std::uint32_t ci) { return ci >= removed.size() || removed[ci] == 0; };
        std::size_t count = 0;
        // Counts the kept children first: growing the list later would move entries that `work`
        // and `summed` point to.
        for (std::uint32_t c = 0; c < node.child_count; ++c) count += kept(node.first_child + c) ? 1 : 0;
        entry.children.reserve(count);
        for (std::uint32_t c = 0; c < node.child_count; ++c) {
            const std::uint32_t ci = node.first_child + c;
            if (!kept(ci)) continue;
            work.push_back({ci, &entry.children.emplace_back()});
        }
        entry.kind = node.kind;
        entry.lump_count = lump_count(node);
        entry.size = node.size;
        entry.mtime = node.mtime;
        entry.category = node.category;
        entry.name = node.name;
        // Tests the node's own child count, not the kept one: a folder that lost all its children
        // sums to 0, while one that never had any keeps its stored size.
        if (is_container(node.kind) && node.child_count > 0) summed.push_back(&entry);
    }
    // Every entry comes after its parent in `summed`, so backwards is children first.
    for (auto it = summed.rbegin(); it != summed.rend(); ++it) (*it)->size = children_size(**it);
    return result;
}

NodeSlots node_slots(std::vector<TreeNode> nodes) {
    NodeSlots slots;
    // The count has to be read before `nodes` is moved away on the next line.
    slots.taken.assign(nodes.size(), false);
    slots.nodes = std::move(nodes);
    return slots;
}

ScanEntry take_node_entry(NodeSlots& slots, std::uint32_t index) {
    ScanEntry result;
    struct Step {
        std::uint32_t index;
        ScanEntry* entry;
    };
    std::vector<Step> work{{index, &result}};
    while (!work.empty()) {
        const Step step = work.back();
        work.pop_back();
        if (step.index >= slots.nodes.size()) die("node index out of range");
        // A second visit would mean a shared child or a cycle, and the name would already have
        // been moved out.
        if (slots.taken[step.index]) die("node visited once");
        slots.taken[step.index] = true;
        TreeNode& node = slots.nodes[step.index];
        ScanEntry& entry = *step.entry;
        // Room for all children up front keeps the entry pointers in `work` valid.
        entry.children.reserve(node.child_count);
        for (std::uint32_t c = 0; c < node.child_count; ++c)
            work.push_back({node.first_child + c, &entry.children.emplace_back()});
        entry.kind = node.kind;
        entry.lump_count = lump_count(node);
        // Leaves the node's name moved-from, so a taken slot's name must not be read again.
        entry.name = std::move(node.name);
        entry.size = node.size;
        entry.mtime = node.mtime;
        entry.category = node.category;
    }
    return result;
}

bool take_from_lump(ScanEntry& folder, std::span<const std::string> path, ScanEntry file) {
    if (path.empty()) return false;
    std::vector<ScanEntry*> way;
    if (!folders_on_way(folder, path, way)) return false;
    ScanEntry& last = *way.back();
    auto& children = last.children;
    if (children.empty()) return false;
    const std::string& name = path.back();
    // This and the lump search come before the first change, which is why a false return leaves
    // the entries as they were.
    if (std::any_of(children.begin(), children.end(),
                    [&](const ScanEntry& c) { return c.kind == NodeKind::File && c.name == name; }))
        return false;
    auto lump =
        std::find_if(children.begin(), children.end(), [](const ScanEntry& c) { return c.kind == NodeKind::Lump; });
    if (lump == children.end()) return false;
    // A lump of 3 files and 900 bytes that gives up a file of 200 becomes 2 files and 700 bytes.
    if (lump->lump_count > 1) {
        lump->lump_count -= 1;
        // The smaller value is subtracted so the unsigned size stops at 0 when the file is larger
        // than what the lump has left.
        lump->size -= std::min(lump->size, file.size);
    } else {
        // The lump's last file is leaving, so the entry goes too, along with any size still
        // recorded in it.
        children.erase(lump);
    }
    // May move the children of `last`, but `way` points only to `last` and the folders above it,
    // so the sums below still reach the right entries.
    children.push_back(std::move(file));
    sum_again(way);
    return true;
}

bool graft_entry(ScanEntry& folder, std::span<const std::string> path, ScanEntry entry, bool append_missing) {
    if (path.empty()) return false;
    std::vector<ScanEntry*> way;
    if (!folders_on_way(folder, path, way)) return false;
    ScanEntry& last = *way.back();
    const std::string& name = path.back();
    // A folder may replace a file and the other way round; lumps and other synthetic entries never
    // match. The new entry keeps the name it brings, which is not set from `path`.
    auto found = std::find_if(last.children.begin(), last.children.end(), [&](const ScanEntry& c) {
        return (c.kind == NodeKind::Folder || c.kind == NodeKind::File) && c.name == name;
    });
    if (found != last.children.end()) {
        *found = std::move(entry);
    } else if (append_missing) {
        last.children.push_back(std::move(entry));
    } else {
        return false;
    }
    sum_again(way);
    return true;
}

}  // namespace qf
