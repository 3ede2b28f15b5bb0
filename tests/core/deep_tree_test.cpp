// Trees as deep as a file system allows: every step that goes level by level (tree build,
// edits, rescans, freeing nested entries) works from a list, never from the call stack.
#include <pthread.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tree.h"
#include "core/tree_edit.h"
#include "core/tree_query.h"

namespace qf {
namespace {

constexpr int LEVELS = 100'000;

// A chain of LEVELS folders named "d" with one 4,096-byte file at the bottom, built bottom up.
ScanEntry deep_chain() {
    ScanEntry bottom;
    bottom.kind = NodeKind::File;
    bottom.name = "bottom.bin";
    bottom.size = 4096;
    std::vector<ScanEntry> children;
    children.push_back(std::move(bottom));
    for (int level = 0; level < LEVELS; ++level) {
        ScanEntry folder = make_folder_entry("d", std::move(children));
        children.clear();
        children.push_back(std::move(folder));
    }
    ScanEntry root = make_folder_entry("/chain", std::move(children));
    return root;
}

// Runs `body` on a thread with a 256 KB stack, where one call per level could not fit.
void on_small_stack(void (*body)()) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, [](void* f) -> void* { reinterpret_cast<void (*)()>(f)(); return nullptr; },
                             reinterpret_cast<void*>(body)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST(DeepTree, BuildEditsAndFreeingWorkOnAHundredThousandLevelChain) {
    on_small_stack([] {
        ScanTree tree = build_tree(deep_chain(), LEVELS + 2);
        ASSERT_EQ(tree.nodes.size(), static_cast<std::size_t>(LEVELS + 2));
        EXPECT_EQ(tree.nodes[0].size, 4096u);
        EXPECT_EQ(tree.nodes[0].files, 1u);
        EXPECT_EQ(ancestors(tree.nodes, LEVELS + 1).size(), static_cast<std::size_t>(LEVELS + 2));

        // Copy out, leaving the bottom file out: every folder's size is summed again.
        std::vector<std::uint8_t> removed(tree.nodes.size(), 0);
        removed[LEVELS + 1] = 1;
        ScanEntry copy = node_to_entry(tree.nodes, removed, 0);
        EXPECT_EQ(copy.size, 0u);

        // Put a rescanned file back at the bottom through a path of LEVELS + 1 names.
        std::vector<std::string> path(LEVELS, "d");
        path.push_back("bottom.bin");
        ScanEntry file;
        file.kind = NodeKind::File;
        file.name = "bottom.bin";
        file.size = 8192;
        EXPECT_TRUE(graft_entry(copy, path, std::move(file), true));
        EXPECT_EQ(copy.size, 8192u);
        const ScanTree rebuilt = build_tree(std::move(copy), LEVELS + 2);
        EXPECT_EQ(rebuilt.nodes[0].size, 8192u);

        // Move the whole tree out as entries and let them go.
        NodeSlots slots = node_slots(std::move(tree.nodes));
        ScanEntry taken = take_node_entry(slots, 0);
        EXPECT_EQ(taken.size, 4096u);
        ScanEntry copied = taken;  // freed separately from `taken`
        (void)copied;
    });
}

}  // namespace
}  // namespace qf
