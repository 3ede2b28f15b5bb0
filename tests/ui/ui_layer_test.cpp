// Our layer over Dear ImGui: text as it reaches the screen, the display scale, glyph ranges,
// the font chain with real system fonts, and the per-frame keys.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>

#include "support/headless_frame.h"
#include "ui/display_scale.h"
#include "ui/points.h"
#include "ui/fonts.h"
#include "ui/key_input.h"
#include "ui/pictograph_glyphs.h"
#include "ui/screen_text.h"

namespace qf {
namespace {

TEST(ScreenText, ControlCharactersAndBrokenBytesBecomeReplacementSignsTheRestStays) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {{"100% ##done", "100% ##done"},
                          {"a\tb\nc", "a\uFFFDb\uFFFDc"},
                          {std::string("x\0y", 3), "x\uFFFDy"},
                          {"del\x7F", "del\uFFFD"},
                          {"c1\xC2\x85", "c1\uFFFD"},
                          {"bad\xFF", "bad\uFFFD"},
                          {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},
                          // Emoji go to their atlas slots, one each, without joiners and style
                          // selectors; other characters beyond 16 bits, and a name's own
                          // private-use characters where the slots are, are one sign each.
                          {"\U0001F4C1 music \U0001F3B5", "\uE4C1 music \uE3B5"},
                          {"\U0001F468\u200D\U0001F469\u2764\uFE0F", "\uE468\uE469\u2764"},
                          {"\U00020000\U0001D400", "\uFFFD\uFFFD"},
                          {"\uE000\uEAFF\uEB00", "\uFFFD\uFFFD\uEB00"},
                          // Hebrew reads right to left: drawn reversed, digits and Latin runs kept.
                          {"\u05E9\u05DC\u05D5\u05DD", "\u05DD\u05D5\u05DC\u05E9"},
                          {"\u05E9\u05DC\u05D5\u05DD 2024", "2024 \u05DD\u05D5\u05DC\u05E9"},
                          {"notes \u05D0\u05D1.txt", "notes \u05D1\u05D0.txt"},
                          // Arabic is joined: "salam" in its final, medial and initial forms, reversed.
                          {"\u0633\u0644\u0627\u0645", "\uFEE1\uFEFC\uFEB3"}};
    for (const Case& c : cases) EXPECT_EQ(screen_text(c.in), c.out) << c.in;
}

// A name cut to fit keeps its beginning in reading order: a right-to-left name is cut before it is
// laid out, so its first letters stay and the "…" stands at its end, which is the left side.
// ImGui's built-in font advances 7 pixels for every glyph, the fallback included.
TEST(ScreenText, ANameIsCutInReadingOrderThenLaidOut) {
    test::HeadlessFrame frame(true);
    const ImFont& font = *ImGui::GetIO().Fonts->Fonts[0];
    ASSERT_EQ(font.FindGlyph(0x05E9)->AdvanceX, 7.0f);
    struct Case {
        std::string name;
        float width;
        std::string shown;
    };
    const Case cases[] = {
        {"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD.txt", 91, screen_text("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD.txt")},
        // Five of its characters fit with the "…"; the space before it goes.
        {"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD.txt", 42, "\u2026\u05DD\u05D5\u05DC\u05E9"},
        // Arabic keeps its first word, joined as it is when cut there.
        {"\u0645\u0647\u0645\u0629 \u062C\u062F\u0627.bin", 42, screen_text("\u0645\u0647\u0645\u0629\u2026")},
        {"notes \u05D0\u05D1\u05D2.txt", 42, "notes\u2026"},
        {"\u05E9\u05DC\u05D5\u05DD", 6, ""},  // not even the "…"
    };
    for (const Case& c : cases) EXPECT_EQ(fit_screen_text(font, 13.0f, c.name, c.width), c.shown) << c.name;
    // The chart's labels keep two characters at least.
    EXPECT_EQ(cut_screen_text(font, 13.0f, "\u05E9\u05DC\u05D5\u05DD", 21, 2), "\u2026\u05DC\u05E9");
    EXPECT_EQ(cut_screen_text(font, 13.0f, "\u05E9\u05DC\u05D5\u05DD", 20, 2), std::nullopt);
}

TEST(DisplayScale, XftDpiFirstThenGdkScaleElseOne) {
    struct Case {
        std::optional<std::string> resources;
        const char* gdk;
        float scale;
    };
    const Case cases[] = {{"Xft.dpi:\t144\nXft.antialias:\t1\n", nullptr, 1.5f},
                          {"Xcursor.size: 24\nXft.dpi: 192", "1", 2.0f},
                          {"Xft.antialias: 1\n", "2", 2.0f},
                          {"Xft.dpi: nonsense\n", nullptr, 1.0f},
                          {"Xft.dpi: -96\n", "3", 3.0f},
                          {std::nullopt, "0", 1.0f},
                          {std::nullopt, "2x", 1.0f},
                          {std::nullopt, nullptr, 1.0f}};
    for (const Case& c : cases) {
        const auto res = c.resources ? std::optional<std::string_view>(*c.resources) : std::nullopt;
        EXPECT_FLOAT_EQ(display_scale_from(res, c.gdk), c.scale) << c.resources.value_or("-");
    }
    EXPECT_FLOAT_EQ(points_to_pixels(13.5f, 1.15f), 15.525f);
    EXPECT_FLOAT_EQ(points_to_pixels(13.5f, 1.15f, true), 16.0f);
}

TEST(GlyphRanges, SortedMergedZeroEndedAndOnlyTheBasicPlane) {
    EXPECT_EQ(glyph_ranges({U'c', U'a', U'b', U'x', U'\U0001F600', U'a'}),
              (std::vector<ImWchar16>{'a', 'c', 'x', 'x', 0}));
    EXPECT_EQ(glyph_ranges({}), std::vector<ImWchar16>{0});
    // The emoji slots are never baked from a text face: they hold the emoji drawn apart.
    EXPECT_EQ(glyph_ranges({U'\uE000', U'\uE4C1', U'\uEAFF', U'\uEB00'}), (std::vector<ImWchar16>{0xEB00, 0xEB00, 0}));
    const std::vector<char32_t> cps = interface_code_points();
    // Japanese of the language tables, the warning, at-least, cloud and replacement signs are there.
    for (const char32_t c : {U'\u30B9', U'\u26A0', U'\uFFFD', U'\u00E9', U'\u2265', U'\u2601'}) {
        EXPECT_NE(std::find(cps.begin(), cps.end(), c), cps.end()) << static_cast<unsigned>(c);
    }
}

TEST(Fonts, TheChainBakesJapaneseAndTheSignsTheDefaultFaceLacks) {
    test::HeadlessFrame frame;
    const std::vector<FontFace> chain = font_chain(0);
    ASSERT_GE(chain.size(), 3u);
    EXPECT_NE(chain[0].path.find("NotoSans-"), std::string::npos);
    EXPECT_NE(chain[2].path.find("CJK"), std::string::npos);
    EXPECT_GT(font_chain(8).size(), chain.size()) << "Thai names bring the Thai face";

    FontSet fonts;
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const std::size_t heap_before = mallinfo2().uordblks;
    ASSERT_TRUE(build_fonts(atlas, fonts, 1.5f, 0, {U'\u6F22'}));
    // The files are read in place, not copied per size (the CJK collection alone is about
    // 20 MB), and nothing of the build's input is kept.
    const std::size_t heap_growth = mallinfo2().uordblks - heap_before;
    EXPECT_LT(heap_growth, std::size_t{24} << 20) << heap_growth;
    EXPECT_TRUE(atlas.ConfigData.empty());
    // A name's character is in the sizes that draw names, not in the buttons'.
    EXPECT_NE(fonts.small->FindGlyphNoFallback(0x6F22), nullptr);
    EXPECT_NE(fonts.arc_label->FindGlyphNoFallback(0x6F22), nullptr);
    EXPECT_EQ(fonts.button->FindGlyphNoFallback(0x6F22), nullptr);
    EXPECT_NE(fonts.button->FindGlyphNoFallback(0x30B9), nullptr) << "the Japanese interface's own texts";
    ASSERT_TRUE(fonts.body && fonts.small && fonts.button && fonts.arc_label);
    EXPECT_FLOAT_EQ(fonts.body->FontSize, 20.0f);   // round(13.5 x 1.5)
    EXPECT_FLOAT_EQ(fonts.small->FontSize, 17.0f);  // round(11.5 x 1.5)
    // Sizes in large type are baked at the sizes they are drawn at, not the body font drawn large.
    ASSERT_TRUE(fonts.figure && fonts.large_figure);
    EXPECT_FLOAT_EQ(fonts.figure->FontSize, 42.0f);        // 28 x 1.5
    EXPECT_FLOAT_EQ(fonts.large_figure->FontSize, 51.0f);  // 34 x 1.5
    for (const char c : std::string_view("0123456789.,KMGTPB ")) EXPECT_NE(fonts.figure->FindGlyphNoFallback(c), nullptr) << c;
    EXPECT_EQ(figure_font(fonts, FIGURE_TEXT_POINTS, fonts.body), fonts.figure);
    EXPECT_EQ(figure_font(fonts, LARGE_FIGURE_TEXT_POINTS, fonts.body), fonts.large_figure);
    EXPECT_EQ(figure_font(fonts, 15, fonts.body), fonts.body);
    for (const ImWchar c : {ImWchar(0x30B9), ImWchar(0x26A0), ImWchar(0x2B06), ImWchar(0x6F22), ImWchar('A')}) {
        EXPECT_NE(fonts.body->FindGlyphNoFallback(c), nullptr) << c;
    }
    EXPECT_EQ(fonts.body->FindGlyphNoFallback(0x6F23), nullptr) << "only the glyphs asked for are baked";
    // The CJK collection is mapped once, however many sizes use it.
    std::size_t cjk = 0;
    for (const MappedFont& m : fonts.mapped) cjk += m.path.find("CJK") != std::string::npos;
    EXPECT_EQ(cjk, 1u);
    // The glyph index ends at the highest glyph but the fallback sign (U+FFFD, which control
    // characters show as), and that sign and what no face has still draw as before.
    for (ImFont* font : {fonts.body, fonts.small, fonts.button, fonts.arc_label}) {
        ASSERT_EQ(font->FallbackChar, 0xFFFD);
        EXPECT_LT(font->IndexLookup.Size, 0xA000) << font->FontSize;
        EXPECT_EQ(font->IndexAdvanceX.Size, font->IndexLookup.Size);
        EXPECT_LE(font->IndexLookup.Capacity, font->IndexLookup.Size) << "the space given back";
        EXPECT_EQ(font->FindGlyph(0xFFFD), font->FallbackGlyph);
        EXPECT_EQ(font->FindGlyph(0xF123), font->FallbackGlyph);
        EXPECT_FLOAT_EQ(font->GetCharAdvance(0xFFFD), font->FallbackGlyph->AdvanceX);
        EXPECT_EQ(font->FindGlyph(0x30B9), font->FindGlyphNoFallback(0x30B9));
        EXPECT_NE(font->FindGlyph(0x30B9), font->FallbackGlyph);
        EXPECT_FLOAT_EQ(font->CalcTextSizeA(font->FontSize, 1e9f, 0.0f, "\xEF\xBF\xBD").x, font->FallbackGlyph->AdvanceX);
    }
    FontSet again = std::move(fonts);
    ASSERT_TRUE(build_fonts(atlas, again, 1.0f, 0, {}));
    EXPECT_EQ(again.mapped.size(), chain.size());
}

TEST(Fonts, EmojiOfNamesGetColourGlyphsAtTheirSlotsOnTheBaseline) {
    test::HeadlessFrame frame;
    const auto emoji_face = pictograph_face();
    ASSERT_TRUE(emoji_face) << "the colour emoji face is one of the project's packages";
    FontSet fonts;
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    // A folder, a note, and a code point of the block that no face has.
    ASSERT_TRUE(build_fonts(atlas, fonts, 2.0f, 0, {U'\U0001F4C1', U'\U0001F3B5', U'\U0001FAFF'}));
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    ASSERT_NE(pixels, nullptr);
    for (ImFont* font : {fonts.body, fonts.small, fonts.arc_label}) {
        const ImFontGlyph* folder = font->FindGlyphNoFallback(0xE4C1);
        ASSERT_NE(folder, nullptr);
        EXPECT_TRUE(folder->Colored);
        EXPECT_NE(font->FindGlyphNoFallback(0xE3B5), nullptr);
        EXPECT_EQ(font->FindGlyphNoFallback(0xEAFF), nullptr) << "no face has it: the fallback sign shows";
        // About as tall as the text and standing on its baseline, a little below it at most.
        const float glyph_height = folder->Y1 - folder->Y0;
        EXPECT_GT(glyph_height, font->FontSize * 0.6f);
        EXPECT_LE(glyph_height, font->FontSize * 1.2f);
        EXPECT_LT(folder->Y0, font->Ascent);
        EXPECT_GT(folder->Y1, font->Ascent - 1);
        EXPECT_LT(folder->Y1, font->Ascent + font->FontSize * 0.35f);
        EXPECT_GE(folder->AdvanceX, folder->X1 - 1);
        // Its pixels are in colour (the folder is yellow), not the white coverage of text.
        int coloured = 0;
        const int x0 = static_cast<int>(folder->U0 * width), x1 = static_cast<int>(folder->U1 * width);
        const int y0 = static_cast<int>(folder->V0 * height), y1 = static_cast<int>(folder->V1 * height);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = pixels + (static_cast<std::size_t>(y) * width + x) * 4;
                coloured += p[3] > 128 && p[0] > p[2] + 60;
            }
        }
        EXPECT_GT(coloured, (x1 - x0) * (y1 - y0) / 8) << "of " << (x1 - x0) << "x" << (y1 - y0);
    }
    EXPECT_EQ(fonts.button->FindGlyphNoFallback(0xE4C1), nullptr) << "buttons draw only the interface's texts";
    // The text a name becomes draws the emoji glyph, not the fallback.
    const std::string shown = screen_text("\U0001F4C1");
    EXPECT_EQ(fonts.body->FindGlyph(static_cast<ImWchar>(0xE4C1)), fonts.body->FindGlyphNoFallback(0xE4C1));
    EXPECT_EQ(shown, "\uE4C1");
    // Drawn in dark text, the emoji keeps its colours while the letter takes the text's.
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.PushClipRect(ImVec2(0, 0), ImVec2(1000, 1000));
    list.PushTextureID(atlas.TexID);
    ImDrawList* dl = &list;
    const int before = dl->VtxBuffer.Size;
    const std::string text = shown + "A";
    dl->AddText(fonts.body, fonts.body->FontSize, ImVec2(10, 10), IM_COL32(10, 20, 30, 255), text.c_str());
    ASSERT_EQ(dl->VtxBuffer.Size - before, 8);
    EXPECT_EQ(dl->VtxBuffer[before].col, IM_COL32(255, 255, 255, 255));
    EXPECT_EQ(dl->VtxBuffer[before + 4].col, IM_COL32(10, 20, 30, 255));
}

TEST(Fonts, AnOutlineFaceIsDrawnAsCoverageThatTakesTheTextColour) {
    const std::vector<FontFace> chain = font_chain(0);
    ASSERT_FALSE(chain.empty());
    FontSet fonts;  // only for its mapping of the file
    std::string bytes;
    {
        FILE* f = std::fopen(chain[0].path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
        std::fclose(f);
    }
    const PictographSource source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), chain[0].index};
    const auto a = draw_pictograph(source, U'A', 20.0f);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->colour);
    EXPECT_GT(a->height, 8);
    EXPECT_LT(a->height, 20);
    EXPECT_NEAR(a->top, static_cast<float>(a->height), 1.0f) << "a capital stands on the baseline";
    int covered = 0;
    for (std::size_t i = 0; i < a->rgba.size(); i += 4) {
        EXPECT_EQ(a->rgba[i], 255);
        covered += a->rgba[i + 3] > 200;
    }
    EXPECT_GT(covered, 10);
    EXPECT_FALSE(draw_pictograph(source, U'\U0001F4C1', 20.0f)) << "a face without the character draws nothing";
}

TEST(KeyInput, APressAndReleaseInOneFrameIsSeenOnceWithTheModifiersOfItsEvent) {
    test::HeadlessFrame frame(true);
    ImGuiIO& io = ImGui::GetIO();
    KeyInput keys;
    const KeyMods ctrl{true, false, false, false};
    feed_key(keys, io, SDL_SCANCODE_Z, true, ctrl);
    feed_key(keys, io, SDL_SCANCODE_LCTRL, false, KeyMods{});  // Ctrl let go before the frame
    feed_key(keys, io, SDL_SCANCODE_Z, false, KeyMods{});
    EXPECT_TRUE(io.KeysDown[SDL_SCANCODE_Z]) << "the release waits for the next frame";
    EXPECT_TRUE(take_ctrl_key(keys, io, SDL_SCANCODE_Z));
    EXPECT_FALSE(take_ctrl_key(keys, io, SDL_SCANCODE_Z)) << "taken once";
    EXPECT_FALSE(io.KeysDown[SDL_SCANCODE_Z]) << "consumed: no widget sees it";
    begin_key_frame(keys, io);
    EXPECT_FALSE(io.KeysDown[SDL_SCANCODE_Z]);
    EXPECT_TRUE(keys.held_consumed.empty());

    // Plain keys: not with a modifier, not while a text field takes the keys.
    feed_key(keys, io, SDL_SCANCODE_ESCAPE, true, KeyMods{});
    feed_key(keys, io, SDL_SCANCODE_LEFT, true, KeyMods{false, true, false, false});
    EXPECT_TRUE(plain_key_pressed(keys, io, SDL_SCANCODE_ESCAPE));
    EXPECT_FALSE(plain_key_pressed(keys, io, SDL_SCANCODE_LEFT));
    io.WantTextInput = true;
    EXPECT_FALSE(plain_key_pressed(keys, io, SDL_SCANCODE_ESCAPE));
    io.WantTextInput = false;

    // A consumed key held down stays hidden until it is released.
    begin_key_frame(keys, io);
    feed_key(keys, io, SDL_SCANCODE_R, true, ctrl);
    EXPECT_TRUE(take_ctrl_key(keys, io, SDL_SCANCODE_R));
    begin_key_frame(keys, io);
    io.KeysDown[SDL_SCANCODE_R] = true;  // as ImGui would keep it while held
    hide_consumed_keys(keys, io);
    EXPECT_FALSE(io.KeysDown[SDL_SCANCODE_R]);
    feed_key(keys, io, SDL_SCANCODE_R, false, KeyMods{});
    EXPECT_TRUE(keys.held_consumed.empty());
}

}  // namespace
}  // namespace qf
