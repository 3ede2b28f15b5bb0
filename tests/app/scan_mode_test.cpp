#include "app/scan_mode.h"

#include <gtest/gtest.h>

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
    const std::string a = test::shell_quote((dir.path / "a").string());
    const std::string b = test::shell_quote((dir.path / "b").string());
    const std::string missing = test::shell_quote((dir.path / "missing").string());
    struct Case {
        std::string arguments;
        std::string expected;
    };
    const std::uint64_t each = test::du_file_bytes(dir.path / "a");
    const Case cases[] = {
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

}  // namespace
}  // namespace qf
