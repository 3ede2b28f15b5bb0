/*
 * Checks how dropped paths are sorted into folders and a count of the rest. One test classifies
 * real folders, files and symlinks in a single call; the other polls a check while one path stays
 * blocked. Each poll is handed its time, so the limit is reached without waiting for it.
 */
#include "app/dropped_items.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "support/temp_dir.h"

namespace qf {
namespace {

TEST(DroppedItems, FoldersInDropOrderOnceAndEverythingElseCounted) {
    test::TempDir dir;
    const std::string a = dir.make_dir("a").string();
    const std::string b = dir.make_dir("b").string();
    const std::string file = dir.write_file("notes.txt", "x").string();
    const std::string link = (dir.path / "link-to-b").string();
    std::filesystem::create_directory_symlink(b, link);
    const std::string file_link = (dir.path / "link-to-file").string();
    std::filesystem::create_symlink(file, file_link);
    const std::string dangling = (dir.path / "dangling").string();
    std::filesystem::create_symlink(dir.path / "gone", dangling);

    struct Case {
        const char* what;
        std::vector<std::string> dropped;
        std::vector<std::string> folders;
        std::uint64_t not_folders;
    };
    // Repeats collapse for folders only: a, a/ and //a/. give one entry in its first spelling,
    // while the same file dropped twice counts 2. A link and its target both stay.
    const Case cases[] = {
        {"one folder", {a}, {a}, 0},
        {"three in order", {b, a, link}, {b, a, link}, 0},
        {"the same folder twice, written differently", {a, a + "/", dir.path.string() + "//a/."}, {a}, 0},
        {"two files and a folder", {file, b, file_link}, {b}, 2},
        {"only files", {file, file}, {}, 2},
        {"missing, dangling, relative, empty", {dir.path.string() + "/gone", dangling, "a", ""}, {}, 4},
        {"a link to a folder is scanned under its own path", {link, b}, {link, b}, 0},
        {"nothing", {}, {}, 0},
    };
    for (const Case& c : cases) {
        const DroppedItems items = classify_dropped_items(c.dropped);
        std::vector<std::string> folders;
        // Compared as strings because path equality goes by elements and would let a doubled slash
        // pass.
        for (const auto& p : items.folders) folders.push_back(p.string());
        EXPECT_EQ(folders, c.folders) << c.what;
        EXPECT_EQ(items.not_folders, c.not_folders) << c.what;
    }
}

// Each dropped item is examined on a worker of its own: an item whose disk never answers is
// named as unanswered once the limit has passed, and the others are sorted as usual.
TEST(DroppedItems, AnItemThatDoesNotAnswerInTimeIsNamedAndTheOthersGoOn) {
    test::TempDir dir;
    const std::string a = dir.make_dir("a").string();
    const std::string file = dir.write_file("notes.txt", "x").string();
    const std::string hung = "/mnt/server/photos";
    std::promise<void> release;
    // Shared, so the lambda can hold its own copy by value.
    std::shared_future<void> released = release.get_future().share();
    const auto examine = [released, hung](const std::string& path) {
        if (path == hung) released.wait();
        return examine_dropped_item(path);
    };
    const MonoTime start = mono_now();
    DropCheck check = start_drop_check({a, hung, file}, start, RepaintHandle{}, examine);
    // The quick items answer; the whole drop still waits for the silent one.
    for (int i = 0; i < 500 && !(check.over[0] && check.over[2]); ++i) {
        // The time passed stays at 10 ms however long the loop really runs, so a slow machine
        // cannot reach the limit here.
        EXPECT_FALSE(poll_drop_check(check, start + std::chrono::milliseconds(10)));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The limit is inclusive: 1 ms before it there is no result, exactly at it there is.
    EXPECT_FALSE(poll_drop_check(check, start + DROP_CHECK_LIMIT - std::chrono::milliseconds(1)));
    const auto items = poll_drop_check(check, start + DROP_CHECK_LIMIT);
    // Comes before the ASSERTs, which return on failure: check is destroyed before release, so the
    // worker must not still be waiting then.
    release.set_value();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->folders.size(), 1u);
    EXPECT_EQ(items->folders[0].string(), a);
    // Only notes.txt counts here; the silent path is listed in unanswered instead.
    EXPECT_EQ(items->not_folders, 1u);
    EXPECT_EQ(items->unanswered, std::vector<std::string>{hung});
}

}  // namespace
}  // namespace qf
