// Small real trees for the chart tests, built by the tree builder from entries.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/entry_builders.h"
#include "core/filter.h"
#include "core/filtered_sizes.h"
#include "core/scan_record.h"
#include "core/tree.h"
#include "core/tree_query.h"

namespace qf::test {

// Takes the entry by value and moves it into the tree builder. The target root is "/fixture"
// whatever the entry is called, and the id can be set so that two records with equal trees still
// count as different scans.
inline ScanRecord record_of(ScanEntry root, std::uint64_t scan_id = 1) {
    ScanRecord rec;
    rec.target.root = "/fixture";
    rec.tree = std::make_shared<ScanTree>(build_tree(std::move(root), 16));
    rec.scan_id = scan_id;
    return rec;
}

// The index of the node reached from the root through child names.
inline std::uint32_t node_named(const ScanTree& tree, std::initializer_list<std::string_view> names) {
    // Node 0 is the root, so an empty list of names returns 0.
    std::uint32_t at = 0;
    for (std::string_view name : names) {
        const TreeNode& n = tree.nodes[at];
        std::uint32_t found = NO_NODE;
        // Children lie side by side from first_child. The loop runs on after a match, so among
        // siblings with the same name the last one wins.
        for (std::uint32_t i = 0; i < n.child_count; ++i)
            if (std::string_view(tree.nodes[n.first_child + i].name) == name) found = n.first_child + i;
        // Throwing here keeps NO_NODE from being used as an index in the next round.
        if (found == NO_NODE) throw std::runtime_error("no node " + std::string(name));
        at = found;
    }
    return at;
}

inline std::vector<std::uint64_t> plain_sizes(const ScanTree& tree) {
    return compute_filtered_sizes(tree.nodes, Filter{}, {}, true);
}

// A random tree of folders, files and lumps, some of them empty, `levels` deep.
inline ScanEntry random_tree(std::mt19937& rng, int levels) {
    std::uniform_int_distribution<int> children(0, 7), kind(0, 9);
    std::uniform_int_distribution<std::uint64_t> size(0, 5000);
    struct Item {
        ScanEntry* entry;
        int level;
    };
    ScanEntry root;
    root.kind = NodeKind::Folder;
    root.name = "/random";
    std::vector<Item> work{{&root, 0}};
    // Children are created first and sized afterwards, bottom-up.
    std::vector<ScanEntry*> folders;
    while (!work.empty()) {
        const Item it = work.back();
        work.pop_back();
        folders.push_back(it.entry);
        // Folders at the deepest level get no children and end up with size 0.
        const int n = it.level >= levels ? 0 : children(rng);
        for (int i = 0; i < n; ++i) {
            const int k = kind(rng);
            const std::string name = "n" + std::to_string(i);
            // Of the values 0 to 9, 0 to 3 make a folder, 4 to 8 a file (8 an empty one) and 9 a
            // lump.
            if (k < 4) {
                ScanEntry f;
                f.kind = NodeKind::Folder;
                f.name = name;
                it.entry->children.push_back(std::move(f));
            } else if (k < 9) {
                it.entry->children.push_back(file(name + ".txt", k == 8 ? 0 : size(rng)));
            } else {
                it.entry->children.push_back(lump(3, size(rng)));
            }
        }
        // Addresses are taken once the child list is complete, because a later push_back could
        // move the entries and leave the work list dangling.
        for (ScanEntry& c : it.entry->children)
            if (c.kind == NodeKind::Folder) work.push_back({&c, it.level + 1});
    }
    // A folder is recorded before its descendants, so the reverse order sizes the descendants
    // first. Sorting moves entries about, which is harmless to the recorded pointers because those
    // to the moved children have been used by then.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        (*it)->size = children_size(**it);
        sort_children((*it)->children);
    }
    return root;
}

}  // namespace qf::test
