/*
 * Checks two treatments of version text: parsing it into three numbers, and placing it in a
 * package name, where it stays text.
 */
#include "update/version.h"

#include <gtest/gtest.h>

#include <optional>

#include "update/checksum_list.h"

namespace qf {
namespace {

TEST(ParseVersion, ReadsUpToThreeNumbersAfterTrimmingPrefixAndSuffix) {
    struct Case {
        const char* text;
        // Empty when the text must be rejected; missing numbers are not a rejection but count as
        // 0, so "1" gives 1, 0, 0.
        std::optional<Version> expected;
    };
    const Case cases[] = {
        {"1.2.3", Version{1, 2, 3}},
        {" \tv1.2.3\u00a0", Version{1, 2, 3}},
        {"vV1.2", Version{1, 2, 0}},
        {"1", Version{1, 0, 0}},
        {"1.2.3-rc.1", Version{1, 2, 3}},
        {"1.2.3+build.7", Version{1, 2, 3}},
        {"1.2.3.4.x", Version{1, 2, 3}},  // a fourth part and later are ignored
        {"18446744073709551615.0.1", Version{18446744073709551615u, 0, 1}},
        {"18446744073709551616", std::nullopt},  // overflow
        {"99999999999999999999", std::nullopt},
        {"1..2", std::nullopt},
        {"1.x", std::nullopt},
        {"1.", std::nullopt},
        {"", std::nullopt},
        {"v", std::nullopt},
        {"-1.0", std::nullopt},
        {"+1.0", std::nullopt},
        {"1. 2", std::nullopt},
        {"１.2", std::nullopt},  // digits other than 0-9
    };
    // EXPECT_EQ doesn't stop the test, so the remaining cases still run after a mismatch, and the
    // streamed text shows which input failed.
    for (const auto& c : cases) EXPECT_EQ(parse_version(c.text), c.expected) << c.text;
}

TEST(ExpectedPackageName, StripsWhiteSpaceAndEveryLeadingV) {
    for (const char* version : {"1.2.3", "v1.2.3", "vv1.2.3", " V1.2.3 "})
        EXPECT_EQ(expected_package_name(version), "Quenfarl-1.2.3-linux-x86_64") << version;
    // Unlike parsing, the name keeps the suffix and adds no third number: "vV1.2-beta" becomes
    // "1.2-beta", not "1.2.0".
    EXPECT_EQ(expected_package_name("vV1.2-beta"), "Quenfarl-1.2-beta-linux-x86_64");
}

}  // namespace
}  // namespace qf
