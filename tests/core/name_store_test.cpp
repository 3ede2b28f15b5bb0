#include "core/name_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/root_scan.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

// A name of `length` bytes that differs from its neighbours in every byte position.
std::string name_of(std::size_t length, std::size_t salt) {
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('!' + (i * 7 + salt) % 90);
    return text;
}

// Names of every length a file name can have (0 to 255 bytes), kept by several threads at
// once, over and over: many pieces and a second region are filled, each name across whatever
// boundary it meets, and every name still reads back its own bytes.
TEST(NameStore, KeepsEveryLengthAcrossPiecesAndRegionsFromSeveralThreads) {
    constexpr int THREADS = 4, ROUNDS = 80;
    NameStore store;
    std::vector<std::vector<NodeName>> kept(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < ROUNDS; ++round)
                for (std::size_t length = 0; length <= 255; ++length)
                    kept[t].push_back(keep_name(store, name_of(length, t * 1000 + round)));
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_GT(store.regions.size(), 1u);
    for (int t = 0; t < THREADS; ++t) {
        std::size_t at = 0;
        for (int round = 0; round < ROUNDS; ++round)
            for (std::size_t length = 0; length <= 255; ++length) {
                const NodeName& name = kept[t][at++];
                ASSERT_EQ(name.view(), name_of(length, t * 1000 + round)) << length;
                EXPECT_EQ(name.is_borrowed(), length > NodeName::INLINE_MAX);
            }
    }
}

// A name longer than a piece or a whole region (only a root path can be) gets room of its own.
TEST(NameStore, NameLongerThanAPieceOrARegion) {
    NameStore store;
    const NodeName before = keep_name(store, name_of(100, 1));
    const NodeName piece = keep_name(store, name_of(NAME_PIECE + 1, 2));
    const NodeName region = keep_name(store, name_of(NAME_REGION + 5, 3));
    const NodeName after = keep_name(store, name_of(40, 4));
    EXPECT_EQ(before.view(), name_of(100, 1));
    EXPECT_EQ(piece.view(), name_of(NAME_PIECE + 1, 2));
    EXPECT_EQ(region.view(), name_of(NAME_REGION + 5, 3));
    EXPECT_EQ(after.view(), name_of(40, 4));
}

// A copy owns its bytes and outlives the store; a move carries the borrowed bytes along.
TEST(NameStore, CopiesOwnTheirBytesMovesBorrow) {
    std::optional<NodeName> copy;
    {
        NameStore store;
        NodeName kept = keep_name(store, name_of(60, 9));
        NodeName moved = std::move(kept);
        EXPECT_TRUE(moved.is_borrowed());
        EXPECT_EQ(moved.view(), name_of(60, 9));
        copy = moved;
        EXPECT_FALSE(copy->is_borrowed());
    }
    EXPECT_EQ(copy->view(), name_of(60, 9));
}

// Short copies read back their bytes while kept, from several pieces; once given back, the
// next short copy starts a fresh region instead of writing through a cursor into the old one,
// and the lasting names are untouched.
TEST(NameStore, ShortCopiesAreGivenBackAndKeepingStartsAfresh) {
    NameStore store;
    NameCursor& cursor = name_cursor(store);
    const NodeName lasting = keep_name(store, cursor, name_of(40, 1));
    std::vector<std::pair<const char*, std::string>> copies;
    for (std::size_t i = 0; i < 3 * NAME_PIECE / 10; ++i) {
        std::string text = name_of(8 + i % 8, i);
        copies.emplace_back(keep_short_bytes(store, cursor, text), std::move(text));
    }
    for (const auto& [at, text] : copies) ASSERT_EQ(std::string_view(at, text.size()), text);
    EXPECT_EQ(store.short_regions.size(), 1u);
    release_short_names(store);
    EXPECT_TRUE(store.short_regions.empty());
    EXPECT_EQ(cursor.short_at, nullptr);
    const char* again = keep_short_bytes(store, cursor, "fresh bytes");
    EXPECT_EQ(std::string_view(again, 11), "fresh bytes");
    EXPECT_EQ(store.short_regions.size(), 1u);
    EXPECT_EQ(lasting.view(), name_of(40, 1));
}

// Scanned files with names of 1 to 255 bytes (in two folders, below the per-folder cap): the
// tree holds the store its names are in, and every name reads back exactly once the walk's
// own entries are gone. The copies of the names short enough for a node to hold itself are
// given back once the tree is built: none is borrowed, and no region of them is left.
TEST(NameStore, ScannedTreeKeepsNamesOfEveryLength) {
    test::TempDir dir;
    std::vector<std::string> expected;
    for (std::size_t length = 1; length <= 255; ++length) {
        std::string name = name_of(length, 5);
        for (char& c : name)
            if (c == '/') c = '_';
        dir.write_file((length % 2 ? "odd/" : "even/") + name, std::string(length % 3, 'x'));
        expected.push_back(name);
    }
    ScanTarget target;
    target.root = dir.path;
    ScanProgress progress;
    std::optional<ScanTree> tree = scan_target(target, progress);
    ASSERT_TRUE(tree->name_store);
    const ScanTree moved = std::move(*tree);
    tree.reset();
    EXPECT_TRUE(moved.name_store->short_regions.empty());
    std::vector<std::string> names;
    for (const TreeNode& node : moved.nodes) {
        if (node.kind == NodeKind::File) names.push_back(node.name.str());
        EXPECT_EQ(node.name.is_borrowed(), node.name.view().size() > NodeName::INLINE_MAX) << node.name.str();
    }
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace qf
