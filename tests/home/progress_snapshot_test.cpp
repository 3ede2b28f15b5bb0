/*
 * Checks the figures the progress screen draws from a ScanProgress: the largest live folders, the
 * overall bar and the state of each target row. The tests fill the progress object by hand, with
 * no scan running, so the numbers are exact. For the rows, a snapshot is taken first and then read
 * row by row in target order, with a running sum of finished bytes passed from one call to the
 * next.
 */
#include "home/progress_snapshot.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

// The size is stored through the folder's own counter, before the folder is moved into the list.
void add_live(ScanProgress& progress, const std::string& name, std::uint64_t bytes) {
    LiveFolder folder;
    folder.name = name;
    folder.bytes->store(bytes);
    progress.live_folders.push_back(std::move(folder));
}

TEST(TopLiveFolders, KeepsTheSevenLargestByNameOnTiesAndSumsTheRest) {
    ScanProgress progress;
    add_live(progress, "empty", 0);
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::uint64_t>>{
             {"apps", 50}, {"Apps", 50}, {"Data2", 40}, {"Data", 40}, {"x1", 30}, {"x2", 20}, {"x3", 10}, {"x4", 5}, {"x5", 1}}) {
        add_live(progress, name, bytes);
    }
    const LiveRows rows = top_live_folders(progress, LIVE_FOLDERS_SHOWN);
    ASSERT_EQ(rows.top.size(), 7u);
    // Ties are settled by byte order, where capitals come before small letters and a shorter name
    // before its longer form: "Apps" before "apps", "Data" before "Data2".
    const std::vector<std::string> names{"Apps", "apps", "Data", "Data2", "x1", "x2", "x3"};
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(rows.top[i].first, names[i]) << i;
    EXPECT_EQ(rows.rest_bytes, 6u) << "the two smallest make the Other item";
    // The seven shown add up to 240 and the rest to 5 + 1 = 6. The empty folder is left over too,
    // but adds nothing.
    EXPECT_EQ(rows.all_bytes, 246u);
}

TEST(TopLiveFolders, ManyFoldersGiveOnlyTheLargestNamesCopied) {
    ScanProgress progress;
    for (int i = 0; i < 100000; ++i) add_live(progress, "f" + std::to_string(i), static_cast<std::uint64_t>(i % 1000));
    const LiveRows rows = top_live_folders(progress, 7);
    ASSERT_EQ(rows.top.size(), 7u);
    EXPECT_EQ(rows.top.front().second, 999u);
    EXPECT_EQ(rows.top.back().second, 999u);
    // A hundred folders have size 999: f999, f1999 and so on up to f99999. Compared as bytes,
    // "f10999" is before "f11999" and "f1999", so number order would give a different answer.
    EXPECT_EQ(rows.top.front().first, "f10999") << "equal sizes in byte order of the names";
}

TEST(ProgressFigures, TheBarStopsShortOfFullAndRowsSplitTheBytes) {
    ScanProgress progress;
    progress.bytes = 120;
    progress.roots_done = 1;
    // One root is done with 30 bytes in 1.25 seconds, which leaves 120 - 30 = 90 bytes for the
    // root being scanned.
    progress.root_totals.push_back({30, 1.25});
    const std::vector<TargetRow> rows{{"a", 50}, {"b", 50}, {"c", 100}};
    const ProgressSnapshot snap = take_progress_snapshot(progress, rows, 3.0);
    EXPECT_TRUE(snap.all_expected);
    EXPECT_EQ(snap.expected_sum, 200u);
    // 120 of the 200 expected bytes.
    EXPECT_FLOAT_EQ(overall_fraction(snap), 0.6f);
    // Carries the bytes of finished rows forward, so the rows must be asked in order, starting
    // from zero. The first call brings it to 30, and the second subtracts that from 120.
    std::uint64_t finished = 0;
    const TargetRowState first = target_row_state(snap, 0, rows[0], finished);
    const TargetRowState second = target_row_state(snap, 1, rows[1], finished);
    const TargetRowState third = target_row_state(snap, 2, rows[2], finished);
    EXPECT_TRUE(first.finished);
    EXPECT_EQ(first.bytes, 30u);
    EXPECT_EQ(first.seconds, 1.25);
    EXPECT_TRUE(second.scanning);
    EXPECT_EQ(second.bytes, 90u);
    // 90 of 50 expected would be 1.8; the cap keeps an unfinished row from looking complete.
    EXPECT_FLOAT_EQ(second.fill, 0.99f) << "more than expected still shows 0.99";
    EXPECT_FALSE(third.scanning || third.finished);
    EXPECT_EQ(third.bytes, 0u);

    const std::vector<TargetRow> folder{{"f", std::nullopt}};
    const ProgressSnapshot folder_snap = take_progress_snapshot(progress, folder, 3.0);
    EXPECT_FALSE(folder_snap.all_expected);
    // Without an expected size there are no bytes to compare with, so the fraction is 1 finished
    // root of 1 row.
    EXPECT_FLOAT_EQ(overall_fraction(folder_snap), 1.0f) << "a folder target follows the finished roots";
}

}  // namespace
}  // namespace qf
