#include "ui/wide_text.h"

#include <algorithm>

#include "core/glyph_slot.h"
#include "core/unicode_text.h"

namespace qf {

std::string to_box_text(WideText& wide, std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t cp = next_code_point(utf8, pos);
        if (cp == INVALID_CODE_POINT) {
            cp = U'\uFFFD';
        } else if (is_pictograph(cp)) {
            // Needs no entry in `extra`: from_box_text recovers the character from the slot's
            // offset alone.
            cp = glyph_slot(cp);
        } else if (cp > 0xFFFF || (cp >= GLYPH_SLOT_FIRST && cp <= WIDE_STAND_IN_LAST)) {
            auto at = std::find(wide.extra.begin(), wide.extra.end(), cp);
            // There is room for 3584 entries; beyond that a new character becomes U+FFFD, while
            // known ones still convert.
            if (at == wide.extra.end() && wide.extra.size() <= WIDE_STAND_IN_LAST - WIDE_STAND_IN_FIRST)
                at = wide.extra.insert(wide.extra.end(), cp);
            cp = at == wide.extra.end() ? U'\uFFFD'
                                        : WIDE_STAND_IN_FIRST + static_cast<char32_t>(at - wide.extra.begin());
        }
        append_utf8(out, cp);
    }
    return out;
}

std::string from_box_text(const WideText& wide, std::string_view box) {
    std::string out;
    out.reserve(box.size() + 8);
    for (std::size_t pos = 0; pos < box.size();) {
        char32_t cp = next_code_point(box, pos);
        if (cp == INVALID_CODE_POINT) {
            cp = U'\uFFFD';
        } else if (cp >= GLYPH_SLOT_FIRST && cp <= GLYPH_SLOT_LAST) {
            cp = PICTOGRAPH_FIRST + (cp - GLYPH_SLOT_FIRST);
        } else if (cp >= WIDE_STAND_IN_FIRST && cp <= WIDE_STAND_IN_LAST) {
            const std::size_t i = cp - WIDE_STAND_IN_FIRST;
            cp = i < wide.extra.size() ? wide.extra[i] : U'\uFFFD';
        }
        append_utf8(out, cp);
    }
    return out;
}

}  // namespace qf
