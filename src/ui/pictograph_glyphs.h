// Emoji in the font atlas. Dear ImGui 1.86 bakes 16-bit characters only, so every emoji the
// scanned names use is drawn here with FreeType (in colour where the face has colour bitmaps)
// and put into the atlas as a glyph of its own at its slot (core/glyph_slot.h).
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace qf {

// One emoji drawn for one text size: straight (not premultiplied) RGBA rows, placed like a
// glyph: `left` from the pen, `top` above the baseline, `advance` to the next pen position.
struct PictographBitmap {
    int width = 0;
    int height = 0;
    float left = 0;
    float top = 0;
    float advance = 0;
    bool colour = false;  // drawn as is; otherwise white coverage that takes the text colour
    std::vector<unsigned char> rgba;
};

// The font file's bytes, the face inside it, and what is drawn where.
struct PictographSource {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    int face_index = 0;
};
struct PictographSize {
    ImFont* font = nullptr;
    float pixel_height = 0;  // the size the atlas baked `font` at
};

// Custom glyphs waiting for the atlas's pixels: added before the atlas is built, painted after.
struct PendingPictographs {
    struct Entry {
        int rect = -1;
        ImFont* font = nullptr;
        char16_t slot = 0;
        PictographBitmap bitmap;
    };
    std::vector<Entry> entries;
};

// `code_point` drawn from `source` for text `pixel_height` pixels high (measured the way the
// atlas sizes every face: ascender to descender); nothing when the face has no glyph for it.
std::optional<PictographBitmap> draw_pictograph(const PictographSource& source, char32_t code_point,
                                                float pixel_height);

// Adds a custom glyph of every pictograph in `code_points` to every size, before the build.
void add_pictographs(ImFontAtlas& atlas, const PictographSource& source, const std::vector<char32_t>& code_points,
                     const std::vector<PictographSize>& sizes, PendingPictographs& pending);

// After the build: paints the glyphs into the atlas's RGBA pixels and places them on the
// baseline of their fonts (known only now).
void finish_pictographs(ImFontAtlas& atlas, PendingPictographs& pending);

}  // namespace qf
