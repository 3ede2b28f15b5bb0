// The fonts are baked on a worker whenever they must change while the window runs: newly
// scanned names bring glyphs or scripts, or the interface's scale changes. Finding the faces
// reads fontconfig's caches and the baking reads the font files and takes tens of milliseconds
// (more with CJK names): on the window's thread that stalled the chart just as it appeared. The
// window draws with the fonts (and the scale) it has until the new atlas is ready, then takes it
// between two frames.
#pragma once

#include <memory>
#include <optional>

#include "platform/channel.h"

namespace qf {

struct App;
struct RebuiltFonts;  // an atlas and the fonts in it, made by the worker

struct FontRebuild {
    std::optional<Receiver<std::shared_ptr<RebuiltFonts>>> pending;
    float pixels_per_point = 0;  // the scale the pending build is for
};

// Builds the fonts at `pixels_per_point` here and now, for what the names have shown so far:
// the first build, before there is anything to draw with, or when no worker can start.
void rebuild_fonts_now(App& app, float pixels_per_point);

// Starts a worker's build when the fonts are not at `pixels_per_point` or lack what the names
// brought, unless a build for that scale already runs (one for another scale is abandoned).
void start_font_rebuild(App& app, float pixels_per_point);

// Takes a finished build for `pixels_per_point` into the context's atlas, with its scale; true
// when it did (the renderer's font texture is then made again).
bool take_rebuilt_fonts(App& app, float pixels_per_point);

}  // namespace qf
