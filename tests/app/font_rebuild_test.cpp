// The fonts for a scanned name's glyphs and for a new scale are baked on a worker and taken
// between frames; frames of the application on a headless context over a real scan.
#include <gtest/gtest.h>

#include <imgui.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "app/app_frame.h"
#include "support/temp_dir.h"
#include "ui/theme.h"

namespace qf {
namespace {

using test::app_frame;
using test::frames_until;
using test::headless_app;
using test::HeadlessFrame;
using test::TempDir;

// A kanji no interface text uses: only a name can bring it into the atlas.
constexpr ImWchar NAME_ONLY = 0x6F23;

bool has_glyph(const ImFont* font, ImWchar c) { return font && font->FindGlyphNoFallback(c) != nullptr; }

// The style's scroll bar width at a scale.
float scrollbar_at(float pixels_per_point) {
    ImGuiStyle style;
    make_style(style, dark_theme(), pixels_per_point);
    return style.ScrollbarSize;
}

// Every font the application draws with sits in the atlas the context draws from.
void expect_fonts_in_context_atlas(const App& app) {
    const ImFontAtlas* shown = ImGui::GetIO().Fonts;
    for (const ImFont* font : {app.ui.fonts.small, app.ui.fonts.body, app.ui.fonts.button, app.ui.fonts.arc_label,
                               app.ui.fonts.wordmark}) {
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->ContainerAtlas, shown);
        EXPECT_TRUE(shown->Fonts.contains(const_cast<ImFont*>(font)));
    }
    EXPECT_EQ(ImGui::GetIO().FontDefault, app.ui.fonts.body);
}

struct ScannedName {
    TempDir dir;
    HeadlessFrame frame;
    std::unique_ptr<App> app;

    ScannedName() {
        dir.write_file("\xE6\xBC\xA3.txt", "x");  // U+6F23
        app = headless_app({dir.path.string()});
        EXPECT_FALSE(has_glyph(app->ui.fonts.body, NAME_ONLY));
        // The frame that receives the scan notes the name's glyph; the next one starts the build.
        EXPECT_TRUE(frames_until(*app, [&] { return app->home.background_scans.empty() && !app->home.scan_job; }));
    }
};

TEST(FontRebuild, ANamesGlyphIsBakedOnAWorkerAndTakenBetweenFrames) {
    ScannedName s;
    App& app = *s.app;
    ASSERT_TRUE(app.ui.name_glyphs.contains(NAME_ONLY));
    EXPECT_FALSE(app_prepare_frame(app)) << "no new fonts for this frame";
    // The frame went on with the fonts it had: the build runs elsewhere.
    ASSERT_TRUE(app.font_rebuild.pending);
    EXPECT_FALSE(has_glyph(app.ui.fonts.body, NAME_ONLY));
    const ImFontAtlas* context_atlas = ImGui::GetIO().Fonts;

    ASSERT_TRUE(frames_until(app, [&] { return !app.font_rebuild.pending; }));
    EXPECT_EQ(ImGui::GetIO().Fonts, context_atlas) << "the context keeps its atlas object";
    for (const ImFont* font : {app.ui.fonts.body, app.ui.fonts.small, app.ui.fonts.arc_label})
        EXPECT_TRUE(has_glyph(font, NAME_ONLY));
    EXPECT_FALSE(has_glyph(app.ui.fonts.button, NAME_ONLY)) << "buttons draw only the interface's texts";
    expect_fonts_in_context_atlas(app);
    // The glyph is drawn from the new atlas's pixels.
    const ImFontGlyph* glyph = app.ui.fonts.body->FindGlyphNoFallback(NAME_ONLY);
    EXPECT_GT(glyph->X1, glyph->X0);
    EXPECT_GT(glyph->V1, glyph->V0);
    EXPECT_GT(context_atlas->TexWidth, 0);

    // Nothing new in the names: no other build starts, and frames draw on.
    app_frame(app, 100.0);
    EXPECT_FALSE(app.font_rebuild.pending);
    ImGui::NewFrame();
    ImGui::Begin("text");
    ImGui::PushFont(app.ui.fonts.body);
    ImGui::TextUnformatted("\xE6\xBC\xA3.txt");
    ImGui::PopFont();
    ImGui::End();
    ImGui::Render();
}

// The scale the interface is drawn at, its style's sizes and its fonts' sizes agree.
void expect_one_scale(const App& app) {
    const float ppp = app.ui.pixels_per_point;
    EXPECT_EQ(app.ui.fonts.pixels_per_point, ppp);
    EXPECT_EQ(app.ui.fonts.body->FontSize, std::round(13.5f * ppp));
    EXPECT_EQ(ImGui::GetStyle().ScrollbarSize, scrollbar_at(ppp));
}

TEST(FontRebuild, ANewScaleShowsAllAtOnceWhenItsFontsAreReady) {
    ScannedName s;
    App& app = *s.app;
    app_frame(app, 10.0);
    ASSERT_TRUE(app.font_rebuild.pending) << "the name's glyph is being baked";
    const float ppp_before = app.ui.pixels_per_point;
    expect_one_scale(app);
    // A new scale while the name's build runs: that build is abandoned for one at the new scale,
    // and the frames go on at the old scale meanwhile.
    app.settings.ui_scale = UiScale::Larger;
    app_frame(app, 11.0);
    ASSERT_TRUE(app.font_rebuild.pending);
    EXPECT_NE(app.font_rebuild.pixels_per_point, ppp_before);
    EXPECT_EQ(app.ui.pixels_per_point, ppp_before);
    expect_one_scale(app);
    double now = 11.0;
    ASSERT_TRUE(frames_until(app, [&] {
        expect_one_scale(app);
        return app.ui.pixels_per_point != ppp_before;
    }));
    EXPECT_GT(app.ui.pixels_per_point, ppp_before);
    EXPECT_TRUE(has_glyph(app.ui.fonts.body, NAME_ONLY)) << "the new scale's fonts carry the name's glyph";
    EXPECT_FALSE(app.font_rebuild.pending);
    expect_fonts_in_context_atlas(app);
    // Back to the first scale: the same again, and nothing built twice.
    app.settings.ui_scale = UiScale::Auto;
    ASSERT_TRUE(frames_until(app, [&] {
        expect_one_scale(app);
        return app.ui.pixels_per_point == ppp_before;
    }));
    for (int i = 0; i < 3; ++i) app_frame(app, now += 1.0);
    EXPECT_FALSE(app.font_rebuild.pending);
    EXPECT_TRUE(has_glyph(app.ui.fonts.body, NAME_ONLY));
}

}  // namespace
}  // namespace qf
