/*
 * Checks colour scaling and the conversion to and from ImGui's packed colours against worked
 * values.
 */
#include "ui/color32.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(Color32, FactorRoundsEveryChannelAlphaIncludedAndClamps) {
    struct Case { Color32 in; float f; Color32 out; };
    // 77 x 0.8 = 61.6 gives 62, 1 x 0.5 rounds up to 1, and 200 x 1.6 = 320 stops at 255.
    const Case cases[] = {
        {{255, 77, 90, 255}, 0.8f, {204, 62, 72, 204}},
        {{10, 20, 30, 40}, 0.0f, {0, 0, 0, 0}},
        {{200, 100, 50, 200}, 1.6f, {255, 160, 80, 255}},
        {{1, 1, 1, 1}, 0.5f, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(at_factor(c.in, c.f), c.out) << c.f;
}

TEST(Color32, ImGuiConversionUnpremultipliesOnlyTranslucentColours) {
    // Red sits in the lowest byte and alpha in the highest: 10, 20, 30 are 0x0A, 0x14, 0x1E.
    EXPECT_EQ(to_imgui({10, 20, 30, 255}), 0xFF1E140Au);
    EXPECT_EQ(to_imgui({0, 0, 0, 0}), 0u);
    EXPECT_EQ(to_imgui({48, 14, 14, 56}) >> 24, 56u);
    EXPECT_EQ(to_imgui({48, 14, 14, 56}) & 0xFF, 219u);  // 48 / (56/255) + 0.5
    EXPECT_EQ(from_imgui(to_imgui({204, 62, 72, 204})), (Color32{204, 62, 72, 204}));
}

}  // namespace
}  // namespace qf
