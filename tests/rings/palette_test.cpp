/*
 * Tests the chart's colour rules as exact numbers, from hue, saturation and brightness to the
 * encoded 8-bit colour. A small tree supplies one node of each sort that the rules tell apart, and
 * segments without a node pass NO_NODE instead. The position around the circle first goes through
 * hue_arg_of, and node_hsva combines the result with palette, kind and depth. The final tests
 * cover the conversion to colours and the blend of positions during a zoom.
 */
#include "rings/palette.h"

#include <gtest/gtest.h>

#include "chart_fixture.h"

namespace qf {
namespace {

// Holds a folder, a file, a lump and a space entry under one root, so a case can pick its rule by
// name.
struct Fixture {
    ScanRecord rec = test::record_of(make_folder_entry(
        "/root", {make_folder_entry("dir", {test::file("a", 5)}), test::file("f", 4), test::lump(3, 2),
                  test::space("System & hidden space", 1)}));
    const std::vector<TreeNode>& nodes() const { return rec.tree->nodes; }
    std::uint32_t named(std::string_view n) const { return test::node_named(*rec.tree, {n}); }
};

// Checks the colour before encoding, where the factors of each rule can still be read off.
TEST(NodeHsva, FollowsThePaletteKindAndDepthRules) {
    const Fixture fx;
    const float p0 = hue_arg_of(0.0f);
    struct Case {
        Palette palette;
        SegmentKind kind;
        const char* node;  // nullptr: not a node segment
        float p;
        float depth;
        Hsva expected;
    };
    // Folders on ring 1 start from saturation 0.62 and brightness 0.93, which the palettes then
    // alter; Vivid's 0.837 is 0.62 times 1.35. Mono keeps its hue and turns position into
    // brightness instead: 0.83 at position 0, and 0.83 + 0.15 * 0.99 = 0.9785 at 0.99.
    const Case cases[] = {
        {Palette::Rainbow, SegmentKind::Node, "dir", p0, 1, {0.58f, 0.62f, 0.93f, 1}},
        {Palette::Rainbow, SegmentKind::Node, "dir", p0, 10, {0.58f, 0.3f, 0.5f, 1}},
        {Palette::Rainbow, SegmentKind::Node, "dir", p0, 0.3f, {0.58f, 0.62f, 0.93f, 1}},  // below 1 counts as k 0
        {Palette::Vivid, SegmentKind::Node, "dir", p0, 1, {0.58f, 0.837f, 0.93f, 1}},
        {Palette::Cyberpunk, SegmentKind::Node, "dir", p0, 1, {0.5f, 0.899f, 0.99f, 1}},
        {Palette::Mono, SegmentKind::Node, "dir", p0, 1, {0.6f, 0.093f, 0.83f, 1}},
        {Palette::Mono, SegmentKind::Node, "dir", hue_arg_of(0.99f), 1, {0.6f, 0.093f, 0.9785f, 1}},
        {Palette::Rainbow, SegmentKind::Node, "f", p0, 3, {0.58f, 0.25f, 0.70f, 1}},
        {Palette::Pastel, SegmentKind::Node, "smaller files", p0, 4, {0.58f, 0.066f, 0.63f, 1}},
        {Palette::Ocean, SegmentKind::Node, "System & hidden space", p0, 7, {0.62f, 0.08f, 0.66f, 1}},
        {Palette::Sunset, SegmentKind::SmallItems, nullptr, p0, 2, {0, 0, 0.42f, 1}},
        {Palette::Space, SegmentKind::Files, nullptr, p0, 2, {0.62f, 0.138f, 0.48f, 1}},
    };
    for (const Case& c : cases) {
        // Segments such as gathered small items stand for no single node, so their colour has to
        // come from the kind alone.
        const std::uint32_t node = c.node ? fx.named(c.node) : NO_NODE;
        const Hsva got = node_hsva(fx.nodes(), c.palette, c.kind, node, c.p, c.depth);
        const std::string where = std::string(c.node ? c.node : "segment") + " palette " +
                                  std::to_string(static_cast<int>(c.palette));
        EXPECT_NEAR(got.h, c.expected.h, 1e-4) << where;
        EXPECT_NEAR(got.s, c.expected.s, 1e-4) << where;
        EXPECT_NEAR(got.v, c.expected.v, 1e-4) << where;
        EXPECT_EQ(got.a, 1.0f) << where;
    }
}

// No palette is passed: queued items look the same in each of them, and only kind and depth change
// the shade.
TEST(QueuedHsva, UsesTheRedFamily) {
    const Fixture fx;
    const Hsva file = queued_hsva(fx.nodes(), SegmentKind::Node, fx.named("f"), 2.0f);
    EXPECT_NEAR(file.h, 0.99f, 1e-6);
    EXPECT_NEAR(file.s, 0.56f, 1e-6);
    EXPECT_NEAR(file.v, 0.71f, 1e-6);
    const Hsva files = queued_hsva(fx.nodes(), SegmentKind::Files, NO_NODE, 5.0f);
    EXPECT_NEAR(files.s, 0.48f, 1e-6);
    EXPECT_NEAR(files.v, 0.62f, 1e-6);
}

// Compares the colour for a bare position with that of a real folder on ring 1, so the two can't
// drift apart. The fixed value at the end guards against both changing together.
TEST(PaletteColor, IsTheTopLevelFolderColour) {
    const Fixture fx;
    const std::uint32_t dir = fx.named("dir");
    for (Palette palette : {Palette::Rainbow, Palette::Pastel, Palette::Vivid, Palette::Ocean, Palette::Sunset,
                            Palette::Space, Palette::SciFi, Palette::Cyberpunk, Palette::Mono}) {
        for (float pos : {0.0f, 0.3f, 0.5f, 0.99f}) {
            const float p = hue_arg_of(pos);
            EXPECT_EQ(palette_color(palette, p),
                      hsva_to_color(node_hsva(fx.nodes(), palette, SegmentKind::Node, dir, p, 1.0f)))
                << static_cast<int>(palette) << " at " << pos;
        }
    }
    // Hue 0.58 at s 0.62, v 0.93 read as linear light and encoded.
    EXPECT_EQ(palette_color(Palette::Rainbow, 0.58f), rgb(160, 211, 247));
}

// Whole turns of hue are dropped, also negative ones: 1.25 and -0.75 both mean 0.25.
TEST(HsvaToColor, EncodesLinearLightAndWrapsTheHue) {
    EXPECT_EQ(hsva_to_color({1.25f, 0.5f, 0.8f, 1}), hsva_to_color({0.25f, 0.5f, 0.8f, 1}));
    EXPECT_EQ(hsva_to_color({-0.75f, 0.5f, 0.8f, 1}), hsva_to_color({0.25f, 0.5f, 0.8f, 1}));
    EXPECT_EQ(hsva_to_color({0, 0, 1, 1}), WHITE);
    EXPECT_EQ(hsva_to_color({0, 0, 0.5f, 1}), rgb(188, 188, 188));  // linear 0.5 is sRGB 188
    // Alpha is applied after encoding: full red encodes to 255 and half of that is 128. Halving
    // the linear value first would have given 188.
    EXPECT_EQ(hsva_to_color({0, 1, 1, 0.5f}), (Color32{128, 0, 0, 128}));  // premultiplied
}

TEST(MixPalettePosition, BlendsFromTheMiddleToTheZoomedRule) {
    struct Case {
        Palette palette;
        double t;
        float base, rel_start, rel_end;
        float expected;
    };
    const Case cases[] = {
        {Palette::Rainbow, 0.0, 0.7f, 0.2f, 0.4f, 0.3f},   // t 0: the middle of the span
        {Palette::Rainbow, 1.0, 0.9f, 0.5f, 0.6f, 0.05f},  // 0.9 + 0.15 wraps
        {Palette::Ocean, 1.0, 0.8f, 0.5f, 0.6f, 0.65f},    // near the top the gradient turns back
        {Palette::Ocean, 1.0, 0.6f, 0.5f, 0.6f, 0.75f},
        {Palette::Rainbow, 0.5, 0.1f, 0.0f, 1.8f, 0.0f},  // middle 0.9, target 0.1: the short way, to 0
        {Palette::Ocean, 1.0, 0.8f, 1.0f, 1.0f, 0.5f},
        {Palette::Mono, 3.0, 0.2f, 0.5f, 0.5f, 0.35f},  // t clamps to 1
    };
    for (const Case& c : cases) {
        const float got = mix_palette_position(c.palette, c.t, c.base, c.rel_start, c.rel_end);
        // Position 1 and position 0 are the same place on the circle, so a result a rounding step
        // below 1 is folded to just below 0 before the comparison.
        const float wrapped = got > 0.999f ? got - 1.0f : got;
        EXPECT_NEAR(wrapped, c.expected, 1e-5) << c.base << " " << c.rel_start << " t " << c.t;
    }
}

// With t at 0 the base has no influence, and the span 0.2 to 0.4 is coloured by its middle, 0.3.
TEST(NodeColor, ColoursBySpanMiddleWithoutZoom) {
    const Fixture fx;
    const std::uint32_t dir = fx.named("dir");
    EXPECT_EQ(node_color(fx.nodes(), Palette::Rainbow, 0.0, 0.0f, SegmentKind::Node, dir, 0.2f, 0.4f),
              palette_color(Palette::Rainbow, hue_arg_of(0.3f)));
}

}  // namespace
}  // namespace qf
