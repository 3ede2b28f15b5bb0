// The walk behind the details of a folder: its ten largest files and its file count under the
// filter, and the details texts made from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/entry_builders.h"
#include "core/filtered_sizes.h"
#include "panels/details_view.h"
#include "panels/largest_files.h"
#include "settings/current_language_guard.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

using test::file;
using test::lump;
using test::space;

// Keeps the order of the ids, so the tests can compare ranking as well as membership.
std::vector<std::string> names_of(const ScanTree& tree, const std::vector<std::uint32_t>& ids) {
    std::vector<std::string> out;
    for (const std::uint32_t id : ids) out.emplace_back(tree.nodes[id].name.view());
    return out;
}

TEST(LargestFiles, TenLargestOfAThousandWithLumpsCountedAndSpaceLeftOut) {
    std::vector<ScanEntry> deep;
    // Sizes run from 10,000 for f0 to 10,999 for f999, all different, so the expected ranking is
    // simply the highest numbers first.
    for (int i = 0; i < 1000; ++i) deep.push_back(file("f" + std::to_string(i), 10'000 + i));
    deep.push_back(lump(57, 500));
    std::vector<ScanEntry> top;
    top.push_back(make_folder_entry("sub", std::move(deep)));
    // By size this entry would head the list. It must be neither listed nor counted.
    top.push_back(space("System & hidden space", 1'000'000'000));
    top.push_back(file("equal-a", 10'995));  // the size of f995: the lower index goes first
    const ScanTree tree = build_tree(make_folder_entry("/root", std::move(top)), 0);
    const std::vector<std::uint64_t> sizes = compute_filtered_sizes(tree.nodes, Filter{}, {}, true);
    const LargestFiles got = collect_largest_files(tree.nodes, sizes, 0);
    // The lump adds its 57 files to the count although it is a single node, and equal-a adds the
    // last one.
    EXPECT_EQ(got.file_count, 1000U + 57U + 1U);
    EXPECT_EQ(names_of(tree, got.top_files), (std::vector<std::string>{"f999", "f998", "f997", "f996", "equal-a",
                                                                        "f995", "f994", "f993", "f992", "f991"}));
}

TEST(LargestFiles, AFolderWhoseFilesTheFilterHidesIsNeitherEnteredNorCounted) {
    std::vector<ScanEntry> texts;
    texts.push_back(file("a.txt", 100));
    std::vector<ScanEntry> top;
    top.push_back(make_folder_entry("texts", std::move(texts)));
    top.push_back(file("clip.mp4", 5000));
    top.push_back(lump(12, 300));
    const ScanTree tree = build_tree(make_folder_entry("/root", std::move(top)), 0);
    Filter videos;
    videos.categories.insert(Category::Video);
    // The filter acts only through these sizes: a node it hides gets 0. The collecting walk is
    // given no filter, so sizes made under another one would give a wrong list.
    const std::vector<std::uint64_t> sizes = compute_filtered_sizes(tree.nodes, videos, {}, true);
    const LargestFiles got = collect_largest_files(tree.nodes, sizes, 0);
    EXPECT_EQ(names_of(tree, got.top_files), (std::vector<std::string>{"clip.mp4"}));
    EXPECT_EQ(got.file_count, 1U);  // the lump counts 0 under a category filter
    EXPECT_EQ(shown_folder_count(tree.nodes, sizes, 0), 0U);
    // The same tree without a filter shows the folder again, so the 0 above comes from the sizes
    // and not from the tree.
    const std::vector<std::uint64_t> all = compute_filtered_sizes(tree.nodes, Filter{}, {}, true);
    EXPECT_EQ(shown_folder_count(tree.nodes, all, 0), 1U);
}

TEST(DetailsTexts, SizeSplitsAtItsFirstSpaceAndTheRootShowsNoShare) {
    const test::CurrentLanguageGuard english(Language::En);
    EXPECT_EQ(split_size_text("512 B"), (std::pair<std::string, std::string>{"512", "B"}));
    EXPECT_EQ(split_size_text("1.50 GB"), (std::pair<std::string, std::string>{"1.50", "GB"}));
    // Text without a space is all number, and the unit stays empty.
    EXPECT_EQ(split_size_text("0"), (std::pair<std::string, std::string>{"0", ""}));
    // Node 0 is the root, whose share would be a pointless 100 %, so the line starts with the
    // counts.
    EXPECT_EQ(details_counts_line(0, 100, 100, 40, 3), "40 files \xC2\xB7 3 folders");
    // 123 of 1000 bytes is 12.3 %. A count of one takes the singular.
    EXPECT_EQ(details_counts_line(7, 123, 1000, 1, 1), "12.3% of scan  \xC2\xB7  1 file \xC2\xB7 1 folder");
}

TEST(DetailsTexts, ContentsLeaveRoomForTheLargestFilesButKeepMostOfThePanel) {
    // Of the 820, 800 remain. The larger of 800 - 310 = 490 and 58 % of 800 = 464 is used, less
    // 40, which gives 450.
    EXPECT_FLOAT_EQ(contents_height_bound(820, 10), 800 - 310 - 40);
    // 280 - 310 is negative, so the 58 % share decides: 162.4 - 40 = 122.4.
    EXPECT_FLOAT_EQ(contents_height_bound(300, 10), 0.58f * 280 - 40);
    // Very small panels are reckoned as 134 high, which keeps the bound positive: 77.72 - 40 =
    // 37.72.
    EXPECT_FLOAT_EQ(contents_height_bound(50, 0), 0.58f * 134 - 40);
}

}  // namespace
}  // namespace qf
