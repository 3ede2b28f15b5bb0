// How a list of paths is cut into runs of one folder: a new folder, the item cap and the byte
// cap each start a run, and a path without a folder stands alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dupes/folder_runs.h"

namespace qf {
namespace {

// Feeds path lists to folder_runs through two callbacks, one giving the path at an index and one
// its byte count, and compares the runs that come back. Each run is a half-open index range, so
// {0, 2} holds items 0 and 1. The call also fills name_at with the place where each path's file
// name starts, and folder_of later needs that value to cut out the folder.
struct Case {
    const char* what;
    std::vector<std::string> paths;
    std::vector<std::uint64_t> bytes;
    std::size_t most_items;
    std::uint64_t most_bytes;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
};

TEST(FolderRuns, RunsEndAtANewFolderTheItemCapAndTheByteCap) {
    // In the byte cap row, 60 is below 100, so 50 still joins and the run ends at 110; then 10
    // lets 200 in. A run may therefore pass the cap by its last item.
    const std::vector<Case> cases = {
        {"folders", {"/a/x", "/a/y", "/b/x", "/a/z"}, {1, 1, 1, 1}, 10, 100, {{0, 2}, {2, 3}, {3, 4}}},
        {"a folder is not its prefix", {"/a/x", "/ab/x", "/a/b/x"}, {1, 1, 1}, 10, 100, {{0, 1}, {1, 2}, {2, 3}}},
        {"item cap", {"/a/1", "/a/2", "/a/3", "/a/4", "/a/5"}, {1, 1, 1, 1, 1}, 2, 100, {{0, 2}, {2, 4}, {4, 5}}},
        {"byte cap", {"/a/1", "/a/2", "/a/3", "/a/4"}, {60, 50, 10, 200}, 10, 100, {{0, 2}, {2, 4}}},
        {"root files", {"/x", "/y", "/a/x"}, {1, 1, 1}, 10, 100, {{0, 2}, {2, 3}}},
        {"no folder", {"x", "y", "/a/"}, {1, 1, 1}, 10, 100, {{0, 1}, {1, 2}, {2, 3}}},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> name_at;
        const auto runs = folder_runs(
            c.paths.size(), [&](std::size_t i) -> std::string_view { return c.paths[i]; },
            [&](std::size_t i) { return c.bytes[i]; }, c.most_items, c.most_bytes, name_at);
        std::vector<std::pair<std::size_t, std::size_t>> got;
        for (const FolderRun& r : runs) got.emplace_back(r.begin, r.end);
        EXPECT_EQ(got, c.runs) << c.what;
    }
    std::vector<std::size_t> name_at;
    const std::vector<std::string> paths{"/a/b/name", "/top", "plain"};
    folder_runs(
        paths.size(), [&](std::size_t i) -> std::string_view { return paths[i]; }, [](std::size_t) { return 0ull; }, 10,
        100, name_at);
    // The name in "/a/b/name" starts at 5, just after the last slash. A path without a slash gets
    // npos, not 0, so it can't be mistaken for a name at the start.
    EXPECT_EQ(name_at, (std::vector<std::size_t>{5, 1, std::string_view::npos}));
    EXPECT_EQ(folder_of(paths[0], name_at[0]), "/a/b");
    // The slash before the name is dropped, except at the top, where dropping it would leave an
    // empty folder.
    EXPECT_EQ(folder_of(paths[1], name_at[1]), "/");
}

}  // namespace
}  // namespace qf
