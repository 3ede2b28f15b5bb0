/*
 * Renders the application icon at several sizes and compares its pixels with a table of sample
 * points, then checks the conversion from premultiplied to straight alpha. The parameterised test
 * maps each sample's position to a pixel for the size at hand and reads it from the RGBA buffer,
 * once the buffer's dimensions have been asserted. Separate tests cover a one-pixel icon, the
 * death on size zero, and the rounding and clamping of to_straight_alpha.
 */
#include "app/icon.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "icon_samples.h"

namespace qf {
namespace {

using test::ICON_SAMPLES;
using test::icon_pixel;

std::array<int, 4> pixel_at(const IconImage& image, std::uint32_t x, std::uint32_t y) {
    // Rows follow one another without padding, four bytes a pixel: in an image 64 wide, pixel (2,
    // 1) begins at (64 + 2) * 4 = 264. Nothing is checked against the buffer's end, so callers
    // must stay inside the image.
    const std::size_t i = (std::size_t{y} * image.width + x) * 4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

std::string describe(const std::array<int, 4>& p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

class RenderAppIcon : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RenderAppIcon, DrawsEachShapeInItsColourAndNothingElsewhere) {
    const std::uint32_t size = GetParam();
    const auto image = render_app_icon(size);
    ASSERT_TRUE(image) << image.error().text;
    ASSERT_EQ(image->width, size);
    ASSERT_EQ(image->height, size);
    ASSERT_EQ(image->rgba.size(), std::size_t{size} * size * 4);

    for (const auto& sample : ICON_SAMPLES) {
        // At 64 and below a large_only shape is expected to be absent: opacity 0 makes all four
        // wanted channels 0, and the sample becomes a check for emptiness.
        const double opacity = sample.large_only && size <= 64 ? 0.0 : sample.opacity;
        const auto at = icon_pixel(sample.x, sample.y, size);
        if (!at) continue;  // beyond the small drawing's crop
        const auto [x, y] = *at;
        const auto got = pixel_at(*image, x, y);
        // Premultiplied: every channel scaled by the coverage.
        const std::array<int, 4> want = {static_cast<int>(std::lround(sample.colour.r * opacity)),
                                         static_cast<int>(std::lround(sample.colour.g * opacity)),
                                         static_cast<int>(std::lround(sample.colour.b * opacity)),
                                         static_cast<int>(std::lround(255 * opacity))};
        for (int c = 0; c < 4; ++c)
            EXPECT_LE(std::abs(got[c] - want[c]), 2)
                << sample.what << " at pixel " << x << "," << y << ": got " << describe(got) << ", want " << describe(want);
    }
    for (const auto& [x, y] : {std::pair{0u, 0u}, {size - 1, 0u}, {0u, size - 1}, {size - 1, size - 1}})
        EXPECT_EQ(pixel_at(*image, x, y), (std::array<int, 4>{0, 0, 0, 0})) << "corner " << x << "," << y;
}

// 64 is the largest size of the small drawing and 65 the smallest of the large one.
INSTANTIATE_TEST_SUITE_P(Sizes, RenderAppIcon, ::testing::Values(64u, 65u, 128u, 512u));

TEST(RenderAppIconEdges, ASinglePixelIconRenders) {
    const auto image = render_app_icon(1);
    ASSERT_TRUE(image) << image.error().text;
    EXPECT_EQ(image->width, 1u);
    EXPECT_EQ(image->height, 1u);
    EXPECT_EQ(image->rgba.size(), 4u);
}

TEST(RenderAppIconDeathTest, ASizeOfZeroIsABrokenInvariant) {
    // The statement runs in a child process, which must die with this text on its error output; a
    // normal return fails the test.
    EXPECT_DEATH((void)render_app_icon(0), "non-zero icon size");
}

TEST(ToStraightAlpha, UndoesPremultiplication) {
    struct Case {
        std::array<std::uint8_t, 4> premultiplied, straight;
    };
    const Case cases[] = {
        {{255, 77, 90, 255}, {255, 77, 90, 255}},  // opaque: copied
        {{0, 0, 0, 0}, {0, 0, 0, 0}},              // transparent stays all zero
        {{64, 32, 1, 128}, {128, 64, 2, 128}},     // 64 / (128/255) + 0.5 = 128.0
        {{224, 68, 79, 224}, {255, 77, 90, 224}},  // the icon's red square at 0.88
        {{30, 9, 11, 31}, {247, 74, 90, 31}},      // a faint one loses precision, as it must
        {{200, 10, 0, 100}, {255, 26, 0, 100}},    // a channel above alpha clamps to 255
    };
    for (const auto& c : cases) {
        // The conversion works in place, so it gets a copy and the case keeps its input for the
        // failure message.
        auto pixels = c.premultiplied;
        to_straight_alpha(pixels);
        EXPECT_EQ(pixels, c.straight) << "from " << int(c.premultiplied[0]) << "," << int(c.premultiplied[1]) << ","
                                      << int(c.premultiplied[2]) << "," << int(c.premultiplied[3]);
    }
}

}  // namespace
}  // namespace qf
