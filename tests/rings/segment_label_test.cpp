#include "rings/segment_label.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "headless_imgui.h"
#include "support/headless_frame.h"
#include "ui/fonts.h"
#include "ui/screen_text.h"

// Its own namespace: test files are compiled in batches (tests/CMakeLists.txt), and its helpers'
// names are also used by other files' helpers.
namespace qf::segment_label_test {
namespace {

constexpr float PI = std::numbers::pi_v<float>;

// ImGui's built-in font at its own 13 pixels: every glyph, the fallback included, advances 7.
TEST(FitLabel, KeepsShortensOrGivesUp) {
    test::HeadlessImGui imgui;
    const ImFont& font = *ImGui::GetFont();
    ASSERT_EQ(font.FindGlyph('a')->AdvanceX, 7.0f);
    struct Case {
        std::string text;
        float max_width;
        std::optional<std::string> expected;
    };
    const std::string E = "\xE2\x80\xA6";
    const Case cases[] = {
        {"abcdef", 42, "abcdef"},                    // fits exactly
        {"abcdef", 41, "abcd" + E},                  // four characters and the ellipsis
        {"abc defgh", 35, "abc" + E},                // the kept prefix ends in a space: dropped
        {"abcdef", 21, "ab" + E},                    // two characters are the least
        {"abcdef", 20, std::nullopt},                // one character is never shown
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 35, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" + E},  // characters, not bytes
        {"", 0, ""},
        // A right-to-left name keeps its first letters (laid out after the cut: "…" on the left).
        {"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", 42, "\u2026\u05DD\u05D5\u05DC\u05E9"},
    };
    for (const Case& c : cases) EXPECT_EQ(fit_label(font, 13.0f, c.text, c.max_width), c.expected) << c.text;
}

TEST(SegmentGetsLabel, NeedsArcAndThickness) {
    // Mid-ring radius 100: an arc of exactly 24 points is too short, 24.1 is enough.
    EXPECT_FALSE(segment_gets_label(true, 90, 110, 110, 0.0f, 0.24f));
    EXPECT_TRUE(segment_gets_label(true, 90, 110, 110, 0.0f, 0.241f));
    // The label area ends at the band's inner edge.
    EXPECT_FALSE(segment_gets_label(true, 90, 110, 103.9f, 0.0f, 1.0f));
    EXPECT_TRUE(segment_gets_label(true, 90, 110, 104.0f, 0.0f, 1.0f));
    EXPECT_FALSE(segment_gets_label(false, 90, 110, 110, 0.0f, 1.0f));
}

TEST(LabelColor, BlackAtTheLabelsOpacity) {
    EXPECT_EQ(label_color(1.0f), (Color32{0, 0, 0, 215}));
    EXPECT_EQ(label_color(0.55f).a, 118);  // a queued segment's label
    EXPECT_EQ(label_color(0.0f).a, 0);
}

struct Quad {
    ImVec2 a, b, c, d;  // top-left, top-right, bottom-right, bottom-left of the glyph
    ImVec2 centre() const { return {(a.x + c.x) / 2, (a.y + c.y) / 2}; }
};

// The built-in font measured and drawn at its own size, so a glyph is its atlas bitmap.
LabelFonts native_fonts() {
    const float size = ImGui::GetFont()->FontSize;
    return {nullptr, size, nullptr, size};
}

std::vector<Quad> label_quads(const std::string& text, float mid, float span = 1.2f) {
    test::HeadlessImGui imgui;
    ImDrawList* dl = imgui.list();
    const int before = dl->VtxBuffer.Size;
    paint_segment_label(dl, 300, 300, {text, 150, mid - span / 2, mid + span / 2, 1.0f}, native_fonts());
    std::vector<Quad> quads;
    for (int i = before; i + 3 < dl->VtxBuffer.Size; i += 4)
        quads.push_back({dl->VtxBuffer[i].pos, dl->VtxBuffer[i + 1].pos, dl->VtxBuffer[i + 2].pos,
                         dl->VtxBuffer[i + 3].pos});
    return quads;
}

float angle_of(ImVec2 p) { return std::atan2(p.y - 300, p.x - 300); }

TEST(PaintSegmentLabel, GlyphsAreUprightAndReadLeftToRightInBothHalves) {
    struct Case {
        float mid;
        bool upper;
    };
    // 12 and 6 o'clock; 2 and 4 o'clock; 3 o'clock exactly follows the lower-half rule.
    const Case cases[] = {{-PI / 2, true}, {PI / 2, false}, {-PI / 6, true}, {PI / 6, false}, {0.0f, false}};
    for (const Case& c : cases) {
        const std::vector<Quad> quads = label_quads("HELLO", c.mid);
        ASSERT_EQ(quads.size(), 5u) << c.mid;
        for (const Quad& q : quads) {
            const ImVec2 m = q.centre();
            // Glyph centres sit on the label's radius.
            EXPECT_NEAR(std::hypot(m.x - 300, m.y - 300), 150, 1.0) << c.mid;
            // The glyph's "down" (top-left to bottom-left) points at the centre in the upper
            // half and away from it in the lower half, so the glyph's top faces up.
            const float down_x = q.d.x - q.a.x, down_y = q.d.y - q.a.y;
            const float to_centre = down_x * (300 - m.x) + down_y * (300 - m.y);
            EXPECT_EQ(to_centre > 0, c.upper) << c.mid;
            if (c.mid != 0.0f) {
                EXPECT_GT(down_y, 0.0f) << c.mid;  // upright on screen
            }
            // The glyph's reading direction (top-left to top-right) follows the text.
            const float along = (q.b.x - q.a.x) * (q.b.x - q.a.x) + (q.b.y - q.a.y) * (q.b.y - q.a.y);
            EXPECT_GT(along, 0.0f);
        }
        // Clockwise in the upper half, counter-clockwise in the lower half...
        for (std::size_t i = 1; i < quads.size(); ++i) {
            const float step = angle_of(quads[i].centre()) - angle_of(quads[i - 1].centre());
            EXPECT_EQ(step > 0, c.upper) << c.mid << " glyph " << i;
            // ...and each glyph's top edge points from one glyph to the next.
            const float dx = quads[i].centre().x - quads[i - 1].centre().x;
            const float dy = quads[i].centre().y - quads[i - 1].centre().y;
            EXPECT_GT(dx * (quads[i - 1].b.x - quads[i - 1].a.x) + dy * (quads[i - 1].b.y - quads[i - 1].a.y), 0.0f);
        }
        // Centred on the segment's middle angle (a bitmap sits up to a pixel off its
        // advance's middle, 0.007 radians at this radius).
        const float first = angle_of(quads.front().centre()), last = angle_of(quads.back().centre());
        EXPECT_NEAR((first + last) / 2, c.mid, 0.007) << c.mid;
    }
    // Upright at the top and bottom means reading left to right on screen.
    for (float mid : {-PI / 2, PI / 2}) {
        const std::vector<Quad> quads = label_quads("HELLO", mid);
        EXPECT_LT(quads.front().centre().x, quads.back().centre().x) << mid;
    }
}

TEST(PaintSegmentLabel, TakesGlyphsFromTheFontAtlas) {
    test::HeadlessImGui imgui;
    ImDrawList* dl = imgui.list();
    const int before = dl->VtxBuffer.Size;
    paint_segment_label(dl, 300, 300, {"H", 150, -PI / 2 - 0.5f, -PI / 2 + 0.5f, 1.0f}, native_fonts());
    ASSERT_EQ(dl->VtxBuffer.Size - before, 4);
    const ImFontGlyph* g = ImGui::GetFont()->FindGlyph('H');
    EXPECT_EQ(dl->VtxBuffer[before].uv.x, g->U0);
    EXPECT_EQ(dl->VtxBuffer[before].uv.y, g->V0);
    EXPECT_EQ(dl->VtxBuffer[before + 2].uv.x, g->U1);
    EXPECT_EQ(dl->VtxBuffer[before + 2].uv.y, g->V1);
    EXPECT_EQ(dl->VtxBuffer[before].col, to_imgui(label_color(1.0f)));
    // At 12 o'clock the glyph is unrotated and its size is the font's.
    EXPECT_NEAR(dl->VtxBuffer[before + 1].pos.x - dl->VtxBuffer[before].pos.x, g->X1 - g->X0, 1e-3);
    EXPECT_NEAR(dl->VtxBuffer[before + 3].pos.y - dl->VtxBuffer[before].pos.y, g->Y1 - g->Y0, 1e-3);
}

TEST(PaintSegmentLabel, AColourGlyphKeepsItsColoursAndTakesOnlyTheLabelsFading) {
    test::HeadlessImGui imgui;
    ImDrawList* dl = imgui.list();
    // Stands in for an emoji: the same glyph, marked as drawn in colour.
    auto* glyph = const_cast<ImFontGlyph*>(ImGui::GetFont()->FindGlyph('H'));
    glyph->Colored = 1;
    const int before = dl->VtxBuffer.Size;
    paint_segment_label(dl, 300, 300, {"HH", 150, -PI / 2 - 0.5f, -PI / 2 + 0.5f, 0.55f}, native_fonts());
    glyph->Colored = 0;
    ASSERT_EQ(dl->VtxBuffer.Size - before, 8);
    const ImU32 faded = to_imgui(label_color(0.55f));
    EXPECT_EQ(dl->VtxBuffer[before].col, (faded | ~IM_COL32_A_MASK));
    EXPECT_EQ(dl->VtxBuffer[before].col & IM_COL32_A_MASK, faded & IM_COL32_A_MASK);
}

TEST(PaintSegmentLabel, AnEmojiOfANameIsDrawnFromItsSlotInItsOwnColours) {
    test::HeadlessFrame frame;
    FontSet fonts;
    ASSERT_TRUE(build_fonts(*ImGui::GetIO().Fonts, fonts, 1.0f, 0, {U'\U0001F4C1'}));
    const ImFontGlyph* folder = fonts.arc_label->FindGlyphNoFallback(0xE4C1);
    ASSERT_NE(folder, nullptr);
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const int before = dl->VtxBuffer.Size;
    // Names reach the painter as stored; it lays them out, the emoji on its slot, once fitted.
    paint_segment_label(dl, 300, 300, {"\U0001F4C1 Fotos", 150, -PI / 2 - 0.5f, -PI / 2 + 0.5f, 1.0f},
                        {fonts.body, 11.0f, fonts.arc_label, 11.0f});
    ASSERT_EQ(dl->VtxBuffer.Size - before, 6 * 4);
    EXPECT_EQ(dl->VtxBuffer[before].uv.x, folder->U0);
    EXPECT_EQ(dl->VtxBuffer[before].uv.y, folder->V0);
    EXPECT_EQ(dl->VtxBuffer[before].col, (to_imgui(label_color(1.0f)) | ~IM_COL32_A_MASK));
    EXPECT_EQ(dl->VtxBuffer[before + 4].col, to_imgui(label_color(1.0f))) << "the letters stay dark";
}

TEST(PaintSegmentLabel, HalvesAFontBakedAtTwiceTheSize) {
    test::HeadlessImGui imgui;
    ImDrawList* dl = imgui.list();
    const ImFont* font = ImGui::GetFont();
    LabelFonts fonts = native_fonts();
    fonts.glyphs = font;
    fonts.glyph_size = font->FontSize / 2;
    const int before = dl->VtxBuffer.Size;
    paint_segment_label(dl, 300, 300, {"H", 150, -PI / 2 - 0.5f, -PI / 2 + 0.5f, 1.0f}, fonts);
    ASSERT_EQ(dl->VtxBuffer.Size - before, 4);
    const ImFontGlyph* g = font->FindGlyph('H');
    EXPECT_NEAR(dl->VtxBuffer[before + 1].pos.x - dl->VtxBuffer[before].pos.x, (g->X1 - g->X0) / 2, 1e-3);
}

TEST(PaintSegmentLabel, SpacesAdvanceButDrawNothing) {
    const std::vector<Quad> spaced = label_quads("A B", -PI / 2);
    ASSERT_EQ(spaced.size(), 2u);
    const std::vector<Quad> tight = label_quads("AB", -PI / 2);
    ASSERT_EQ(tight.size(), 2u);
    const auto gap = [](const std::vector<Quad>& q) { return q[1].centre().x - q[0].centre().x; };
    EXPECT_NEAR(gap(spaced), 2 * gap(tight), 0.5);
}

TEST(PaintSegmentLabel, NothingWhenTheTextCannotBeFitted) {
    // radius x span - 12 = 150 x 0.1 - 12 = 3 points: not even two characters.
    EXPECT_TRUE(label_quads("HELLO", -PI / 2, 0.1f).empty());
    // 150 x 0.3 - 12 = 33: "HEL…" (4 x 7 = 28); the ellipsis is a glyph too.
    EXPECT_EQ(label_quads("HELLO", -PI / 2, 0.3f).size(), 4u);
    EXPECT_EQ(label_quads("HELLO", -PI / 2, 0.5f).size(), 5u);
}

}  // namespace
}  // namespace qf::segment_label_test
