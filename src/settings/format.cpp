#include "settings/format.h"

#include <array>
#include <charconv>
#include <string_view>

namespace qf {

std::atomic<bool> BINARY_UNITS{true};

namespace {

constexpr std::array<std::string_view, 6> UNIT_LABELS = {"B", "KB", "MB", "GB", "TB", "PB"};
constexpr std::size_t LAST_UNIT = UNIT_LABELS.size() - 1;

// `value` with exactly `decimals` digits after the point. to_chars rounds the double's exact
// binary value to the nearest, ties to the even digit (1.125 -> "1.12"), and ignores the
// C locale, so the point is always ".".
std::string fixed(double value, int decimals) {
    std::array<char, 64> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
    // 64 bytes hold any value below 2^64 with two decimals; a larger one is written short.
    if (ec != std::errc{}) end = std::to_chars(buf.data(), buf.data() + buf.size(), value).ptr;
    return std::string(buf.data(), end);
}

}  // namespace

std::string format_one_decimal(double value) { return fixed(value, 1); }

std::string format_size(std::uint64_t bytes) {
    const double base = BINARY_UNITS.load(std::memory_order_relaxed) ? 1024.0 : 1000.0;
    double v = static_cast<double>(bytes);
    if (v < base) {
        return std::to_string(bytes) + " B";
    }
    std::size_t unit = 0;
    while (unit < LAST_UNIT && (unit == 0 || v >= base)) {
        v /= base;
        ++unit;
    }
    // "1023.7 KB" would round to "1024 KB": show such values in the next unit instead.
    if (unit < LAST_UNIT && v >= base - 0.5) {
        v /= base;
        ++unit;
    }
    const int decimals = v < 9.995 ? 2 : (v < 99.95 ? 1 : 0);
    std::string out = fixed(v, decimals);
    out += ' ';
    out += UNIT_LABELS[unit];
    return out;
}

std::string format_count(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return out;
}

std::string format_percent(std::uint64_t part, std::uint64_t whole) {
    if (whole == 0) {
        return "\u2013";
    }
    const double p = static_cast<double>(part) * 100.0 / static_cast<double>(whole);
    if (p < 0.1) {
        return "<0.1%";
    }
    return fixed(p, 1) + "%";
}

}  // namespace qf
