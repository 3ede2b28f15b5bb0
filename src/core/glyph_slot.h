// Where a character is drawn from in the font atlas, which holds 16-bit character codes only.
// Emoji and the other pictographs of U+1F000..U+1FAFF, common in folder names, each get a slot
// in the private-use area (U+E000..U+EAFF) where their glyphs are baked; any other character
// beyond 16 bits, and a name's own private-use character that would land on a slot, draws as
// the replacement sign U+FFFD.
#pragma once

namespace qf {

inline constexpr char32_t PICTOGRAPH_FIRST = 0x1F000;
inline constexpr char32_t PICTOGRAPH_LAST = 0x1FAFF;
inline constexpr char32_t GLYPH_SLOT_FIRST = 0xE000;
inline constexpr char32_t GLYPH_SLOT_LAST = GLYPH_SLOT_FIRST + (PICTOGRAPH_LAST - PICTOGRAPH_FIRST);

constexpr bool is_pictograph(char32_t cp) { return cp >= PICTOGRAPH_FIRST && cp <= PICTOGRAPH_LAST; }

// The 16-bit code the atlas draws `cp` with (INVALID_CODE_POINT, i.e. any value beyond
// U+10FFFF, gives U+FFFD too).
constexpr char16_t glyph_slot(char32_t cp) {
    if (is_pictograph(cp)) return static_cast<char16_t>(GLYPH_SLOT_FIRST + (cp - PICTOGRAPH_FIRST));
    if (cp > 0xFFFF || (cp >= GLYPH_SLOT_FIRST && cp <= GLYPH_SLOT_LAST)) return u'\uFFFD';
    return static_cast<char16_t>(cp);
}

}  // namespace qf
