#include "ui/screen_text.h"

#include <imgui.h>

#include "core/unicode_text.h"

namespace qf {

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

}  // namespace qf
