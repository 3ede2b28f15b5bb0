// The font atlas's texture. The OpenGL back end uploads four bytes a pixel; glyphs without
// colour need one, so a plain atlas goes up as a single channel that the texture unit reads
// as white with that channel as alpha: what the shader sees is the same, and the renderer
// keeps a quarter of the pixels (0.5 MB instead of 2 MB for the usual 2048 x 256 atlas). An
// atlas with colour emoji goes up with all four channels.
#pragma once

#include <cstdint>

struct ImFontAtlas;

namespace qf {

// Uploads `atlas`'s pixels into a new texture, sets it as the atlas's texture id and returns
// it (0 when the atlas has no pixels). The caller deletes it.
std::uint32_t upload_font_texture(ImFontAtlas& atlas);

}  // namespace qf
