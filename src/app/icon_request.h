// What "--render-icon" is asked for, and the writing of its file. Shared by the program's own
// start (which writes the sizes it carries ready-made, see carried_icons.h) and the window
// module (which draws any other size), so both read the arguments and report alike.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qf {

struct IconRequest {
    std::string out;     // "icon.png" when not given
    std::uint32_t size;  // 512 when not given or not a size; may be out of the drawable range
};

// `args` is the argument list without the program name, starting with "--render-icon".
IconRequest icon_request(const std::vector<std::string>& args);

// Creates or truncates `out` and writes all of `png` to it. Returns the exit status: 0, or 1
// after "could not write OUT: why" on standard error.
int write_icon_file(const std::string& out, std::span<const std::uint8_t> png);

// Prints one line of the mode's output (standard error).
void print_icon_line(const std::string& text);

}  // namespace qf
