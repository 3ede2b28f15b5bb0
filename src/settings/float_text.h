// The text form of a single-precision number in the stored settings: the shortest decimal
// that reads back as the same value, the same in every locale.
#pragma once

#include <string>

namespace qf {

// Appends `value`: "40.0", "0.55", "-0.0", with at least one digit after the point;
// magnitudes of 1e16 and more, or non-zero ones below 1e-4, in exponent form ("1e16",
// "1.5e-5"); "inf", "-inf", "NaN" and "-NaN" (sign bit set). No type suffix.
void append_f32(std::string& out, float value);

}  // namespace qf
