/*
 * Feeds JSON-like texts to the language table parser and compares either the resulting pairs or
 * the exact error message. The parser and its string reader work on characters, and the string
 * reader shares a CharStream with its caller, so its end position matters as much as its result.
 * The last tests cover the start-up wrapper, which returns a good table and ends the process on a
 * bad one.
 */
#include "settings/i18n.h"
#include "settings/language_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qf {
namespace {

// Copies into an ordered map, so the comparison does not depend on the order in which the table
// yields its pairs.
std::map<std::string, std::string> sorted(const TextTable& table) {
    return {table.begin(), table.end()};
}

struct ParseCase {
    const char* name;
    std::string text;
    std::map<std::string, std::string> table;  // expected pairs when `error` is empty
    std::string error;
};

TEST(ParseLanguageTable, Cases) {
    const ParseCase cases[] = {
        {"blank brace line end brace blank", " {\n} ", {}, ""},
        {"empty object", "{}", {}, ""},
        {"file form with CRLF", "{\r\n  \"a.b\": \"x\",\r\n  \"a.c\": \"y\"\r\n}\r\n", {{"a.b", "x"}, {"a.c", "y"}}, ""},
        {"comma before closing brace", "{\"a\": \"1\",}", {{"a", "1"}}, ""},
        {"comma after opening brace", "{,\"a\": \"1\"}", {}, "expected '\"'"},
        {"later pair wins", "{\"k\": \"1\", \"k\": \"2\"}", {{"k", "2"}}, ""},
        {"nothing after the brace is read", "{\"a\": \"1\"} trailing \\ garbage {", {{"a", "1"}}, ""},
        {"no brace", "  [\"a\"]", {}, "expected '{'"},
        {"empty text", "", {}, "expected '{'"},
        {"string instead of colon", "{\"a\" \"b\"}", {}, "expected ':' after key a"},
        {"end instead of colon", "{\"a\"", {}, "expected ':' after key a"},
        {"pairs without comma", "{\"a\": \"1\" \"b\": \"2\"}", {}, "expected ',' or '}', got Some('\"')"},
        {"end after value", "{\"a\": \"1\"", {}, "expected ',' or '}', got None"},
        {"number as value", "{\"a\": 1}", {}, "expected '\"'"},
        {"nested object", "{\"a\": {}}", {}, "expected '\"'"},
        {"u escape", "{\"a\": \"caf\\u00e9\"}", {{"a", "café"}}, ""},
        {"u escape with plus", "{\"a\": \"caf\\u+0e9\"}", {{"a", "café"}}, ""},
        {"u escape upper case", "{\"a\": \"\\u00C9\"}", {{"a", "É"}}, ""},
        {"surrogate", "{\"a\": \"\\ud83d\"}", {}, "invalid unicode scalar"},
        {"truncated u escape", "{\"a\": \"\\u00", {}, "truncated \\u escape"},
        {"bad u escape", "{\"a\": \"\\u00g9\"}", {}, "bad \\u escape"},
        {"plus not first", "{\"a\": \"\\u0+e9\"}", {}, "bad \\u escape"},
        {"escape b", "{\"a\": \"\\b\"}", {}, "bad escape: Some('b')"},
        {"escape f", "{\"a\": \"\\f\"}", {}, "bad escape: Some('f')"},
        {"backslash at the end", "{\"a\": \"\\", {}, "bad escape: None"},
        {"simple escapes", "{\"a\": \"\\\"\\\\\\/\\n\\r\\t\"}", {{"a", "\"\\/\n\r\t"}}, ""},
        {"raw line break kept", "{\"a\": \"1\n2\"}", {{"a", "1\n2"}}, ""},
        {"unterminated", "{\"a\": \"abc", {}, "unterminated string"},
        {"no-break space between tokens", "{\u00a0\"a\"\u00a0:\u00a0\"1\"\u00a0}", {{"a", "1"}}, ""},
        {"ideographic space between tokens", "\u3000{\"a\"\u3000:\"1\"\u3000}", {{"a", "1"}}, ""},
        {"non-space character in debug form", "{\"a\": \"1\" \u00e9}", {}, "expected ',' or '}', got Some('é')"},
        {"control character in debug form", "{\"a\": \"1\" \x01}", {}, "expected ',' or '}', got Some('\\u{1}')"},
        {"apostrophe in debug form", "{\"a\": \"1\" '}", {}, "expected ',' or '}', got Some('\\'')"},
        {"broken UTF-8", "{\"a\": \"\xff\"}", {}, "not valid UTF-8"},
    };
    for (const auto& c : cases) {
        const auto result = parse_language_table(c.text);
        if (c.error.empty()) {
            // The streamed error() is evaluated only if the assertion fails, which matters because
            // an expected that holds a value has no error to read. ASSERT also stops before the
            // dereference below.
            ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error();
            EXPECT_EQ(sorted(*result), c.table) << c.name;
        } else {
            ASSERT_FALSE(result.has_value()) << c.name;
            EXPECT_EQ(result.error(), c.error) << c.name;
        }
    }
}

TEST(JsonParseString, LeavesTheStreamAfterTheClosingQuote) {
    // The stream starts on the opening quote, which json_parse_string consumes itself along with
    // the closing one. The blank is left for json_skip_ws, and after the colon peek reports the
    // end as nullopt.
    CharStream in{"\"ab\" :"};
    EXPECT_EQ(json_parse_string(in), "ab");
    json_skip_ws(in);
    EXPECT_EQ(in.next(), U':');
    EXPECT_EQ(in.peek(), std::nullopt);
}

TEST(InitLanguageTable, ABrokenTableEndsTheProgramNamingIt) {
    // EXPECT_DEATH runs the call in a child process and matches its error output as a regular
    // expression, hence the escaped dot and parentheses. The parser's message must appear in
    // double quotes after the table name.
    EXPECT_DEATH(init_language_table("de.json", "{\"a\" \"b\"}"), "^valid de\\.json: \"expected ':' after key a\"");
    EXPECT_DEATH(init_language_table("ja.json", "{\"a\": \"\\b\"}"), "^valid ja\\.json: \"bad escape: Some\\('b'\\)\"");
}

TEST(InitLanguageTable, AGoodTableIsReturned) {
    // The parentheses around the expected map keep the macro from splitting its arguments at the
    // commas inside.
    EXPECT_EQ(sorted(init_language_table("en.json", "{\"a.b\": \"x\"}")), (std::map<std::string, std::string>{{"a.b", "x"}}));
}

}  // namespace
}  // namespace qf
