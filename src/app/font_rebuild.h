// The glyphs of newly scanned names are baked on a worker. Finding the faces reads fontconfig's
// caches and the baking reads the font files and takes tens of milliseconds (more with CJK
// names): on the window's thread that stalled the chart just as it appeared. The window draws
// with the fonts it has until the new atlas is ready, then takes it between two frames.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/channel.h"

namespace qf {

struct App;
struct RebuiltFonts;  // an atlas and the fonts in it, made by the worker

struct FontRebuild {
    std::optional<Receiver<std::shared_ptr<RebuiltFonts>>> pending;
};

// Builds the fonts here and now, for what the names have shown so far (a new scale: the style
// changed with it this frame). A build still running on a worker is abandoned.
void rebuild_fonts_now(App& app);

// Starts a worker's build when the names brought scripts or glyphs the fonts lack and no build
// runs. Without a worker the fonts are built here: true then (the renderer's font texture is
// made again).
bool start_font_rebuild(App& app);

// Takes a finished build into the context's atlas; true when it did (the renderer's font
// texture is then made again).
bool take_rebuilt_fonts(App& app);

}  // namespace qf
