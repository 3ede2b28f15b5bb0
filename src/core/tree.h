// The tree of one scan: the flat `ScanTree`, built once from the walk's records (see
// core/walk_records.h) or from nested `ScanEntry` values (an edited tree): every node in one
// array in breadth-first order, each node's children one contiguous run sorted by size, sums
// and newest times aggregated bottom-up, and every folder's ten largest files in a table.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/name_scripts.h"
#include "core/node_name.h"

namespace qf {

struct NameStore;    // core/name_store.h
struct RecordStore;  // core/walk_records.h
struct WalkRecord;   // core/walk_records.h

enum class NodeKind : std::uint8_t {
    Locations = 0,  // synthetic root holding several scanned locations; named "<n> locations"
    Folder = 1,     // a folder; the root of a one-location scan is named by its full path
    File = 2,
    Lump = 3,       // the one "smaller files" entry of a folder, standing for `lump_count` files
    Space = 4,      // the synthetic "System & hidden space" of a whole-volume scan
};

inline constexpr std::uint32_t NO_NODE = 4'294'967'295u;
inline constexpr std::uint8_t UNREADABLE_MARK = 255;
inline constexpr std::size_t TOP_FILES = 10;
// The fixed name of the Space node a whole-disk scan adds.
inline constexpr std::string_view SPACE_NODE_NAME = "System & hidden space";

// The name of a Locations root holding `count` locations: "<count> locations".
std::string locations_name(std::uint64_t count);

// True for a name that reads as one locations_name gives: anything ending in " locations".
bool is_locations_name(std::string_view name);

// One item of a tree taken apart to be edited (a rescan, a duplicate search); owns its
// children. Names are the file system's exact bytes.
struct ScanEntry {
    ScanEntry() = default;
    ScanEntry(ScanEntry&&) noexcept = default;
    ScanEntry& operator=(ScanEntry&&) noexcept = default;
    // Copying and freeing go through nested children with a work list: a chain of any depth
    // takes no call per level.
    ScanEntry(const ScanEntry& other);
    ScanEntry& operator=(const ScanEntry& other);
    ~ScanEntry() {
        if (!children.empty()) free_children();
    }

    std::vector<ScanEntry> children;
    NodeName name;
    std::uint64_t size = 0;        // bytes on disk; a folder's is the sum of its children
    std::uint64_t lump_count = 0;  // Lump only: the files it stands for
    std::uint32_t mtime = 0;       // Unix seconds
    NodeKind kind = NodeKind::File;
    std::uint8_t category = 0;  // files: Category; folders: 0 or UNREADABLE_MARK

private:
    void free_children() noexcept;
};

// 64 bytes. A lump's count of files is its `files` (see lump_count below), so it is not
// stored twice.
struct TreeNode {
    NodeName name;
    std::uint64_t size = 0;
    std::uint64_t files = 0;  // files in the subtree (a lump counts the files it stands for)
    std::uint32_t parent = NO_NODE;
    std::uint32_t first_child = NO_NODE;
    std::uint32_t child_count = 0;
    std::uint32_t folder_children = 0;  // children of kind Folder
    std::uint32_t folder_ordinal = NO_NODE;  // row in top_table for Locations/Folder nodes
    std::uint32_t mtime = 0;
    NodeKind kind = NodeKind::File;
    std::uint8_t category = 0;
};

static_assert(sizeof(ScanEntry) == 64);
static_assert(sizeof(TreeNode) == 64);

// The number of files a Lump node stands for; 0 for every other kind.
inline std::uint64_t lump_count(const TreeNode& node) { return node.kind == NodeKind::Lump ? node.files : 0; }

// What a scan saw of its root when it started. Cleanup reaches every item from this folder
// and refuses to when another folder stands at the root's path now.
struct ScanRootFacts {
    bool known = false;  // the root opened as a folder (a link there followed once)
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // Mount points below the root that the walk never entered, relative to the root.
    std::vector<std::string> skipped_mounts;
};

struct ScanTree {
    std::vector<TreeNode> nodes;           // breadth-first; the root is index 0
    std::vector<std::uint32_t> top_table;  // TOP_FILES slots per folder_ordinal row
    std::uint64_t unreadable = 0;          // failed folder reads during the scan (filled by the scan)
    double secs = 0.0;                     // scan duration (filled by the scan)
    std::uint64_t unreadable_nodes = 0;    // Folder nodes marked UNREADABLE_MARK
    bool disconnected = false;             // the disk stopped answering (filled by the scan)
    ScanRootFacts root_facts;              // filled by the scan; a rebuilt tree keeps its scan's
    // What the names need of the font atlas, collected by the worker that built the tree
    // (scan, folder rescan, duplicate search) so the user-interface thread never walks them.
    NameScripts names;
    // The block store many of the nodes' names point into (a scan's; none for trees built
    // from entries that own their names). It lives as long as the tree.
    std::shared_ptr<NameStore> name_store;
};

// Builds the flat tree from a walk's `root` record and the runs below it in `records`, whose
// blocks are given back on the way (its table stays). The names stay in the store the walk
// kept them in, which the caller hands to the tree. `capacity_hint` only sizes the node list
// (0 counts as 1).
ScanTree build_tree(RecordStore& records, const WalkRecord& root, std::uint64_t capacity_hint);

// The same from nested entries (`root` is consumed): they become records first, their names
// kept in a store of the tree's own.
ScanTree build_tree(ScanEntry root, std::uint64_t capacity_hint);

// The order of every child run: size descending, equal sizes by name bytes ascending.
bool entry_order(const ScanEntry& a, const ScanEntry& b);

// Puts a folder's children in that order (the tree build then finds them sorted).
void sort_children(std::span<ScanEntry> children);

// Locations and Folder nodes hold children and a row of the top-files table.
inline bool is_container(NodeKind kind) { return kind == NodeKind::Locations || kind == NodeKind::Folder; }

// The sum of the sizes of an entry's children.
std::uint64_t children_size(const ScanEntry& entry);

// Folder entry with the given children; its size is the sum of theirs.
ScanEntry make_folder_entry(NodeName name, std::vector<ScanEntry> children, std::uint8_t category = 0);

// The top-table row of a Locations/Folder node (TOP_FILES slots), or an empty span-like
// pair for other nodes.
struct TopRow {
    const std::uint32_t* slots = nullptr;
    std::size_t count = 0;
};
TopRow top_files_of(const ScanTree& tree, std::uint32_t node);

}  // namespace qf
