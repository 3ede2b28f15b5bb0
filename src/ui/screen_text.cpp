#include "ui/screen_text.h"

#include <imgui.h>

#include <vector>

#include "core/unicode_text.h"

namespace qf {
namespace {

constexpr std::string_view ELLIPSIS = "\xE2\x80\xA6";

float text_width(const ImFont& font, float size, std::string_view text) {
    return const_cast<ImFont&>(font).CalcTextSizeA(size, 1e30f, 0.0f, text.data(), text.data() + text.size()).x;
}

}  // namespace

std::string screen_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const char32_t cp = next_code_point(bytes, pos);
        const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
        append_utf8(out, cp == INVALID_CODE_POINT || control ? U'\uFFFD' : cp);
    }
    return out;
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
