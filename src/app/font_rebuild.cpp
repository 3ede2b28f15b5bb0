#include "app/font_rebuild.h"

#include <imgui.h>

#include <utility>
#include <vector>

#include "app/app.h"
#include "platform/thread.h"
#include "ui/fonts.h"

namespace qf {

struct RebuiltFonts {
    ImFontAtlas atlas;
    FontSet fonts;
};

namespace {

std::vector<char32_t> wanted_glyphs(const App& app) {
    return {app.ui.name_glyphs.begin(), app.ui.name_glyphs.end()};
}

// What the names ask for becomes what the fonts are (being) built for.
void mark_applied(App& app) {
    app.script_bits.applied = app.script_bits.seen;
    app.ui.baked_name_glyphs = app.ui.name_glyphs.size();
}

// The scale the interface is drawn at is the one its fonts were baked for.
void fonts_installed(App& app) {
    ImGui::GetIO().FontDefault = app.ui.fonts.body;
    app.ui.pixels_per_point = app.ui.fonts.pixels_per_point;
    schedule_memory_release(app.memory_release);
}

}  // namespace

void rebuild_fonts_now(App& app, float pixels_per_point) {
    mark_applied(app);
    build_fonts(*ImGui::GetIO().Fonts, app.ui.fonts, pixels_per_point, app.script_bits.applied, wanted_glyphs(app));
    fonts_installed(app);
}

void start_font_rebuild(App& app, float pixels_per_point) {
    FontRebuild& rebuild = app.font_rebuild;
    if (rebuild.pending && rebuild.pixels_per_point == pixels_per_point) return;
    const bool scale_changed = app.ui.fonts.pixels_per_point != pixels_per_point;
    const bool scripts_changed = app.script_bits.seen != app.script_bits.applied;
    const bool glyphs_changed = app.ui.name_glyphs.size() != app.ui.baked_name_glyphs;
    // A build for another scale carries glyphs the shown fonts may lack: one is needed anyway.
    if (!rebuild.pending && !scale_changed && !scripts_changed && !glyphs_changed) return;
    rebuild.pending.reset();
    auto build = std::make_shared<RebuiltFonts>();
    // The files mapped so far are mapped once: the new set starts with them (they are never
    // unmapped, so the set the window drops leaves them to this one).
    build->fonts.mapped = app.ui.fonts.mapped;
    const std::uint8_t scripts = app.script_bits.seen;
    std::vector<char32_t> glyphs = wanted_glyphs(app);
    auto [sender, receiver] = make_channel<std::shared_ptr<RebuiltFonts>>();
    spawn_detached(
        "font-build", [build, pixels_per_point, scripts, glyphs = std::move(glyphs), sender = std::move(sender),
                       repaint = app.repaint]() mutable {
            build_fonts(build->atlas, build->fonts, pixels_per_point, scripts, glyphs);
            // Without a window to take it, the atlas goes with the worker.
            if (sender.send(std::move(build))) repaint.request();
        });
    mark_applied(app);
    rebuild.pending = std::move(receiver);
    rebuild.pixels_per_point = pixels_per_point;
}

bool take_rebuilt_fonts(App& app, float pixels_per_point) {
    FontRebuild& rebuild = app.font_rebuild;
    if (!rebuild.pending) return false;
    auto message = rebuild.pending->try_recv();
    if (!message) {
        // A worker that ended without its atlas leaves the fonts as they are.
        if (message.error() == RecvError::Disconnected) rebuild.pending.reset();
        return false;
    }
    rebuild.pending.reset();
    RebuiltFonts& built = **message;
    // Built for a scale no longer wanted: the next build is for the one that is.
    if (built.fonts.pixels_per_point != pixels_per_point) return false;
    swap_font_atlases(*ImGui::GetIO().Fonts, built.atlas);
    std::swap(app.ui.fonts, built.fonts);
    fonts_installed(app);
    return true;
}

}  // namespace qf
