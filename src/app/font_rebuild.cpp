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

}  // namespace

void rebuild_fonts_now(App& app) {
    app.font_rebuild.pending.reset();
    mark_applied(app);
    ImGuiIO& io = ImGui::GetIO();
    build_fonts(*io.Fonts, app.ui.fonts, app.ui.pixels_per_point, app.script_bits.applied, wanted_glyphs(app));
    io.FontDefault = app.ui.fonts.body;
    schedule_memory_release(app.memory_release);
}

bool start_font_rebuild(App& app) {
    if (app.font_rebuild.pending) return false;
    const bool scripts_changed = app.script_bits.seen != app.script_bits.applied;
    const bool glyphs_changed = app.ui.name_glyphs.size() != app.ui.baked_name_glyphs;
    if (!scripts_changed && !glyphs_changed) return false;
    auto build = std::make_shared<RebuiltFonts>();
    // The files mapped so far are mapped once: the new set starts with them (they are never
    // unmapped, so the set the window drops leaves them to this one).
    build->fonts.mapped = app.ui.fonts.mapped;
    const float pixels_per_point = app.ui.pixels_per_point;
    const std::uint8_t scripts = app.script_bits.seen;
    std::vector<char32_t> glyphs = wanted_glyphs(app);
    auto [sender, receiver] = make_channel<std::shared_ptr<RebuiltFonts>>();
    const bool started = spawn_detached(
        "font-build", [build, pixels_per_point, scripts, glyphs = std::move(glyphs), sender = std::move(sender),
                       repaint = app.repaint]() mutable {
            build_fonts(build->atlas, build->fonts, pixels_per_point, scripts, glyphs);
            // Without a window to take it, the atlas goes with the worker.
            if (sender.send(std::move(build))) repaint.request();
        });
    if (!started) {
        rebuild_fonts_now(app);
        return true;
    }
    mark_applied(app);
    app.font_rebuild.pending = std::move(receiver);
    return false;
}

bool take_rebuilt_fonts(App& app) {
    if (!app.font_rebuild.pending) return false;
    auto message = app.font_rebuild.pending->try_recv();
    if (!message) {
        // A worker that ended without its atlas leaves the fonts as they are.
        if (message.error() == RecvError::Disconnected) app.font_rebuild.pending.reset();
        return false;
    }
    app.font_rebuild.pending.reset();
    RebuiltFonts& built = **message;
    // Built for another scale than the one shown now: a scale change builds its own at once.
    if (built.fonts.pixels_per_point != app.ui.pixels_per_point) return false;
    ImGuiIO& io = ImGui::GetIO();
    swap_font_atlases(*io.Fonts, built.atlas);
    std::swap(app.ui.fonts, built.fonts);
    io.FontDefault = app.ui.fonts.body;
    schedule_memory_release(app.memory_release);
    return true;
}

}  // namespace qf
