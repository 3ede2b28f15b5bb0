// The short number texts of the interface: sizes ("4.27 GB"), counts ("1,234,567") and
// shares ("12.5%"). They look the same in every language: "." as decimal point, "," every
// three digits, unit labels "B" to "PB" for both bases.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace qf {

// True when sizes are 1024-based. Written only by the UI thread at the start of every frame
// (true unless the units setting is Decimal); read by any thread with relaxed loads, so a
// size formatted during a switch may use either base. True from process start, so the
// windowless modes, which run no frame, always use 1024-based sizes.
extern std::atomic<bool> BINARY_UNITS;

// A byte count under the current BINARY_UNITS: "0 B", "1023 B", "1.00 KB", "12.3 MB", "512 GB".
std::string format_size(std::uint64_t bytes);

// Decimal digits with a comma every three: "0", "999", "1,000", "1,234,567".
std::string format_count(std::uint64_t n);

// `value` with one decimal: "4.2", "0.0", "250.0" (seconds, widths in points).
std::string format_one_decimal(double value);

// The share of `part` in `whole` with one decimal: "33.3%", "150.0%"; "<0.1%" below a
// thousandth; the en dash alone when `whole` is 0.
std::string format_percent(std::uint64_t part, std::uint64_t whole);

}  // namespace qf
