/*
 * Checks how one package's digest is picked out of a checksum list, how two digests are compared,
 * and how a package URL splits into the base for its list and its file name. The tests share the
 * digests below, which the list cases join with separators and line endings.
 */
#include "update/checksum_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qf {
namespace {

// Half letters, half digits, 64 characters in all. LOWER and UPPER spell the same value, so only
// the treatment of letter case can tell them apart.
const std::string LOWER = std::string(32, 'a') + std::string(32, '1');
const std::string UPPER = std::string(32, 'A') + std::string(32, '1');
const std::string OTHER = std::string(64, 'b');
constexpr const char* NAME = "Quenfarl-1.2.3-linux-x86_64";

TEST(FindChecksumEntry, AcceptsTextAndBinaryModeLinesAndSkipsEverythingElse) {
    struct Case {
        std::string list;
        std::optional<std::string> expected;
    };
    const std::string name = NAME;
    // An entry matches only as 64 hex digits from the start of the line, then a space, then a
    // second space or an asterisk, then the exact name.
    const Case cases[] = {
        {LOWER + "  " + name + "\n", LOWER},
        {LOWER + " *" + name, LOWER},                              // binary mode, no final LF
        {UPPER + "  " + name + "\n", LOWER},                       // returned in lower case
        {LOWER + "  " + name + "  \r\n", LOWER},                   // CR LF and trailing spaces
        {LOWER + " " + name + "\n", std::nullopt},                 // a single space
        {" " + LOWER + "  " + name + "\n", std::nullopt},          // indented
        {LOWER + "  quenfarl-1.2.3-linux-x86_64\n", std::nullopt}, // other letter case
        {LOWER + "  " + name + ".sig\n", std::nullopt},
        {LOWER.substr(1) + "  " + name + "\n", std::nullopt},       // 63 digits
        {OTHER + "  other\n" + LOWER + "  " + name + "\n", LOWER},
        {OTHER + "  " + name + "\n" + LOWER + "  " + name + "\n", OTHER},  // the first entry decides
        {LOWER + "  " + name + "\rX\n", std::nullopt},              // a CR inside the line stays
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(find_checksum_entry(c.list, NAME), c.expected) << c.list;
}

TEST(SameSha256, IgnoresLetterCaseOnly) {
    EXPECT_TRUE(same_sha256(LOWER, UPPER));
    EXPECT_FALSE(same_sha256(LOWER, OTHER));
    // A digest one digit short is unequal, even though it is the tail of the other.
    EXPECT_FALSE(same_sha256(LOWER, LOWER.substr(1)));
}

TEST(ReleaseUrls, ListBesideThePackageAndTheFileNameWithoutQuery) {
    EXPECT_EQ(sums_base_url("https://h/r/1/Quenfarl-1-linux-x86_64?id=7"), "https://h/r/1/");
    EXPECT_EQ(sums_base_url("https://h/r/p?x=a/b"), "https://h/r/p?x=a/");  // the last '/' of the whole URL
    EXPECT_EQ(sums_base_url("no-slash"), std::nullopt);
    EXPECT_EQ(url_file_name("https://h/r/Quenfarl-1.2.3-linux-x86_64?id=7"), NAME);
    // The fragment goes before the last slash is looked for; otherwise this would give "b".
    EXPECT_EQ(url_file_name("https://h/r/Quenfarl-1.2.3-linux-x86_64#a/b"), NAME);
    EXPECT_EQ(url_file_name("https://h/r/"), "");
}

}  // namespace
}  // namespace qf
