#include "core/walk_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/name_store.h"
#include "entry_builders.h"

namespace qf {
namespace {

using test::file;
using test::lump;

// Names of the lengths either side of each form's limit read back their own bytes, whatever
// byte they hold (a zero byte and 0xFF included).
TEST(WalkRecords, PackedNamesReadBackTheirBytes) {
    NameStore names;
    NameCursor& cursor = name_cursor(names);
    for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{6}, PACKED_INLINE_MAX,
                                     PACKED_INLINE_MAX + 1, std::size_t{15}, std::size_t{16}, std::size_t{255},
                                     std::size_t{4096}, PACKED_NAME_MAX}) {
        std::string text(length, 'a');
        for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>((i * 37 + length) % 256);
        const PackedName packed = pack_name(names, cursor, text);
        EXPECT_EQ(packed_view(packed), text) << length;
    }
}

// Entries made records and back are what they were: sorted runs, a folder's two lumps each
// with its own count and time, an unreadable folder, an empty one and the space node.
TEST(WalkRecords, EntriesThroughRecordsComeBackSorted) {
    ScanEntry unreadable = make_folder_entry("locked", {});
    unreadable.category = UNREADABLE_MARK;
    ScanEntry root = make_folder_entry(
        "/a root path longer than seven bytes",
        {file("small", 1, 10), lump(3, 40, 77), make_folder_entry("sub", {file("x.mkv", 500, 20), lump(9, 6, 5)}),
         std::move(unreadable), make_folder_entry("empty", {}), test::space(std::string(SPACE_NODE_NAME), 1000)});
    NameStore names;
    RecordStore records;
    const WalkRecord top = entry_to_records(records, names, ScanEntry(root));
    const ScanEntry back = records_to_entry(records, top);

    sort_children(root.children);
    for (ScanEntry& child : root.children) sort_children(child.children);
    std::vector<std::pair<const ScanEntry*, const ScanEntry*>> work{{&root, &back}};
    while (!work.empty()) {
        const auto [want, got] = work.back();
        work.pop_back();
        EXPECT_EQ(got->name, want->name);
        EXPECT_EQ(got->kind, want->kind) << want->name;
        EXPECT_EQ(got->size, want->size) << want->name;
        EXPECT_EQ(got->category, want->category) << want->name;
        EXPECT_EQ(got->lump_count, want->lump_count) << want->name;
        if (!is_container(want->kind)) {
            EXPECT_EQ(got->mtime, want->mtime) << want->name;
        }
        ASSERT_EQ(got->children.size(), want->children.size()) << want->name;
        for (std::size_t i = 0; i < want->children.size(); ++i) work.emplace_back(&want->children[i], &got->children[i]);
    }
}

}  // namespace
}  // namespace qf
