/*
 * Checks the text append_f32 writes for a float: the fewest digits that read back as the same
 * value, with ".0" added to whole numbers in plain form and an exponent for very small or large
 * values.
 */
#include "settings/float_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace qf {
namespace {

std::string f32_text(float value) {
    std::string out;
    append_f32(out, value);
    return out;
}

struct FloatCase {
    float value;
    const char* text;
};

TEST(FloatText, ShortestRoundTripWithTheStoredLayout) {
    // 123456789 has no exact float. The nearest is 123456792, and 123456790.0 is enough to find it
    // again.
    const FloatCase cases[] = {
        {40.0f, "40.0"},
        {0.5f, "0.5"},
        {0.55f, "0.55"},
        {62.5f, "62.5"},
        {200.0f, "200.0"},
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {1.5f, "1.5"},
        {0.1f, "0.1"},
        {10.0f, "10.0"},
        {1.25f, "1.25"},
        {-3.75f, "-3.75"},
        {1e-3f, "0.001"},
        {1e-4f, "0.0001"},
        {1.5e-5f, "1.5e-5"},
        {1e16f, "1e16"},
        {1.5e16f, "1.5e16"},
        {-2e20f, "-2e20"},
        {123456789.0f, "123456790.0"},
        {1e15f, "1000000000000000.0"},
        {16777216.0f, "16777216.0"},
        {std::numeric_limits<float>::max(), "3.4028235e38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<float>::quiet_NaN(), "-NaN"},
    };
    for (const auto& c : cases) {
        // The bit pattern identifies the failing case exactly, even for NaN.
        EXPECT_EQ(f32_text(c.value), c.text) << std::bit_cast<std::uint32_t>(c.value);
    }
}

TEST(FloatText, ExponentFormStartsJustBelowTheSmallThreshold) {
    // nextafter gives the neighbouring float, so both checks sit right at a limit: just under 1e-4
    // the exponent form begins, and just under 1e16 the plain form still holds.
    const float below = std::nextafter(1e-4f, 0.0f);
    EXPECT_EQ(f32_text(below), "9.999999e-5");
    EXPECT_EQ(f32_text(std::nextafter(1e16f, 0.0f)), "9999999000000000.0");
}

}  // namespace
}  // namespace qf
