/*
 * Builds one small tree and compares the label of chosen nodes with the wording expected in
 * English and German. Nodes are looked up by kind and size or by category, not by fixed index,
 * apart from the root at 0. node_label gets no language argument, so each case sets the current
 * language first.
 */
#include "settings/node_label.h"

#include <gtest/gtest.h>

#include "core/tree.h"
#include "current_language_guard.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {


ScanEntry entry(NodeKind kind, std::string name, std::uint64_t size, std::uint64_t lumped = 0) {
    ScanEntry e;
    e.kind = kind;
    e.name = name;
    e.size = size;
    e.lump_count = lumped;
    return e;
}

// Two locations: one with an unreadable folder, a lump and the hidden space; one plain.
ScanTree sample_tree() {
    ScanEntry bad = make_folder_entry("private", {});
    bad.category = UNREADABLE_MARK;
    // The sizes 500, 300 and 100 add up to the 900 by which the test finds this folder; the
    // unreadable one is empty and adds nothing.
    ScanEntry disk = make_folder_entry(
        "/", {entry(NodeKind::Space, std::string(SPACE_NODE_NAME), 500), entry(NodeKind::Lump, "smaller files", 300, 1),
              std::move(bad), entry(NodeKind::File, std::string("caf\xc3\xa9 \xff.txt"), 100)});
    ScanEntry loc;
    loc.kind = NodeKind::Locations;
    loc.name = "2 locations";
    loc.children.push_back(std::move(disk));
    loc.children.push_back(make_folder_entry("/srv", {entry(NodeKind::Lump, "smaller files", 2, 1200)}));
    return build_tree(std::move(loc), 16);
}

std::uint32_t find(const ScanTree& t, NodeKind kind, std::uint64_t size) {
    for (std::uint32_t i = 0; i < t.nodes.size(); ++i)
        if (t.nodes[i].kind == kind && t.nodes[i].size == size) return i;
    // Index 0 is the root, so the caller still holds a usable index after the failure is recorded.
    ADD_FAILURE() << "no such node";
    return 0;
}

TEST(NodeLabel, WordsPerKindInTwoLanguages) {
    const ScanTree t = sample_tree();
    const std::uint32_t bad = [&] {
        for (std::uint32_t i = 0; i < t.nodes.size(); ++i)
            if (t.nodes[i].category == UNREADABLE_MARK) return i;
        return 0u;
    }();
    // The lump counts 1 and 1200 pick the singular and the separated plural, and the stray byte
    // \xff must come out as U+FFFD. The German root text is made by replacing the first three
    // characters with "2", which relies on that text opening with "{n}".
    const struct {
        Language language;
        std::uint32_t node;
        std::string expected;
    } cases[] = {
        {Language::En, 0, "2 locations"},
        {Language::En, find(t, NodeKind::Space, 500), "System & hidden space"},
        {Language::En, find(t, NodeKind::Lump, 300), "1 smaller file"},
        {Language::En, find(t, NodeKind::Lump, 2), "1,200 smaller files"},
        {Language::En, bad, "private (couldn't read)"},
        {Language::En, find(t, NodeKind::File, 100), "caf\xc3\xa9 \xef\xbf\xbd.txt"},
        {Language::En, find(t, NodeKind::Folder, 900), "/"},
        {Language::De, 0, tr(Language::De, "tree.locations.other").replace(0, 3, "2")},
        {Language::De, find(t, NodeKind::Space, 500), tr(Language::De, "tree.hidden")},
    };
    for (const auto& c : cases) {
        test::CurrentLanguageGuard guard(c.language);
        EXPECT_EQ(node_label(t.nodes, c.node), c.expected) << c.node;
    }
}

}  // namespace
}  // namespace qf
