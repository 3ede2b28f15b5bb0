#include "settings/float_text.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace qf {

void append_f32(std::string& out, float value) {
    if (std::isnan(value)) {
        out += std::signbit(value) ? "-NaN" : "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    // The scientific form of to_chars without a precision gives the shortest digits that
    // round-trip, e.g. "-1.5e-05"; the layout below is ours.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    (void)ec;  // 32 bytes always hold a float
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));

    if (text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    const std::size_t e_pos = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e_pos)) {
        if (c != '.') digits += c;
    }
    int exponent = 0;
    std::string_view exponent_text = text.substr(e_pos + 1);
    if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

    // Compared in single precision: the float nearest 1e-4 is written "0.0001", the next
    // one down "9.999999e-5".
    const float magnitude = std::fabs(value);
    if (magnitude >= 1e16f || (magnitude != 0.0f && magnitude < 1e-4f)) {
        out += digits.front();
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        char written[8];
        out.append(written, std::to_chars(written, written + sizeof written, exponent).ptr);
        return;
    }
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return;
    }
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
        out += ".0";
    } else {
        out.append(digits, 0, whole);
        out += '.';
        out.append(digits, whole);
    }
}

}  // namespace qf
