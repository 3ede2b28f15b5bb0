// The reader of the language tables: one flat JSON object mapping text keys to texts.
// It accepts exactly that form (strings only; no numbers, nesting or arrays) and reports
// the first fault as a short text, which only ever reaches the message of a broken build.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qf {

// Lets the tables be searched with a string_view without making a std::string first.
struct TextKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// One language's texts by key; filled once, never changed afterwards.
using TextTable = std::unordered_map<std::string, std::string, TextKeyHash, std::equal_to<>>;

// Unicode characters of well-formed UTF-8 text, with one character of look-ahead: a
// character looked at but not taken stays pending for the next read.
struct CharStream {
    std::string_view text;
    std::size_t pos = 0;

    std::optional<char32_t> peek() const;
    std::optional<char32_t> next();
};

// Takes every White_Space character (a wider set than JSON's own white space).
void json_skip_ws(CharStream& in);

// Reads one string literal and returns its decoded text.
std::expected<std::string, std::string> json_parse_string(CharStream& in);

// Parses a whole table. A key given twice keeps its later text; nothing after the closing
// brace is read.
std::expected<TextTable, std::string> parse_language_table(std::string_view text);

}  // namespace qf
