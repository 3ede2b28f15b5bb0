/*
 * Breaks the stored text into its smallest parts: white space and comments, names, quoted and raw
 * texts, characters and numbers. The functions share a TextCursor, whose position moves forward
 * over what has been read and which keeps the first error. Looking ahead goes through peek, which
 * gives -1 past the end, so the readers need few bounds checks of their own. Numbers take two
 * steps: read_number records the spelling in a NumberLiteral, then number_as_unsigned or
 * number_as_f32 decides whether that spelling suits the wanted type.
 */
#include "settings/stored_text_lexer.h"
#include "platform/ascii.h"

#include "core/unicode_text.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace qf {
namespace {

using u128 = unsigned __int128;

bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }

// Lets the -1 that peek gives at the end pass through as "no digit". Letters count as hexadecimal
// digits here, so a reader of another base has to compare the result with its base.
int digit_value(int c) { return c < 0 ? -1 : hex_digit_value(static_cast<char32_t>(c)); }

bool starts_with(const TextCursor& cursor, std::string_view word) {
    // substr throws when the position lies beyond the end, so the cursor may stand at the end of
    // the text but never past it.
    return cursor.text.substr(cursor.pos).starts_with(word);
}

// The code point at `pos` and its length in bytes, without moving the cursor; -1 when ill-formed.
char32_t code_point_at(const TextCursor& cursor, std::size_t pos, std::size_t& length) {
    std::size_t end = pos;
    const char32_t c = next_code_point(cursor.text, end);
    length = end - pos;
    return c;
}

// ASCII is decided here, and other characters by ICU's letter and digit classes. A digit is
// refused as the first character. `length` is the number of bytes to step over and is left
// untouched at the end of the text.
bool is_name_char(const TextCursor& cursor, std::size_t pos, bool first, std::size_t& length) {
    if (pos >= cursor.text.size()) return false;
    const auto byte = static_cast<unsigned char>(cursor.text[pos]);
    length = 1;
    if (byte < 0x80) {
        return byte == '_' || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
               (!first && is_ascii_digit(byte));
    }
    const char32_t c = code_point_at(cursor, pos, length);
    if (c == INVALID_CODE_POINT) return false;
    const auto uc = static_cast<UChar32>(c);
    return u_isalpha(uc) || (!first && u_isdigit(uc));
}

bool is_name_char_at(const TextCursor& cursor, std::size_t pos) {
    std::size_t length = 0;
    return is_name_char(cursor, pos, false, length);
}

// At a raw text's "r": the number of "#" before its opening quote, or none.
std::optional<std::size_t> raw_text_hashes(const TextCursor& cursor) {
    if (peek(cursor) != 'r') return std::nullopt;
    std::size_t hashes = 0;
    while (peek(cursor, 1 + hashes) == '#') ++hashes;
    // Without the quote this is no raw text: r#"a"# gives 1, while r#abc gives none and can still
    // be read as a name.
    if (peek(cursor, 1 + hashes) != '"') return std::nullopt;
    return hashes;
}

struct Escape {
    bool byte = false;  // "\x": one byte rather than a character
    std::uint32_t value = 0;
};

// After a backslash.
std::optional<Escape> read_escape(TextCursor& cursor) {
    const int c = peek(cursor);
    // The comma operator runs fail for its effect, recording the error, and then returns the empty
    // optional. The same form is used wherever a reader returns an optional.
    if (c < 0) return fail(cursor, "unfinished escape"), std::nullopt;
    ++cursor.pos;
    switch (c) {
        case '"':
        case '\'':
        case '\\': return Escape{false, static_cast<std::uint32_t>(c)};
        case 'n': return Escape{false, '\n'};
        case 'r': return Escape{false, '\r'};
        case 't': return Escape{false, '\t'};
        case '0': return Escape{false, 0};
        case 'x': {
            // Both digits are looked at before the cursor moves, so an error points just behind
            // the "x". "\x41" gives 4 * 16 + 1 = 65.
            const int high = digit_value(peek(cursor));
            const int low = digit_value(peek(cursor, 1));
            if (high < 0 || low < 0) return fail(cursor, "\\x needs two hexadecimal digits"), std::nullopt;
            cursor.pos += 2;
            return Escape{true, static_cast<std::uint32_t>(high * 16 + low)};
        }
        case 'u': {
            if (!eat(cursor, '{')) return fail(cursor, "\\u needs braces"), std::nullopt;
            std::uint32_t value = 0;
            int count = 0;
            while (digit_value(peek(cursor)) >= 0) {
                // Six hexadecimal digits fill 24 bits, so the value cannot overflow before the
                // range check below.
                if (++count > 6) return fail(cursor, "\\u{} takes at most six digits"), std::nullopt;
                value = value * 16 + static_cast<std::uint32_t>(digit_value(peek(cursor)));
                ++cursor.pos;
            }
            if (count == 0 || !eat(cursor, '}')) return fail(cursor, "malformed \\u{} escape"), std::nullopt;
            // Surrogates are halves of UTF-16 pairs and have no UTF-8 form, so they are refused
            // along with values beyond the last code point.
            if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
                return fail(cursor, "\\u{} names no Unicode scalar value"), std::nullopt;
            }
            return Escape{false, value};
        }
        // Steps back so that the error points at the unknown letter and not behind it.
        default: --cursor.pos; return fail(cursor, "unknown escape"), std::nullopt;
    }
}

// Appends the decoded content to `out`, which may hold part of the text when reading fails. With
// `bytes` set, "\x" escapes may form any byte sequence; otherwise each unbroken run of them must
// be valid UTF-8 on its own.
bool read_quoted_text(TextCursor& cursor, std::string& out, bool bytes) {
    ++cursor.pos;  // the opening quote
    // Where the current run of "\x" escapes begins in `out`, or npos outside a run. The check
    // waits for the end of the run because one character may need several escapes: "\xC3\xA9" is
    // accepted as a pair, but "\xC3" followed by a plain "a" is not.
    std::size_t byte_run = std::string::npos;
    const auto end_byte_run = [&] {
        if (byte_run != std::string::npos && !bytes && !is_valid_utf8(std::string_view(out).substr(byte_run))) {
            return fail(cursor, "byte escapes do not form UTF-8 characters");
        }
        byte_run = std::string::npos;
        return true;
    };
    for (;;) {
        const int c = peek(cursor);
        if (c < 0) return fail(cursor, "text without its closing quote");
        if (c == '"') {
            if (!end_byte_run()) return false;
            ++cursor.pos;
            return true;
        }
        if (c == '\\') {
            ++cursor.pos;
            const auto escape = read_escape(cursor);
            if (!escape) return false;
            if (escape->byte) {
                if (byte_run == std::string::npos) byte_run = out.size();
                out += static_cast<char>(escape->value);
                continue;
            }
            // The run has to be checked before the new character is appended, or that character
            // would be judged as part of it.
            if (!end_byte_run()) return false;
            append_utf8(out, escape->value);
            continue;
        }
        if (!end_byte_run()) return false;
        const std::size_t start = cursor.pos;
        if (next_code_point(cursor.text, cursor.pos) == INVALID_CODE_POINT) {
            // Decoding may have moved the cursor, so it is put back for the error to point at the
            // start of the bad sequence.
            cursor.pos = start;
            return fail(cursor, "text is not UTF-8");
        }
        out.append(cursor.text, start, cursor.pos - start);
    }
}

bool read_raw_text(TextCursor& cursor, std::string& out, std::size_t hashes) {
    cursor.pos += 2 + hashes;  // r, the hashes and the quote
    // Only a quote followed by as many hashes as at the start ends the text, so r#"a"b"# holds
    // a"b. Backslashes have no special meaning in between.
    const std::string closing = "\"" + std::string(hashes, '#');
    const std::size_t end = cursor.text.find(closing, cursor.pos);
    if (end == std::string_view::npos) return fail(cursor, "raw text without its end");
    const std::string_view body = cursor.text.substr(cursor.pos, end - cursor.pos);
    // Applies to byte texts as well, since read_text does not pass `bytes` on to the raw form.
    if (!is_valid_utf8(body)) return fail(cursor, "text is not UTF-8");
    out += body;
    cursor.pos = end + closing.size();
    return true;
}

// One or more digits of `base`, "_" allowed after the first, added to the magnitude; decimal
// digits are also kept, without the "_", in the float text.
bool read_digits(TextCursor& cursor, int base, NumberLiteral& number) {
    const int first = digit_value(peek(cursor));
    if (first < 0 || first >= base) {
        return fail(cursor, peek(cursor) == '_' ? "a number cannot start with \"_\"" : "expected digits");
    }
    for (;;) {
        const int c = peek(cursor);
        if (c == '_') {
            ++cursor.pos;
            continue;
        }
        const int digit = digit_value(c);
        // The first byte that is no digit of the base ends the run without an error; the caller
        // judges what follows. So "e" ends a decimal run and may begin an exponent, and in 0b12
        // the "2" is left over for read_number to refuse.
        if (digit < 0 || digit >= base) return true;
        ++cursor.pos;
        if (base == 10) number.decimal += static_cast<char>(c);
        const u128 limit = std::numeric_limits<u128>::max();
        // Tests before multiplying, because the product itself would wrap. With a limit of 255 and
        // base 10, a digit 6 gives (255 - 6) / 10 = 24, so 24 may grow to 246 but 25 is marked.
        // Once marked, the magnitude is meaningless.
        if (number.magnitude > (limit - static_cast<u128>(digit)) / static_cast<u128>(base)) number.too_large = true;
        // Fraction and exponent digits are added too, so 1.5e3 leaves 153 here. That does no harm:
        // the magnitude is used only for integers, and floats are converted from the decimal text.
        number.magnitude = number.magnitude * static_cast<u128>(base) + static_cast<u128>(digit);
    }
}

// The integer suffixes; an integer that carries one must fit its type.
bool read_int_suffix(TextCursor& cursor, NumberLiteral& number) {
    static constexpr struct {
        std::string_view text;
        bool is_signed;
        int bits;
    } suffixes[] = {{"u128", false, 128}, {"u16", false, 16}, {"u32", false, 32}, {"u64", false, 64},
                    {"u8", false, 8},     {"i128", true, 128}, {"i16", true, 16},  {"i32", true, 32},
                    {"i64", true, 64},    {"i8", true, 8}};
    // No suffix is the beginning of another, so the order of the table does not matter. Leftovers,
    // as in "5u80", are caught by the final check of read_number.
    for (const auto& suffix : suffixes) {
        if (!starts_with(cursor, suffix.text)) continue;
        cursor.pos += suffix.text.size();
        number.int_suffix = true;
        const int value_bits = suffix.is_signed ? suffix.bits - 1 : suffix.bits;
        // Shifting a 128-bit value by 128 is undefined, so the full width takes its limit
        // directly.
        const u128 largest = value_bits == 128 ? std::numeric_limits<u128>::max() : (u128{1} << value_bits) - 1;
        // A negative signed value reaches one further than a positive one: for i8 the limits are
        // 127 and 128, so -128i8 fits and 128i8 does not. A negative unsigned number may only be
        // zero.
        const u128 allowed = number.negative ? (suffix.is_signed ? largest + 1 : 0) : largest;
        if (number.too_large || number.magnitude > allowed) return fail(cursor, "number does not fit its type suffix");
        return true;
    }
    return fail(cursor, "unknown number suffix");
}

// Whether a decimal text ("digits[.digits][e[sign]digits]") stands for a magnitude above one:
// enough to tell a number too large for single precision from one too small.
bool above_one(std::string_view decimal) {
    const std::size_t exponent_at = decimal.find('e');
    const std::string_view mantissa = decimal.substr(0, exponent_at);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first_nonzero = mantissa.find_first_not_of("0.");
    if (first_nonzero == std::string_view::npos) return false;
    // The position of the leading digit relative to the units place, plus the exponent.
    long long order = first_nonzero < point ? static_cast<long long>(point - first_nonzero)
                                            : -static_cast<long long>(first_nonzero - point - 1);
    if (exponent_at != std::string_view::npos) {
        const std::string_view digits = decimal.substr(exponent_at + 1);
        long long exponent = 0;
        for (const char c : digits) {
            // Growth stops once the exponent has reached a thousand million, which keeps a very
            // long one from overflowing. The filter also skips the sign, which is applied below.
            if (c >= '0' && c <= '9' && exponent < 1'000'000'000) exponent = exponent * 10 + (c - '0');
        }
        order += digits.starts_with('-') ? -exponent : exponent;
    }
    return order > 0;
}

}  // namespace

// Keeps the first error only, so failures reported later on the way out do not hide the cause. The
// current position is recorded, which is why some callers move the cursor back first. The constant
// false lets a reader fail in one return statement.
bool fail(TextCursor& cursor, std::string_view message) {
    if (cursor.error.empty()) {
        cursor.error = message;
        cursor.error_pos = cursor.pos;
    }
    return false;
}

// The cast gives bytes from 0 to 255, so that a byte of 0x80 or more cannot come out negative and
// be taken for the end.
int peek(const TextCursor& cursor, std::size_t ahead) {
    const std::size_t at = cursor.pos + ahead;
    return at < cursor.text.size() ? static_cast<unsigned char>(cursor.text[at]) : -1;
}

bool eat(TextCursor& cursor, char byte) {
    if (peek(cursor) != static_cast<unsigned char>(byte)) return false;
    ++cursor.pos;
    return true;
}

// True means that the cursor stands on something else or at the end, even if nothing was skipped.
// False comes only from an unclosed block comment or a stray slash.
bool skip_space(TextCursor& cursor) {
    for (;;) {
        const int c = peek(cursor);
        if ((c >= 0x09 && c <= 0x0D) || c == ' ') {
            ++cursor.pos;
        } else if (c == '/' && peek(cursor, 1) == '/') {
            // The line break itself is left for the next round, which skips it as white space.
            const std::size_t end = cursor.text.find('\n', cursor.pos);
            cursor.pos = end == std::string_view::npos ? cursor.text.size() : end;
        } else if (c == '/' && peek(cursor, 1) == '*') {
            const std::size_t start = cursor.pos;
            cursor.pos += 2;
            int open = 1;
            while (open > 0) {
                if (peek(cursor) < 0) {
                    // Points the error at the outermost opening instead of the end of the text.
                    cursor.pos = start;
                    return fail(cursor, "block comment without its end");
                }
                if (peek(cursor) == '/' && peek(cursor, 1) == '*') {
                    ++open;
                    cursor.pos += 2;
                } else if (peek(cursor) == '*' && peek(cursor, 1) == '/') {
                    --open;
                    cursor.pos += 2;
                } else {
                    ++cursor.pos;
                }
            }
        } else if (c == '/') {
            return fail(cursor, "\"/\" that starts no comment");
        } else if (c == 0xC2 && peek(cursor, 1) == 0x85) {  // U+0085
            cursor.pos += 2;
        } else if (c == 0xE2 && peek(cursor, 1) == 0x80 &&
                   (peek(cursor, 2) == 0x8E || peek(cursor, 2) == 0x8F || peek(cursor, 2) == 0xA8 ||
                    peek(cursor, 2) == 0xA9)) {  // U+200E, U+200F, U+2028, U+2029
            cursor.pos += 3;
        } else {
            return true;
        }
    }
}

bool is_name_start(const TextCursor& cursor) {
    std::size_t length = 0;
    // "r#" in front of a name is a prefix, so the character behind it decides. For r#"a"# that is
    // a quote, and the answer is no.
    if (peek(cursor) == 'r' && peek(cursor, 1) == '#') return is_name_char(cursor, cursor.pos + 2, true, length);
    return is_name_char(cursor, cursor.pos, true, length);
}

std::optional<std::string_view> read_name(TextCursor& cursor) {
    if (!is_name_start(cursor)) return fail(cursor, "expected a name"), std::nullopt;
    // The prefix is not part of the result: r#theme and theme read the same. The returned view
    // points into the cursor's text and is valid only as long as that text.
    if (peek(cursor) == 'r' && peek(cursor, 1) == '#') cursor.pos += 2;
    const std::size_t start = cursor.pos;
    std::size_t length = 0;
    while (is_name_char(cursor, cursor.pos, cursor.pos == start, length)) cursor.pos += length;
    return cursor.text.substr(start, cursor.pos - start);
}

// For r"a" is_name_start also says yes, because "r" is a letter, so code that tells texts from
// names has to ask this first.
bool is_text_start(const TextCursor& cursor) { return peek(cursor) == '"' || raw_text_hashes(cursor).has_value(); }

bool read_text(TextCursor& cursor, std::string& out, bool bytes) {
    if (peek(cursor) == '"') return read_quoted_text(cursor, out, bytes);
    if (const auto hashes = raw_text_hashes(cursor)) return read_raw_text(cursor, out, *hashes);
    return fail(cursor, "expected a text");
}

// The cursor must already stand on the opening apostrophe, for a byte as well; no prefix is
// skipped here.
std::optional<std::uint32_t> read_char_literal(TextCursor& cursor, bool byte) {
    if (!eat(cursor, '\'')) return fail(cursor, "expected a character"), std::nullopt;
    std::uint32_t value = 0;
    if (eat(cursor, '\\')) {
        const auto escape = read_escape(cursor);
        if (!escape) return std::nullopt;
        if (escape->byte != byte && escape->value > 0x7F) {  // a lone byte in a character, a character in a byte
            return fail(cursor, "escape out of range for a character"), std::nullopt;
        }
        value = escape->value;
    } else {
        const int c = peek(cursor);
        if (c < 0 || c == '\'') return fail(cursor, "empty character"), std::nullopt;
        const char32_t code_point = next_code_point(cursor.text, cursor.pos);
        if (code_point == INVALID_CODE_POINT || (byte && code_point > 0x7F)) {
            return fail(cursor, "malformed character"), std::nullopt;
        }
        value = static_cast<std::uint32_t>(code_point);
    }
    if (!eat(cursor, '\'')) return fail(cursor, "character without its closing apostrophe"), std::nullopt;
    return value;
}

// Takes an optional sign, then a word or digits, then an optional type suffix. Digits are required
// on both sides of a point, so ".5" and "5." are refused.
std::optional<NumberLiteral> read_number(TextCursor& cursor) {
    NumberLiteral number;
    if (peek(cursor) == '+' || peek(cursor) == '-') {
        number.negative = peek(cursor) == '-';
        ++cursor.pos;
    }
    if (starts_with(cursor, "inf") || starts_with(cursor, "NaN")) {
        number.word = true;
        number.nan = peek(cursor) == 'N';
        cursor.pos += 3;
    } else {
        int base = 10;
        // After a prefix the decimal text stays empty, as only decimal digits are kept there;
        // number_as_f32 relies on `prefixed` to turn such numbers away.
        if (peek(cursor) == '0' && (peek(cursor, 1) == 'x' || peek(cursor, 1) == 'o' || peek(cursor, 1) == 'b')) {
            base = peek(cursor, 1) == 'x' ? 16 : peek(cursor, 1) == 'o' ? 8 : 2;
            number.prefixed = true;
            cursor.pos += 2;
        }
        if (!read_digits(cursor, base, number)) return std::nullopt;
        if (base == 10) {
            if (eat(cursor, '.')) {
                number.float_form = true;
                number.decimal += '.';
                if (!read_digits(cursor, 10, number)) return std::nullopt;
            }
            if (peek(cursor) == 'e' || peek(cursor) == 'E') {
                ++cursor.pos;
                number.float_form = true;
                // Always a small "e", whichever was written, because above_one searches for that
                // one.
                number.decimal += 'e';
                if (peek(cursor) == '+' || peek(cursor) == '-') {
                    number.decimal += cursor.text[cursor.pos];
                    ++cursor.pos;
                }
                if (!read_digits(cursor, 10, number)) return std::nullopt;
            }
        }
        if ((peek(cursor) == 'u' || peek(cursor) == 'i') && !number.float_form) {
            if (!read_int_suffix(cursor, number)) return std::nullopt;
        }
    }
    // An integer may carry a float suffix: 5f32 is then a float, and number_as_unsigned refuses
    // it.
    if (!number.prefixed && !number.int_suffix && (starts_with(cursor, "f32") || starts_with(cursor, "f64"))) {
        number.float_suffix = true;
        cursor.pos += 3;
    }
    // The number has to end here. This refuses leftovers such as "1.2.3", "12abc" or "1.5u8"
    // instead of leaving them to be read as the next part.
    if (peek(cursor) == '.' || is_name_char_at(cursor, cursor.pos)) {
        return fail(cursor, "malformed number"), std::nullopt;
    }
    return number;
}

// `max` is the largest value of the target type, so the final cast loses nothing. A minus sign is
// accepted only on zero. An integer suffix need not match the target: 5u8 is also a valid 32-bit
// value.
std::optional<std::uint64_t> number_as_unsigned(const NumberLiteral& number, std::uint64_t max) {
    if (number.word || number.float_form || number.float_suffix || number.too_large) return std::nullopt;
    if (number.negative && number.magnitude != 0) return std::nullopt;
    if (number.magnitude > max) return std::nullopt;
    return static_cast<std::uint64_t>(number.magnitude);
}

// Plain integers are accepted, so "40" gives 40.0. Digits are converted straight to single
// precision, even with the suffix f64.
std::optional<float> number_as_f32(const NumberLiteral& number) {
    if (number.prefixed || number.int_suffix) return std::nullopt;
    float value = 0.0f;
    if (number.word) {
        value = number.nan ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    } else {
        const char* first = number.decimal.data();
        const char* last = first + number.decimal.size();
        const auto result = std::from_chars(first, last, value);
        if (result.ec == std::errc::result_out_of_range) {
            // from_chars leaves the value unchanged when out of range and does not tell which way.
            // 1e40 has order 1 + 40 = 41 and becomes infinity; 1e-60 has -59 and becomes zero.
            value = above_one(number.decimal) ? std::numeric_limits<float>::infinity() : 0.0f;
        } else if (result.ec != std::errc{} || result.ptr != last) {
            return std::nullopt;
        }
    }
    // The sign was kept out of the decimal text, as from_chars accepts no leading plus. Applying
    // it last also yields negative infinity and negative zero.
    return number.negative ? -value : value;
}

}  // namespace qf
