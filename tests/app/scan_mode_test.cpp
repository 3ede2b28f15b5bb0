#include "app/scan_mode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "settings/format.h"
#include "support/fixture_tree.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

std::string scan_line(const std::string& arguments) {
    return test::run_command(std::string(QUENFARL_EXE) + " --scan " + arguments + "; echo \"exit=$?\"");
}

// Everything of the line but the seconds, which depend on the run.
std::string without_seconds(const std::string& line) {
    const auto cut = line.rfind(" unreadable, ");
    return cut == std::string::npos ? line : line.substr(0, cut + 13);
}

TEST(ScanMode, OnePathLineAgreesWithDuAndTheFileCount) {
    test::TempDir dir;
    dir.write_file("one.bin", std::string(300000, '1'));
    dir.write_file("deep/er/two.txt", std::string(5000, '2'));
    for (int i = 0; i < 250; ++i) dir.write_file("many/f" + std::to_string(i), "x");
    const std::string out = scan_line(test::shell_quote(dir.path.string()));
    const std::string expected_start = format_size(test::du_file_bytes(dir.path)) + " in " +
                                       format_count(test::count_files(dir.path)) + " files, ";
    EXPECT_EQ(out.rfind(expected_start, 0), 0u) << out;
    // 1 root + one.bin + deep + er + two.txt + many + 200 kept + 1 lump.
    EXPECT_NE(out.find(" files, 207 nodes kept, 0 unreadable, "), std::string::npos) << out;
    EXPECT_NE(out.find("s\nexit=0\n"), std::string::npos) << out;
}

TEST(ScanMode, LinesForNoPathSeveralPathsAndAMissingPath) {
    test::TempDir dir;
    dir.write_file("a/x", std::string(4096, 'x'));
    dir.write_file("b/y", std::string(4096, 'y'));
    // A file given as a path is that file, as du measures it: its size on disk, one file.
    const std::filesystem::path file = dir.write_file("big.txt", std::string(3'000'000, 'z'));
    const std::string f = test::shell_quote(file.string());
    const std::uint64_t file_bytes = test::du_file_bytes(file);
    const std::string a = test::shell_quote((dir.path / "a").string());
    const std::string b = test::shell_quote((dir.path / "b").string());
    const std::string missing = test::shell_quote((dir.path / "missing").string());
    struct Case {
        std::string arguments;
        std::string expected;
    };
    const std::uint64_t each = test::du_file_bytes(dir.path / "a");
    const Case cases[] = {
        {f, format_size(file_bytes) + " in 1 files, 1 nodes kept, 0 unreadable, "},
        {f + " " + a, format_size(file_bytes + test::du_file_bytes(dir.path / "a")) +
                          " in 2 files, 4 nodes kept, 0 unreadable, "},
        {"", "0 B in 0 files, 1 nodes kept, 0 unreadable, "},
        {missing, "0 B in 0 files, 1 nodes kept, 1 unreadable, "},
        {a + " " + b, format_size(2 * each) + " in 2 files, 5 nodes kept, 0 unreadable, "},
        {a + " " + missing, format_size(each) + " in 1 files, 4 nodes kept, 1 unreadable, "},
    };
    for (const Case& c : cases) {
        const std::string out = scan_line(c.arguments);
        EXPECT_EQ(without_seconds(out), c.expected) << c.arguments;
        EXPECT_NE(out.find("s\nexit=0\n"), std::string::npos) << out;
    }
}

TEST(ScanMode, SummaryLineShowsTwoDecimalsAndCommas) {
    ScanTree tree;
    TreeNode root;
    root.size = 1536;
    root.files = 1234567;
    tree.nodes.push_back(root);
    tree.unreadable = 1000;
    tree.secs = 2.005;
    EXPECT_EQ(scan_summary_line(tree), "1.50 KB in 1,234,567 files, 1 nodes kept, 1,000 unreadable, 2.00s\n");
    tree.secs = 0;
    EXPECT_EQ(scan_summary_line(tree), "1.50 KB in 1,234,567 files, 1 nodes kept, 1,000 unreadable, 0.00s\n");
}

// A line that cannot be written is a failure (status 1 and a message), never a success.
TEST(ScanMode, UnwritableOutputEndsWithStatusOneAndAMessage) {
    test::TempDir dir;
    dir.write_file("a", "x");
    const std::string scan = std::string(QUENFARL_EXE) + " --scan " + test::shell_quote(dir.path.string());
    for (const std::string redirect : {" >/dev/full", " >&-"}) {
        const std::string out = test::run_command(scan + " 2>&1" + redirect + "; echo \"exit=$?\"");
        EXPECT_NE(out.find("cannot write the summary line"), std::string::npos) << redirect << ": " << out;
        EXPECT_NE(out.find("exit=1\n"), std::string::npos) << redirect << ": " << out;
    }
}

// The line a scan of `folder` must give: du's bytes, the file count, `nodes`, nothing unreadable.
std::string exact_line(const std::filesystem::path& folder, std::uint64_t nodes) {
    return format_size(test::du_file_bytes(folder)) + " in " + format_count(test::count_files(folder)) + " files, " +
           format_count(nodes) + " nodes kept, 0 unreadable, ";
}

// However deep the tree, no thread's stack grows with it: a 100,000-level chain and two
// 20,000-level chains side by side (one of them walked on a pool thread) scan exactly with
// the main thread's stack limited to 2 MB.
TEST(ScanMode, DeepChainsScanExactlyOnATwoMegabyteStack) {
    test::TempDir dir(test::memory_temp_base());
    std::filesystem::create_directories(dir.path / "one");
    std::filesystem::create_directories(dir.path / "two");
    test::make_deep_chain(dir.path / "one", 100'000, "d", 10'000);
    test::make_deep_chain(dir.path / "two", 20'000, "a", 3'000);
    test::make_deep_chain(dir.path / "two", 20'000, "b", 5'000);
    struct Case {
        std::filesystem::path root;
        std::uint64_t nodes;  // root + folders + the file at each bottom
    };
    const Case cases[] = {{dir.path / "one", 100'002}, {dir.path / "two", 40'003}};
    for (const Case& c : cases) {
        // One pass of find over the files (du would walk the chain twice): "count bytes".
        const std::string found = test::run_command(
            "find " + test::shell_quote(c.root.string()) +
            " ! -type d ! -type l -printf '%b\\n' | awk '{n++; s+=$1} END {printf \"%d %d\", n, s*512}'");
        const auto space = found.find(' ');
        ASSERT_NE(space, std::string::npos) << found;
        const std::string expected = format_size(std::stoull(found.substr(space + 1))) + " in " +
                                     format_count(std::stoull(found.substr(0, space))) + " files, " +
                                     format_count(c.nodes) + " nodes kept, 0 unreadable, ";
        const std::string out = test::run_command("ulimit -s 2048 && " + std::string(QUENFARL_EXE) + " --scan " +
                                                  test::shell_quote(c.root.string()) + "; echo \"exit=$?\"");
        EXPECT_EQ(without_seconds(out), expected) << c.root;
        EXPECT_NE(out.find("s\nexit=0\n"), std::string::npos) << out;
    }
    test::remove_tree(dir.path / "one");
    test::remove_tree(dir.path / "two");
}

// A folder is never unreadable for want of descriptors in the scanner's own process: a deep
// chain whose every level has waiting siblings scans exactly with 256 descriptors, on one
// processor and on all.
TEST(ScanMode, BranchingDeepTreeScansExactlyWithTwoHundredFiftySixDescriptors) {
    test::TempDir dir(test::memory_temp_base());
    test::make_branching_chain(dir.path, 1'000, 7);
    const std::string expected = exact_line(dir.path, 1 + 1'000 * 9);
    for (const std::string prefix : {"", "taskset -c 0 "}) {
        const std::string out = test::run_command("ulimit -n 256 && " + prefix + std::string(QUENFARL_EXE) +
                                                  " --scan " + test::shell_quote(dir.path.string()) +
                                                  "; echo \"exit=$?\"");
        EXPECT_EQ(without_seconds(out), expected) << prefix;
        EXPECT_NE(out.find("s\nexit=0\n"), std::string::npos) << out;
    }
    test::remove_tree(dir.path / "deep");
}

}  // namespace
}  // namespace qf
