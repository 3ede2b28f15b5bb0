/*
 * Checks the text made from sizes, counts, decimals and shares by running tables of inputs against
 * exact strings. format_size takes no unit argument: its base comes from the process-wide
 * BINARY_UNITS flag, so the size tests set that flag through a scoped guard before calling it. The
 * other formatters are called with their values alone.
 */
#include "settings/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qf {
namespace {

struct SizeCase {
    std::uint64_t bytes;
    const char* text;
};

// Restores the process-wide base when a test that switched it ends.
struct UnitsGuard {
    // Read before the constructor body stores the new base, because member initializers run first;
    // swapping the two would lose the value to restore.
    bool old = BINARY_UNITS.load();
    explicit UnitsGuard(bool binary) { BINARY_UNITS.store(binary); }
    ~UnitsGuard() { BINARY_UNITS.store(old); }
};

TEST(FormatSize, BinaryUnits) {
    // Values sit on both sides of each change in precision. The number of decimals follows the
    // rounded value: 10234 / 1024 = 9.994 reads "9.99", while 10235 / 1024 = 9.995 would round to
    // 10.00 and so reads "10.0".
    const SizeCase cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.00 KB"},
        {1152, "1.12 KB"},  // exactly 1.125: the tie goes to the even digit
        {10234, "9.99 KB"},
        {10235, "10.0 KB"},
        {102348, "99.9 KB"},
        {102349, "100 KB"},
        {1048063, "1023 KB"},
        {1048064, "1.00 MB"},  // 1023.5 KB steps up instead of reading "1024 KB"
        {123456789, "118 MB"},
        {5368709120, "5.00 GB"},
        {102912, "100 KB"},  // exactly 100.5
        {103936, "102 KB"},  // exactly 101.5
        {1125899906842624, "1.00 PB"},
        {1152358554653425664ULL, "1024 PB"},  // no unit above PB, so no step-up
        {18446744073709551615ULL, "16384 PB"},
    };
    UnitsGuard guard(true);
    for (const auto& c : cases) {
        EXPECT_EQ(format_size(c.bytes), c.text) << c.bytes;
    }
}

TEST(FormatSize, DecimalUnits) {
    const SizeCase cases[] = {
        {999, "999 B"},
        {1000, "1.00 KB"},
        {1024, "1.02 KB"},
        {9994, "9.99 KB"},
        {9995, "10.0 KB"},
        {99949, "99.9 KB"},
        {99950, "100 KB"},
        {999499, "999 KB"},
        {999500, "1.00 MB"},
        {1000000000000000, "1.00 PB"},
        {18446744073709551615ULL, "18447 PB"},
    };
    UnitsGuard guard(false);
    for (const auto& c : cases) {
        EXPECT_EQ(format_size(c.bytes), c.text) << c.bytes;
    }
}

// Holds alone or after the tests above, since their guards put the starting value back.
TEST(FormatSize, BinaryBeforeAnyFrame) {
    // Nothing in this test process has touched the flag yet.
    EXPECT_TRUE(BINARY_UNITS.load());
    EXPECT_EQ(format_size(1024), "1.00 KB");
}

TEST(FormatCount, ThousandsSeparators) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {12345, "12,345"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {18446744073709551615ULL, "18,446,744,073,709,551,615"},
    };
    for (const auto& [n, text] : cases) {
        EXPECT_EQ(format_count(n), text) << n;
    }
}

TEST(FormatOneDecimal, RoundsToTheNearestWithAPointInEveryLocale) {
    struct Case {
        double value;
        const char* text;
    };
    // Rounding works on the stored double. 4.25 is exact, so the tie goes to the even digit, 4.2;
    // 4.35 is stored slightly below and gives 4.3; 0.05 is stored slightly above and gives 0.1.
    const Case cases[] = {{0.0, "0.0"}, {4.2, "4.2"}, {4.25, "4.2"}, {4.35, "4.3"}, {0.05, "0.1"},
                          {250.0, "250.0"}, {12.349, "12.3"}, {-1.25, "-1.2"}, {99.96, "100.0"}};
    for (const auto& c : cases) EXPECT_EQ(format_one_decimal(c.value), c.text) << c.value;
    EXPECT_EQ(format_one_decimal(1e300), "1e+300") << "too long for one decimal: written short";
}

TEST(FormatPercent, Shares) {
    struct Case {
        std::uint64_t part, whole;
        const char* text;
    };
    // A zero whole gives the dash whatever the part is. 1 of 1001 is 0.0999%, so it stays "<0.1%"
    // instead of rounding up.
    const Case cases[] = {
        {0, 0, "\u2013"},
        {5, 0, "\u2013"},
        {0, 10, "<0.1%"},
        {1, 1000, "0.1%"},
        {1, 1001, "<0.1%"},
        {1, 3, "33.3%"},
        {2, 3, "66.7%"},
        {9995, 10000, "100.0%"},
        {3, 2, "150.0%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_percent(c.part, c.whole), c.text) << c.part << " of " << c.whole;
    }
}

}  // namespace
}  // namespace qf
