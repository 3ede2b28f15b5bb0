#include "core/tree_edit.h"

#include <algorithm>

#include "core/tree_query.h"
#include "platform/thread.h"

namespace qf {
namespace {

ScanEntry* child_folder(ScanEntry& folder, const std::string& name) {
    auto it = std::find_if(folder.children.begin(), folder.children.end(),
                           [&](const ScanEntry& c) { return c.kind == NodeKind::Folder && c.name == name; });
    return it == folder.children.end() ? nullptr : &*it;
}

}  // namespace

ScanEntry node_to_entry(const std::vector<TreeNode>& nodes, std::span<const std::uint8_t> removed,
                        std::uint32_t index) {
    const TreeNode& node = node_at(nodes, index);
    ScanEntry entry;
    entry.children.reserve(node.child_count);
    for (std::uint32_t c = 0; c < node.child_count; ++c) {
        const std::uint32_t ci = node.first_child + c;
        if (ci < removed.size() && removed[ci] != 0) continue;
        entry.children.push_back(node_to_entry(nodes, removed, ci));
    }
    entry.kind = node.kind;
    entry.lump_count = lump_count(node);
    entry.size = is_container(node.kind) && node.child_count > 0 ? children_size(entry) : node.size;
    entry.mtime = node.mtime;
    entry.category = node.category;
    entry.name = node.name;
    return entry;
}

NodeSlots node_slots(std::vector<TreeNode> nodes) {
    NodeSlots slots;
    slots.taken.assign(nodes.size(), false);
    slots.nodes = std::move(nodes);
    return slots;
}

ScanEntry take_node_entry(NodeSlots& slots, std::uint32_t index) {
    if (index >= slots.nodes.size()) die("node index out of range");
    if (slots.taken[index]) die("node visited once");
    slots.taken[index] = true;
    TreeNode& node = slots.nodes[index];
    ScanEntry entry;
    entry.children.reserve(node.child_count);
    for (std::uint32_t c = 0; c < node.child_count; ++c)
        entry.children.push_back(take_node_entry(slots, node.first_child + c));
    entry.kind = node.kind;
    entry.lump_count = lump_count(node);
    entry.name = std::move(node.name);
    entry.size = node.size;
    entry.mtime = node.mtime;
    entry.category = node.category;
    return entry;
}

bool take_from_lump(ScanEntry& folder, std::span<const std::string> path, ScanEntry file) {
    if (path.empty()) return false;
    if (path.size() > 1) {
        ScanEntry* next = child_folder(folder, path.front());
        if (!next || !take_from_lump(*next, path.subspan(1), std::move(file))) return false;
    } else {
        auto& children = folder.children;
        if (children.empty()) return false;
        const std::string& name = path.front();
        if (std::any_of(children.begin(), children.end(),
                        [&](const ScanEntry& c) { return c.kind == NodeKind::File && c.name == name; }))
            return false;
        auto lump = std::find_if(children.begin(), children.end(),
                                 [](const ScanEntry& c) { return c.kind == NodeKind::Lump; });
        if (lump == children.end()) return false;
        if (lump->lump_count > 1) {
            lump->lump_count -= 1;
            lump->size -= std::min(lump->size, file.size);
        } else {
            children.erase(lump);
        }
        children.push_back(std::move(file));
    }
    folder.size = children_size(folder);
    return true;
}

bool graft_entry(ScanEntry& folder, std::span<const std::string> path, ScanEntry entry, bool append_missing) {
    if (path.empty()) return false;
    if (path.size() > 1) {
        ScanEntry* next = child_folder(folder, path.front());
        if (!next || !graft_entry(*next, path.subspan(1), std::move(entry), append_missing)) return false;
    } else {
        const std::string& name = path.front();
        auto found = std::find_if(folder.children.begin(), folder.children.end(), [&](const ScanEntry& c) {
            return (c.kind == NodeKind::Folder || c.kind == NodeKind::File) && c.name == name;
        });
        if (found != folder.children.end()) {
            *found = std::move(entry);
        } else if (append_missing) {
            folder.children.push_back(std::move(entry));
        } else {
            return false;
        }
    }
    folder.size = children_size(folder);
    return true;
}

}  // namespace qf
