// The name search's walk: what matches a query, which 200 of the matches are kept, and the
// status line that tells how many there were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/entry_builders.h"
#include "core/filtered_sizes.h"
#include "core/tree.h"
#include "panels/name_search.h"
#include "panels/search_view.h"
#include "settings/current_language_guard.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

using test::file;
using test::lump;
using test::space;

struct NameCase {
    const char* name;
    const char* query;
    bool matches;
};

TEST(NameSearch, MatchesTheTrimmedQueryWithoutRegardToLetterCase) {
    const NameCase cases[] = {
        {"annual_report.pdf", " Report ", true},
        {"ANNUAL_REPORT.PDF", "report", true},
        {"Ärger.txt", "ÄRGER", true},
        {"Straße", "STRASSE", false},  // ß is not turned into ss
        {"Strasse", "straße", false},  // an ASCII name never holds a non-ASCII query
        {"photo.jpg", "jpgx", false},
        {"a", "ab", false},
        {"ΣΊΣΥΦΟΣ", "σίσυφος", true},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(name_matches(c.name, prepare_query(c.query)), c.matches) << c.name << " / " << c.query;
}

// Names whose bytes are not all UTF-8: such bytes are no character, so neither U+FFFD nor an
// emoji query (which a box that lost it would show as U+FFFD) finds them, while the text around
// them is still searched.
TEST(NameSearch, BytesThatAreNotTextMatchNoQuery) {
    const NameCase cases[] = {
        {"bad\xFF\xFEname", "\uFFFD\uFFFD", false},
        {"bad\xFF\xFEname", "\uFFFD", false},
        {"caf\xC3", "\uFFFD", false},           // a sequence cut short
        {"\xFF" "DÉJÀ", "déjà", true},            // the text after the bytes
        {"ÉTÉ\xFF", "été", true},                // and before them
        {"ÉT\xFFÉ", "été", false},               // a match never spans them
        {"real\uFFFD.txt", "\uFFFD", true},      // a name's own U+FFFD is a character
        {"party\U0001F600\U0001F600.png", "\U0001F600\U0001F600", true},
        {"party\U0001F600.png", "\U0001F600\U0001F600", false},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(name_matches(c.name, prepare_query(c.query)), c.matches) << c.name << " / " << c.query;
}

// A root folder "report root" with files report-<i> of distinct sizes, a sub-folder named
// "report-dir", a lump and a space node whose names also hold the query.
ScanTree reports_tree(int files) {
    std::vector<ScanEntry> children;
    for (int i = 0; i < files; ++i) children.push_back(file("report-" + std::to_string(i) + ".txt", 1000 + i % 37));
    std::vector<ScanEntry> inner;
    inner.push_back(file("inner-report.txt", 5));
    children.push_back(make_folder_entry("report-dir", std::move(inner)));
    ScanEntry l = lump(57, 77);
    l.name = "report lump";
    children.push_back(std::move(l));
    children.push_back(space("report space", 99));
    return build_tree(make_folder_entry("/report root", std::move(children)), 0);
}

std::vector<std::uint32_t> sorted_matches(const ScanTree& tree, const std::vector<std::uint64_t>& sizes,
                                          const std::string& q) {
    std::vector<std::uint32_t> all;
    for (std::uint32_t i = 1; i < tree.nodes.size(); ++i) {
        const TreeNode& n = tree.nodes[i];
        if (sizes[i] > 0 && (n.kind == NodeKind::File || n.kind == NodeKind::Folder) && name_matches(n.name.view(), q))
            all.push_back(i);
    }
    std::stable_sort(all.begin(), all.end(), [&](std::uint32_t a, std::uint32_t b) { return sizes[a] > sizes[b]; });
    return all;
}

TEST(NameSearch, KeepsTheSameLargestMatchesAsSortingThemAll) {
    const ScanTree tree = reports_tree(1000);
    const std::vector<std::uint64_t> sizes = compute_filtered_sizes(tree.nodes, Filter{}, {}, true);
    const SearchMatches found = search_largest(tree.nodes, sizes, "report");
    std::vector<std::uint32_t> expected = sorted_matches(tree, sizes, "report");
    EXPECT_EQ(found.count, expected.size());
    expected.resize(SEARCH_RESULT_CAP);
    EXPECT_EQ(found.largest, expected);
}

TEST(NameSearch, NeverListsTheRootLumpsSpaceOrHiddenNodes) {
    const ScanTree tree = reports_tree(3);
    std::vector<std::uint64_t> sizes = compute_filtered_sizes(tree.nodes, Filter{}, {}, true);
    // Hide report-1 and the folder's only file (the folder then has size 0 too).
    for (std::uint32_t i = 0; i < tree.nodes.size(); ++i) {
        const std::string_view name = tree.nodes[i].name.view();
        if (name == "report-1.txt" || name == "inner-report.txt" || name == "report-dir") sizes[i] = 0;
    }
    const SearchMatches found = search_largest(tree.nodes, sizes, "report");
    std::vector<std::string> names;
    for (const std::uint32_t n : found.largest) names.emplace_back(tree.nodes[n].name.view());
    EXPECT_EQ(names, (std::vector<std::string>{"report-2.txt", "report-0.txt"}));
    EXPECT_EQ(found.count, 2U);
}

TEST(NameSearch, EqualSizesAreListedInIndexOrder) {
    std::vector<ScanEntry> children;
    for (int i = 0; i < 5; ++i) children.push_back(file("same-" + std::to_string(i), 4096));
    const ScanTree tree = build_tree(make_folder_entry("/r", std::move(children)), 0);
    const std::vector<std::uint64_t> sizes = compute_filtered_sizes(tree.nodes, Filter{}, {}, true);
    const SearchMatches found = search_largest(tree.nodes, sizes, "same");
    EXPECT_TRUE(std::is_sorted(found.largest.begin(), found.largest.end()));
    EXPECT_EQ(found.largest.size(), 5U);
}

TEST(NameSearch, ACancelledWalkStopsAndSaysSo) {
    const ScanTree tree = reports_tree(10'000);
    const std::vector<std::uint64_t> sizes = compute_filtered_sizes(tree.nodes, Filter{}, {}, true);
    std::atomic<bool> cancel{true};
    EXPECT_TRUE(search_largest(tree.nodes, sizes, "report", &cancel).cancelled);
}

TEST(SearchStatus, ShowsTwoHundredPlusOnlyAboveTwoHundredMatches) {
    const test::CurrentLanguageGuard english(Language::En);
    struct Case {
        std::uint64_t matches;
        const char* status;
    };
    const Case cases[] = {{201, "200+ matches, largest first"},
                          {200, "200 matches, largest first"},
                          {199, "199 matches, largest first"},
                          {1, "1 match"}};
    for (const Case& c : cases) {
        SearchState s;
        s.query = s.searched_query = "x";
        s.match_count = c.matches;
        s.results.assign(std::min<std::uint64_t>(c.matches, SEARCH_RESULT_CAP), 1);
        EXPECT_EQ(search_status(s, false), c.status) << c.matches;
    }
    SearchState none;
    none.query = none.searched_query = "x";
    EXPECT_EQ(search_status(none, false), "No matches");
    EXPECT_EQ(search_status(none, true), "No matches under the current filter");
    none.query = "xy";
    EXPECT_EQ(search_status(none, false), "Searching\xE2\x80\xA6");
}

}  // namespace
}  // namespace qf
