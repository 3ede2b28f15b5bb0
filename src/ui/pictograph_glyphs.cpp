/*
 * Draws pictographs with FreeType and places them in ImGui's font atlas in two steps.
 * add_pictographs renders the bitmaps and reserves a rectangle for each before the atlas is built;
 * finish_pictographs then copies the pixels in and corrects the glyphs' boxes, which must happen
 * before the texture is uploaded. PendingPictographs carries the bitmaps, rectangle indices and
 * font pointers between the two, so the fonts must stay alive and the atlas must be the same.
 * draw_pictograph returns a single bitmap without an atlas.
 */
#include "ui/pictograph_glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "core/glyph_slot.h"

namespace qf {
namespace {

// Owns a FreeType library and one face; a null face after construction means that opening failed.
// FreeType reads the font from source.data without copying it, so those bytes must outlive this
// object. Copying is deleted because two destructors would release the same handles.
struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FreeTypeFace(const PictographSource& source) {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return;
        }
        if (FT_New_Memory_Face(library, source.data, static_cast<FT_Long>(source.size), source.face_index, &face) != 0)
            face = nullptr;
    }
    ~FreeTypeFace() {
        // The face belongs to the library, so it goes first.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;
};

// A colour bitmap (premultiplied BGRA, as FreeType gives it) shrunk by `scale` with a box
// filter, to straight RGBA.
std::vector<unsigned char> shrink_bgra(const FT_Bitmap& bitmap, float scale, int width, int height) {
    // Starts fully clear, so the pixels skipped below stay transparent.
    std::vector<unsigned char> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    // With scale 0.4 the step is 2.5: target pixel 1 covers source 2.5 to 5, taking half of pixel
    // 2 and the whole of pixels 3 and 4.
    const float step = 1.0f / scale;  // source pixels per target pixel
    const int source_w = static_cast<int>(bitmap.width), source_h = static_cast<int>(bitmap.rows);
    for (int y = 0; y < height; ++y) {
        // The target size is rounded up, so the last row and column can reach past the bitmap; the
        // clamp keeps the reads inside it.
        const float y0 = static_cast<float>(y) * step, y1 = std::min(y0 + step, static_cast<float>(source_h));
        for (int x = 0; x < width; ++x) {
            const float x0 = static_cast<float>(x) * step, x1 = std::min(x0 + step, static_cast<float>(source_w));
            float sum[4] = {0, 0, 0, 0};
            float area = 0;
            for (int sy = static_cast<int>(y0); static_cast<float>(sy) < y1; ++sy) {
                const float wy = std::min(y1, static_cast<float>(sy + 1)) - std::max(y0, static_cast<float>(sy));
                // Rows are found by pitch, the byte distance between them, which can differ from
                // width times 4.
                const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(sy) * bitmap.pitch;
                for (int sx = static_cast<int>(x0); static_cast<float>(sx) < x1; ++sx) {
                    const float w = wy * (std::min(x1, static_cast<float>(sx + 1)) - std::max(x0, static_cast<float>(sx)));
                    for (int c = 0; c < 4; ++c) sum[c] += w * row[sx * 4 + c];
                    area += w;
                }
            }
            unsigned char* px = &out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
            // The average over the whole target pixel: parts outside the bitmap are clear.
            const float full = step * step;
            // At step 4 a target pixel spans 16 source pixels; if 8 opaque ones fall inside the
            // bitmap, alpha is 8 * 255 / 16 = 127.5, which gives a soft edge.
            const float alpha = sum[3] / full;
            // Also guards the divisions by alpha below.
            if (alpha <= 0 || area <= 0) continue;
            // Dividing by alpha undoes the premultiplication: an average red of 64 under alpha 128
            // becomes 127. Indices 2, 1, 0 turn BGR into RGB.
            px[0] = static_cast<unsigned char>(std::clamp(sum[2] / full * 255.0f / alpha, 0.0f, 255.0f));
            px[1] = static_cast<unsigned char>(std::clamp(sum[1] / full * 255.0f / alpha, 0.0f, 255.0f));
            px[2] = static_cast<unsigned char>(std::clamp(sum[0] / full * 255.0f / alpha, 0.0f, 255.0f));
            px[3] = static_cast<unsigned char>(std::clamp(alpha, 0.0f, 255.0f));
        }
    }
    return out;
}

std::optional<PictographBitmap> draw_with(FT_Face face, char32_t code_point, float pixel_height) {
    // Index 0 means the face lacks the character; without this test FreeType would load its
    // missing-glyph shape instead.
    if (!face || pixel_height <= 0 || FT_Get_Char_Index(face, code_point) == 0) return std::nullopt;
    PictographBitmap out;
    if (FT_HAS_COLOR(face) && face->num_fixed_sizes > 0) {
        // Colour emoji come as bitmaps of fixed sizes: take the largest and shrink it.
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i) {
            if (face->available_sizes[i].height > face->available_sizes[best].height) best = i;
        }
        if (FT_Select_Size(face, best) != 0) return std::nullopt;
        if (FT_Load_Char(face, code_point, FT_LOAD_COLOR) != 0) return std::nullopt;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // shrink_bgra reads four bytes a pixel, so a bitmap in another pixel mode must not reach
        // it.
        if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || bitmap.width == 0 || bitmap.rows == 0) return std::nullopt;
        // Face metrics are in 1/64 pixel. An ascender of 6400 and a descender of -1600 make a line
        // of 125 pixels; for a pixel_height of 25 the scale is 0.2, and a bitmap 136 wide becomes
        // 28, rounded up from 27.2.
        const float line = static_cast<float>(face->size->metrics.ascender - face->size->metrics.descender) / 64.0f;
        if (line <= 0) return std::nullopt;
        const float scale = pixel_height / line;
        out.width = std::max(1, static_cast<int>(std::ceil(static_cast<float>(bitmap.width) * scale)));
        out.height = std::max(1, static_cast<int>(std::ceil(static_cast<float>(bitmap.rows) * scale)));
        out.left = static_cast<float>(face->glyph->bitmap_left) * scale;
        out.top = static_cast<float>(face->glyph->bitmap_top) * scale;
        out.advance = std::round(static_cast<float>(face->glyph->advance.x) / 64.0f * scale);
        out.colour = true;
        out.rgba = shrink_bgra(bitmap, scale, out.width, out.height);
        return out;
    }
    // An outline face: sized as the atlas sizes its faces, drawn as coverage.
    FT_Size_RequestRec request{};
    // This request type fits ascender minus descender, not the em square, to the height, which is
    // given in 1/64 pixel: 20 pixels are 1280.
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    request.height = static_cast<FT_Long>(std::lround(pixel_height * 64.0f));
    if (FT_Request_Size(face, &request) != 0) return std::nullopt;
    if (FT_Load_Char(face, code_point, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return std::nullopt;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // The copy below takes one coverage byte a pixel, which holds for the gray mode.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return std::nullopt;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = static_cast<float>(face->glyph->bitmap_left);
    out.top = static_cast<float>(face->glyph->bitmap_top);
    out.advance = std::round(static_cast<float>(face->glyph->advance.x) / 64.0f);
    // White everywhere with the coverage as alpha, so the text colour can tint the glyph when it
    // is drawn.
    out.rgba.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4, 255);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)) * 4 + 3] =
                bitmap.buffer[static_cast<std::ptrdiff_t>(y) * bitmap.pitch + x];
        }
    }
    // A blank glyph has no pixels to place and counts as not drawn.
    if (out.width == 0 || out.height == 0) return std::nullopt;
    return out;
}

}  // namespace

std::optional<PictographBitmap> draw_pictograph(const PictographSource& source, char32_t code_point,
                                                float pixel_height) {
    FreeTypeFace face(source);
    return draw_with(face.face, code_point, pixel_height);
}

void add_pictographs(ImFontAtlas& atlas, const PictographSource& source, const std::vector<char32_t>& code_points,
                     const std::vector<PictographSize>& sizes, PendingPictographs& pending) {
    // One open face serves the whole list, because draw_with sets the size again on every call.
    FreeTypeFace face(source);
    if (!face.face) return;
    for (const PictographSize& size : sizes) {
        // Sizes without a font, characters that are not pictographs and those the face cannot draw
        // are passed over silently, so fewer entries than requested may be pending.
        if (!size.font) continue;
        for (const char32_t cp : code_points) {
            if (!is_pictograph(cp)) continue;
            auto bitmap = draw_with(face.face, cp, size.pixel_height);
            if (!bitmap) continue;
            PendingPictographs::Entry entry;
            entry.font = size.font;
            entry.slot = glyph_slot(cp);
            // The glyph is registered under its slot, not its code point, and finish_pictographs
            // looks it up by the same number.
            entry.rect = atlas.AddCustomRectFontGlyph(size.font, static_cast<ImWchar>(entry.slot), bitmap->width,
                                                      bitmap->height, bitmap->advance);
            // Moved last, since the rectangle above still needs the bitmap's size and advance.
            entry.bitmap = std::move(*bitmap);
            pending.entries.push_back(std::move(entry));
        }
    }
}

void finish_pictographs(ImFontAtlas& atlas, PendingPictographs& pending) {
    // With nothing pending, the atlas is not made to build or convert its texture here. This also
    // makes a second call harmless, as the entries are cleared at the end.
    if (pending.entries.empty()) return;
    unsigned char* pixels = nullptr;
    int tex_width = 0, tex_height = 0;
    // Builds the atlas if that has not happened yet, which gives the reserved rectangles their
    // places and the font its ascent.
    atlas.GetTexDataAsRGBA32(&pixels, &tex_width, &tex_height);
    if (!pixels) return;
    auto* texels = reinterpret_cast<ImU32*>(pixels);
    // The texture must keep all four channels (see font_texture.h).
    atlas.TexPixelsUseColors = true;
    for (PendingPictographs::Entry& entry : pending.entries) {
        const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(entry.rect);
        // A rectangle that found no room has no valid position to write to.
        if (!rect || !rect->IsPacked()) continue;
        const PictographBitmap& b = entry.bitmap;
        for (int y = 0; y < b.height; ++y) {
            for (int x = 0; x < b.width; ++x) {
                const unsigned char* px = &b.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width) + static_cast<std::size_t>(x)) * 4];
                // In a texture 512 wide, pixel (3, 2) of a rectangle at (10, 20) goes to texel 22
                // * 512 + 13 = 11277.
                texels[static_cast<std::size_t>(rect->Y + y) * static_cast<std::size_t>(tex_width) + rect->X + x] =
                    IM_COL32(px[0], px[1], px[2], px[3]);
            }
        }
        // Placed on the baseline: the font's ascent exists only once the atlas is built.
        auto* glyph = const_cast<ImFontGlyph*>(entry.font->FindGlyphNoFallback(static_cast<ImWchar>(entry.slot)));
        if (!glyph) continue;
        // Just the box on screen is replaced; the texture coordinates from the build stay. Y grows
        // downwards from the top of the line: with ascent 15, top 12 and height 14 the glyph spans
        // 3 to 17.
        glyph->X0 = b.left;
        glyph->X1 = b.left + static_cast<float>(b.width);
        glyph->Y0 = std::round(entry.font->Ascent - b.top);
        glyph->Y1 = glyph->Y0 + static_cast<float>(b.height);
        // A coloured glyph keeps its own colours, while an outline one takes the colour of the
        // text.
        glyph->Colored = b.colour ? 1 : 0;
    }
    pending.entries.clear();
}

}  // namespace qf
