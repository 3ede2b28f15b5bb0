#include "ui/screen_text.h"

#include <imgui.h>
#include <unicode/ubidi.h>
#include <unicode/ushape.h>

#include <string>
#include <vector>

#include "core/glyph_slot.h"
#include "core/unicode_text.h"

namespace qf {
namespace {

constexpr std::string_view ELLIPSIS = "\xE2\x80\xA6";

float text_width(const ImFont& font, float size, std::string_view text) {
    return const_cast<ImFont&>(font).CalcTextSizeA(size, 1e30f, 0.0f, text.data(), text.data() + text.size()).x;
}

}  // namespace

namespace {

// Letters written right to left: Hebrew, Arabic and their neighbours, and their presentation
// forms.
bool right_to_left(char32_t cp) {
    return (cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF);
}

// Arabic letters joined into their contextual forms, then every run put in the order it is
// seen (right-to-left runs reversed, mirrored brackets); the text unchanged when ICU fails.
std::u16string visual_order(const std::u16string& logical) {
    UErrorCode status = U_ZERO_ERROR;
    const auto length = static_cast<int32_t>(logical.size());
    std::u16string shaped(logical.size() * 2 + 8, u'\0');
    const int32_t shaped_length =
        u_shapeArabic(logical.data(), length, shaped.data(), static_cast<int32_t>(shaped.size()),
                      U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL | U_SHAPE_LENGTH_GROW_SHRINK, &status);
    if (U_FAILURE(status)) return logical;
    shaped.resize(static_cast<std::size_t>(shaped_length));
    UBiDi* bidi = ubidi_openSized(shaped_length, 0, &status);
    if (U_FAILURE(status)) return shaped;
    std::u16string visual(shaped.size() * 2 + 8, u'\0');
    ubidi_setPara(bidi, shaped.data(), shaped_length, UBIDI_DEFAULT_LTR, nullptr, &status);
    const int32_t visual_length =
        ubidi_writeReordered(bidi, visual.data(), static_cast<int32_t>(visual.size()),
                             UBIDI_DO_MIRRORING | UBIDI_REMOVE_BIDI_CONTROLS, &status);
    ubidi_close(bidi);
    if (U_FAILURE(status)) return shaped;
    visual.resize(static_cast<std::size_t>(visual_length));
    return visual;
}

}  // namespace

std::string screen_text(std::string_view bytes) {
    std::vector<char32_t> cps;
    cps.reserve(bytes.size());
    bool rtl = false;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const char32_t cp = next_code_point(bytes, pos);
        const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
        // Emoji are drawn one glyph each from their atlas slots: the invisible joiner and the
        // emoji style selectors, which would only pick another look, go.
        if (cp == 0x200D || cp == 0xFE0E || cp == 0xFE0F) continue;
        cps.push_back(control ? U'\uFFFD' : glyph_slot(cp));
        rtl = rtl || right_to_left(cp);
    }
    std::string out;
    out.reserve(bytes.size());
    if (!rtl) {
        for (const char32_t cp : cps) append_utf8(out, cp);
        return out;
    }
    std::u16string logical;
    for (const char32_t cp : cps) logical.push_back(static_cast<char16_t>(cp));  // all within 16 bits by now
    for (const char16_t unit : visual_order(logical)) append_utf8(out, unit);
    return out;
}

std::optional<std::string> cut_screen_text(const ImFont& font, float font_size, std::string_view bytes,
                                           float max_width, std::size_t min_chars) {
    std::string whole = screen_text(bytes);
    if (text_width(font, font_size, whole) <= max_width) return whole;
    std::vector<std::size_t> ends;  // byte end of each character, in reading order
    for (std::size_t pos = 0; pos < bytes.size();) {
        next_code_point(bytes, pos);
        ends.push_back(pos);
    }
    // The first `k` characters, without white space at their end, then "…", laid out.
    const auto cut = [&](std::size_t k) {
        std::string_view kept = bytes.substr(0, k == 0 ? 0 : ends[k - 1]);
        while (!kept.empty()) {
            std::size_t start = kept.size() - 1;
            while (start > 0 && (static_cast<unsigned char>(kept[start]) & 0xC0) == 0x80) --start;
            std::size_t pos = start;
            if (!is_white_space(next_code_point(kept, pos))) break;
            kept = kept.substr(0, start);
        }
        std::string logical(kept);
        logical += ELLIPSIS;
        return screen_text(logical);
    };
    std::size_t lo = 0, hi = ends.size();  // cuts of `lo` characters fit; of more than `hi` do not
    if (text_width(font, font_size, cut(0)) > max_width) return std::nullopt;
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (text_width(font, font_size, cut(mid)) <= max_width)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo < min_chars) return std::nullopt;
    return cut(lo);
}

std::string fit_screen_text(const ImFont& font, float font_size, std::string_view bytes, float max_width) {
    return cut_screen_text(font, font_size, bytes, max_width, 0).value_or(std::string());
}

void draw_plain_text(std::string_view bytes) {
    const std::string text = screen_text(bytes);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

std::string fit_text(const ImFont& font, float font_size, std::string_view text, float max_width) {
    if (text_width(font, font_size, text) <= max_width) return std::string(text);
    const float room = max_width - text_width(font, font_size, ELLIPSIS);
    if (room < 0) return {};
    // Character boundaries, then the longest prefix that fits (widths only grow with length).
    std::vector<std::size_t> ends;
    for (std::size_t pos = 0; pos < text.size();) {
        next_code_point(text, pos);
        ends.push_back(pos);
    }
    std::size_t lo = 0, hi = ends.size();  // prefixes of `lo` characters fit; of `hi` do not
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (text_width(font, font_size, text.substr(0, ends[mid - 1])) <= room)
            lo = mid;
        else
            hi = mid;
    }
    std::string out(text.substr(0, lo == 0 ? 0 : ends[lo - 1]));
    out += ELLIPSIS;
    return out;
}

}  // namespace qf
