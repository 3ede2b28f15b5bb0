#include "settings/text_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace qf {
namespace {

std::string quoted(std::string_view text) {
    std::string out;
    append_quoted_text(out, text);
    return out;
}

struct EscapeCase {
    const char* text;  // UTF-8
    const char* written;
};

TEST(TextEscape, EachCharacterClassIsWrittenAsStored) {
    // Only code points whose properties are stable across Unicode versions.
    const EscapeCase cases[] = {
        {"plain ~ text", "\"plain ~ text\""},
        {"\t\n\r", "\"\\t\\n\\r\""},
        {"\"'\\", "\"\\\"\\'\\\\\""},
        {"\x01", "\"\\u{1}\""},
        {"\x1f\x7f", "\"\\u{1f}\\u{7f}\""},
        {"\u0085\u009f", "\"\\u{85}\\u{9f}\""},                // C1 controls
        {"\u00a0", "\"\\u{a0}\""},                            // no-break space
        {"\u1680\u2000\u200a\u2028\u2029", "\"\\u{1680}\\u{2000}\\u{200a}\\u{2028}\\u{2029}\""},
        {"\u202f\u205f\u3000", "\"\\u{202f}\\u{205f}\\u{3000}\""},
        {"\u00ad\u200b\ufeff", "\"\\u{ad}\\u{200b}\\u{feff}\""},  // format characters
        {"\ufe0f\u3164", "\"\\u{fe0f}\\u{3164}\""},             // default-ignorable
        {"e\u0301", "\"e\\u{301}\""},                          // grapheme extender
        {"\u200d", "\"\\u{200d}\""},
        {"\ue000\U000f0000", "\"\\u{e000}\\u{f0000}\""},        // private use
        {"\U000e0001", "\"\\u{e0001}\""},                      // format, tag range
        {"\uffff\U0010ffff", "\"\\u{ffff}\\u{10ffff}\""},       // noncharacters are unassigned
        {"\u0378", "\"\\u{378}\""},                            // never assigned in the Greek block
        {"\uff9e\uff9f", "\"\uff9e\uff9f\""},                   // halfwidth sound marks stay
        {"\u00e9\u0416\u65e5\U0001f600", "\"\u00e9\u0416\u65e5\U0001f600\""},
        {"\ufffd", "\"\ufffd\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quoted(c.text), c.written) << c.text;
    }
}

TEST(TextEscape, NulHasItsShortEscape) {
    EXPECT_EQ(quoted(std::string_view("a\0b", 3)), "\"a\\0b\"");
}

TEST(TextEscape, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    EXPECT_EQ(quoted("a\xff" "b"), "\"a\ufffdb\"");
    EXPECT_EQ(quoted("\xc3"), "\"\ufffd\"");             // truncated sequence
    EXPECT_EQ(quoted("\xed\xa0\x80"), "\"\ufffd\ufffd\ufffd\"");  // an encoded surrogate
}

}  // namespace
}  // namespace qf
