// The program's fonts: a chain of system faces found through fontconfig (Noto Sans, then
// DejaVu Sans, then Noto Sans CJK, then the faces of scripts met in scanned names), merged so
// the first face that has a glyph wins, baked at the three text sizes for the current scale.
// Only the glyphs the language tables and the scanned names use are baked: the full CJK
// ranges would cost far more time and memory at every start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ImFont;
struct ImFontAtlas;
typedef unsigned short ImWchar16;

namespace qf {

// A font file mapped into memory once for the life of the process; the atlas reads the
// mapped bytes without copying them (the CJK collection alone is about 20 MB).
struct MappedFont {
    std::string path;
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// One face of the chain: the file and the face's index inside it (collections hold several).
struct FontFace {
    std::string path;
    int index = 0;
};

struct FontSet {
    std::vector<MappedFont> mapped;     // never unmapped: an atlas may still point into them
    std::vector<ImWchar16> ranges;      // must outlive the atlas built from it
    std::vector<ImWchar16> interface_ranges;  // the interface's own texts alone (button size)
    ImFont* small = nullptr;            // 11.5 points
    ImFont* body = nullptr;             // 13.5 points, the default
    ImFont* button = nullptr;           // 13 points
    ImFont* arc_label = nullptr;        // body size, first face unhinted (ring labels)
    ImFont* wordmark = nullptr;         // 18 points, Latin letters only (the header's wordmark)
    ImFont* figure = nullptr;           // 28 points, Latin-1 only: sizes in large type
    ImFont* large_figure = nullptr;     // 34 points, Latin-1 only: the scan's running size
    float pixels_per_point = 0;
};

inline constexpr float SMALL_TEXT_POINTS = 11.5f;
inline constexpr float BODY_TEXT_POINTS = 13.5f;
inline constexpr float BUTTON_TEXT_POINTS = 13.0f;
inline constexpr float WORDMARK_TEXT_POINTS = 18.0f;
inline constexpr float FIGURE_TEXT_POINTS = 28.0f;
inline constexpr float LARGE_FIGURE_TEXT_POINTS = 34.0f;

// The font baked at `points` for drawing there: a figure's own size when `points` is one, else
// `fallback` (a smaller bake drawn large is blurry).
ImFont* figure_font(const FontSet& fonts, float points, ImFont* fallback);

// The emoji face, the colour one where installed; nothing when none is.
std::optional<FontFace> pictograph_face();

// The faces of the chain for a script set (bits 1 Hangul, 2 Arabic, 4 Hebrew, 8 Thai,
// 16 Devanagari; other bits are ignored), in merge order; faces that cannot be found are
// left out, and a file is listed once per face index.
std::vector<FontFace> font_chain(std::uint8_t script_bits);

// ImGui's zero-ended range list for a set of code points: sorted, merged, Basic Multilingual
// Plane only (1.86 draws 16-bit glyphs) and without the emoji slots, which are drawn apart.
std::vector<ImWchar16> glyph_ranges(std::vector<char32_t> code_points);

// The code points every screen needs: printable ASCII, Latin-1, the signs the screens draw
// and every character of the five language tables and of the five languages' own names.
std::vector<char32_t> interface_code_points();

// Clears `atlas` and bakes the chain at `pixels_per_point` with the interface's code points
// plus `extra`; the emoji among `extra` get glyphs at their slots from the emoji face. The caller rebuilds the renderer's font texture afterwards. False when no
// face could be read (the atlas then holds ImGui's built-in font so text still shows).
bool build_fonts(ImFontAtlas& atlas, FontSet& fonts, float pixels_per_point, std::uint8_t script_bits,
                 const std::vector<char32_t>& extra);

// Exchanges the fonts, glyphs and pixels of two atlases, each font then belonging to the atlas
// that holds it. An atlas built on a worker takes the place of the one the context draws with
// between two frames, while the context keeps its own atlas object.
void swap_font_atlases(ImFontAtlas& a, ImFontAtlas& b);

// Drops what the atlas kept to build its fonts (the face list and font data it owns) once its
// pixels exist; our mapped files are left alone. The fonts and their glyphs stay usable.
void release_font_input(ImFontAtlas& atlas);

}  // namespace qf
