// The tokens of the stored settings text as the lenient reader meets them: white space and
// comments, names, texts, character literals and numbers. Each reader starts at the cursor,
// moves it past what it read, and on a malformed token records the first error and fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qf {

struct TextCursor {
    std::string_view text;
    std::size_t pos = 0;
    std::string error;  // the first error; empty while everything read well
    std::size_t error_pos = 0;
};

// Records `message` at the cursor unless an earlier error is already recorded; returns false.
bool fail(TextCursor& cursor, std::string_view message);

// The byte `ahead` bytes after the cursor, or -1 past the end.
int peek(const TextCursor& cursor, std::size_t ahead = 0);

// Consumes `byte` when it comes next (white space is not skipped).
bool eat(TextCursor& cursor, char byte);

// Skips white space and comments ("//" to the end of the line, "/*" to its matching "*/",
// nested). Fails on an unclosed block comment or a "/" that starts no comment.
bool skip_space(TextCursor& cursor);

// A name (a letter or "_", then letters, digits and "_") or its raw form "r#name", which
// stands for the name itself.
bool is_name_start(const TextCursor& cursor);
std::optional<std::string_view> read_name(TextCursor& cursor);

// True when a quoted ("...") or raw (r"...", r#"..."#) text starts at the cursor.
bool is_text_start(const TextCursor& cursor);

// Reads a quoted or raw text into `out`. In a text, consecutive "\x" byte escapes must
// form whole UTF-8 characters; in a byte text (`bytes` set) they may be any bytes.
bool read_text(TextCursor& cursor, std::string& out, bool bytes = false);

// A character between apostrophes, the cursor on the first one; with `byte` set, one ASCII
// character or escape (a byte literal's body after its "b"). Gives the value.
std::optional<std::uint32_t> read_char_literal(TextCursor& cursor, bool byte);

// A number as written: the sign, an integer's magnitude or a float's cleaned text, and the
// spelling details that decide which fields accept it.
struct NumberLiteral {
    bool negative = false;
    bool word = false;         // inf or NaN
    bool nan = false;
    bool prefixed = false;     // 0x, 0o or 0b
    bool float_form = false;   // a "." or an exponent
    bool float_suffix = false;
    bool int_suffix = false;
    bool too_large = false;    // the magnitude does not fit 128 bits
    unsigned __int128 magnitude = 0;
    std::string decimal;       // digits, point and exponent without "_" and sign (base 10 only)
};

// Reads an optional sign and a number: the words inf and NaN, or digits with an optional base
// prefix, fraction, exponent and type suffix. An integer with a type suffix must fit that type.
std::optional<NumberLiteral> read_number(TextCursor& cursor);

// The literal as an unsigned integer no larger than `max`: no fraction, exponent or float
// suffix; with a "-" only zero.
std::optional<std::uint64_t> number_as_unsigned(const NumberLiteral& number, std::uint64_t max);

// The literal as a single-precision number, rounded to nearest; too large becomes infinite.
// A base prefix or an integer suffix is refused.
std::optional<float> number_as_f32(const NumberLiteral& number);

}  // namespace qf
