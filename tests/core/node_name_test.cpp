#include "core/node_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace qf {
namespace {

const std::string SAMPLES[] = {
    "",
    "a",
    std::string(15, 'x'),  // the longest name kept inline
    std::string(16, 'y'),  // the shortest one on the heap
    std::string("nul\0inside", 10),
    std::string("bad\xff\xfe bytes and a very long tail"),
    std::string(4096, 'z'),
};

TEST(NodeName, KeepsExactBytesAcrossCopiesAndMoves) {
    for (const std::string& s : SAMPLES) {
        NodeName name(s);
        EXPECT_EQ(name.view(), s);
        EXPECT_EQ(name.size(), s.size());
        NodeName copy = name;
        EXPECT_EQ(copy.view(), s);
        NodeName moved = std::move(name);
        EXPECT_EQ(moved.view(), s);
        EXPECT_TRUE(name.empty());  // NOLINT: a moved-from name is empty and usable
        name = "again";
        EXPECT_EQ(name.view(), "again");
        copy = moved;  // heap over heap, inline over heap and the reverse
        EXPECT_EQ(copy.view(), s);
        copy = copy;
        EXPECT_EQ(copy.view(), s);
    }
}

TEST(NodeName, AssignmentReplacesEitherStorage) {
    NodeName n(std::string(40, 'h'));
    n = std::string("short");
    EXPECT_EQ(n.view(), "short");
    n = std::string(20, 'l');
    EXPECT_EQ(n.view(), std::string(20, 'l'));
    NodeName other("o");
    n.swap(other);
    EXPECT_EQ(n.view(), "o");
    EXPECT_EQ(other.view(), std::string(20, 'l'));
}

TEST(NodeName, OrdersByUnsignedBytesWithPrefixesFirst) {
    std::vector<NodeName> names{"abc", "B", "a", "\xc3\xa9", "ab", std::string(20, 'a')};
    std::sort(names.begin(), names.end());
    std::vector<std::string> got;
    for (const auto& n : names) got.push_back(n.str());
    EXPECT_EQ(got, (std::vector<std::string>{"B", "a", std::string(20, 'a'), "ab", "abc", "\xc3\xa9"}));
    EXPECT_TRUE(NodeName("x") == std::string("x"));
    EXPECT_TRUE(NodeName("x") == "x");
    EXPECT_FALSE(NodeName("x") == std::string_view("x\0", 2));
}

// The quick comparison of short names agrees with the byte-wise order for every pair: prefixes,
// zero bytes inside and at the end, bytes above 0x7F, every inline length, borrowed and heap.
TEST(NodeName, QuickOrderAgreesWithByteOrder) {
    std::vector<std::string> texts{"", std::string(1, '\0'), std::string("a\0", 2), std::string("a\0b", 3), "a",
                                   "ab", "B", "\xc3\xa9", "\xff", std::string(15, 'z'), std::string(16, 'z')};
    for (std::size_t n = 1; n <= 17; ++n) texts.push_back(std::string(n - 1, 'q') + "\x80");
    for (std::size_t n = 7; n <= 9; ++n) texts.push_back(std::string(n, 'q'));
    std::vector<NodeName> names;
    for (const std::string& t : texts) names.emplace_back(t);
    names.push_back(NodeName::borrowed(texts.back()));
    for (const NodeName& a : names)
        for (const NodeName& b : names)
            EXPECT_EQ(name_less(a, b), a.view() < b.view()) << testing::PrintToString(a.str()) << " "
                                                          << testing::PrintToString(b.str());
}

}  // namespace
}  // namespace qf
