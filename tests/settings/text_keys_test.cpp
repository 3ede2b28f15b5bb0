// Every text key the program's code names exists in the tables, so that a missing or
// misspelt key fails here when it is written, not as a raw key on screen.
//
// Checked in every source file below src/: the first string literal of each call of tr,
// tr_args, tr_current, tr_args_current and tr_plural (a key, or for tr_plural the base of
// a ".one"/".other" pair), and every other string literal shaped like a key of a section the
// tables use ("section.name", also when kept in a table or chosen by a condition). A literal
// that ends in "_" or "." is a key prefix completed at run time ("update.err_"); some key
// must start with it. A literal of that shape which is not a text key (a file name, say)
// is let through by the words "not a text key" in a comment on its line.
#include "settings/i18n.h"
#include "settings/language_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qf {
namespace {

struct Literal {
    std::string text;
    std::size_t line;
    bool call_key;  // the first literal of a lookup call
    bool plural;    // ... of tr_plural
    bool waived;    // its line says "not a text key"
};

bool ident_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The lookup function whose call the literal at `quote` is the first literal of, if any:
// walking back from the literal over anything but quotes, parentheses and semicolons must
// reach "(" preceded by one of the lookup names.
std::string_view enclosing_lookup(std::string_view src, std::size_t quote) {
    std::size_t i = quote;
    while (i > 0) {
        const char c = src[i - 1];
        if (c == '"' || c == ';' || c == ')' || c == '{' || c == '}') {
            return {};
        }
        if (c == '(') {
            break;
        }
        --i;
    }
    if (i == 0) {
        return {};
    }
    std::size_t end = i - 1;
    while (end > 0 && (src[end - 1] == ' ' || src[end - 1] == '\n' || src[end - 1] == '\t')) {
        --end;
    }
    std::size_t start = end;
    while (start > 0 && ident_char(src[start - 1])) {
        --start;
    }
    const std::string_view name = src.substr(start, end - start);
    for (const std::string_view lookup : {"tr", "tr_args", "tr_current", "tr_args_current", "tr_plural"}) {
        if (name == lookup) {
            return lookup;
        }
    }
    return {};
}

// The string literals of a C++ source, comments and character literals skipped.
std::vector<Literal> string_literals(std::string_view src) {
    std::vector<Literal> out;
    std::size_t line = 1;
    auto line_of = [&](std::size_t at) {
        const std::size_t start = src.rfind('\n', at) == std::string_view::npos ? 0 : src.rfind('\n', at) + 1;
        return src.substr(start, src.find('\n', at) - start);
    };
    for (std::size_t i = 0; i < src.size(); ++i) {
        const char c = src[i];
        if (c == '\n') {
            ++line;
        } else if (src.substr(i, 2) == "//") {
            i = src.find('\n', i) - 1;
        } else if (src.substr(i, 2) == "/*") {
            const std::size_t end = src.find("*/", i + 2);
            if (end == std::string_view::npos) break;
            for (std::size_t j = i; j < end; ++j) line += src[j] == '\n';
            i = end + 1;
        } else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(src[i - 1])) &&
                                  std::isxdigit(static_cast<unsigned char>(src[i + 1])))) {
            // A character literal (not a digit separator such as 1'000).
            for (++i; i < src.size() && src[i] != '\''; ++i) i += src[i] == '\\';
        } else if (c == 'R' && src.substr(i, 2) == "R\"" && (i == 0 || !ident_char(src[i - 1]))) {
            const std::size_t open = src.find('(', i);
            const std::string close = ")" + std::string(src.substr(i + 2, open - i - 2)) + "\"";
            const std::size_t end = src.find(close, open);
            if (open == std::string_view::npos || end == std::string_view::npos) break;
            for (std::size_t j = i; j < end; ++j) line += src[j] == '\n';
            i = end + close.size() - 1;
        } else if (c == '"') {
            std::string text;
            std::size_t j = i + 1;
            for (; j < src.size() && src[j] != '"'; ++j) {
                if (src[j] == '\\') ++j;
                text += src[j];
            }
            const std::string_view lookup = enclosing_lookup(src, i);
            out.push_back({text, line, !lookup.empty(), lookup == "tr_plural",
                           line_of(i).find("not a text key") != std::string_view::npos});
            i = j;
        }
    }
    return out;
}

// A literal of the form "section.name" (or a prefix "section." / "section.name_") whose
// section is one the tables use.
bool key_of_a_section(std::string_view text, const std::set<std::string, std::less<>>& sections) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || !sections.contains(text.substr(0, dot))) {
        return false;
    }
    for (const char c : text.substr(dot + 1)) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.')) {
            return false;
        }
    }
    return true;
}

TEST(TextKeys, EveryKeyTheCodeNamesIsInTheTables) {
    const TextTable& english = language_table(Language::En);
    std::set<std::string, std::less<>> sections;
    for (const auto& [key, text] : english) {
        sections.insert(key.substr(0, key.find('.')));
    }
    auto has_prefix = [&](const std::string& prefix) {
        for (const auto& [key, text] : english) {
            if (key.starts_with(prefix) && key.size() > prefix.size()) return true;
        }
        return false;
    };
    auto is_key_or_pair = [&](const std::string& key) {
        return english.contains(key) || (english.contains(key + ".one") && english.contains(key + ".other"));
    };

    std::size_t files = 0;
    const std::filesystem::path root = std::filesystem::path(QUENFARL_SOURCE_DIR) / "src";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) {
            continue;
        }
        ++files;
        std::ifstream in(entry.path());
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string src = buffer.str();
        const std::string where = std::filesystem::relative(entry.path(), QUENFARL_SOURCE_DIR).string();
        for (const Literal& literal : string_literals(src)) {
            const bool shaped = key_of_a_section(literal.text, sections);
            if (literal.waived || (!literal.call_key && !shaped)) {
                continue;
            }
            const std::string& key = literal.text;
            const bool prefix = key.ends_with('_') || key.ends_with('.');
            if (literal.plural) {
                EXPECT_TRUE(english.contains(key + ".one") && english.contains(key + ".other"))
                    << where << ":" << literal.line << ": no \"" << key << ".one\"/\".other\" pair in the tables";
            } else if (prefix) {
                EXPECT_TRUE(has_prefix(key)) << where << ":" << literal.line << ": no key starts with \"" << key << "\"";
            } else {
                EXPECT_TRUE(is_key_or_pair(key))
                    << where << ":" << literal.line << ": \"" << key << "\" is not a key of the tables"
                    << (literal.call_key ? "" : " (if it is no text key, say \"not a text key\" in a comment on its line)");
            }
        }
    }
    EXPECT_GT(files, 0U) << "no sources found under " << root;
}

TEST(TextKeys, TheScannerFindsLookupKeysAndSkipsComments) {
    const std::string src =
        "// tr(\"in.comment\")\n"
        "auto a = tr(lang, \"scan.cancel\");\n"
        "/* \"also.comment\" */ char q = '\"';\n"
        "auto b = tr_plural(\n   \"tree.locations\", n, {{\"name\", x}});\n"
        "auto c = R\"(raw \"raw.key\")\"; int d = 1'000; auto e = \"trash.bin\"; // not a text key\n";
    const auto literals = string_literals(src);
    ASSERT_EQ(literals.size(), 4U);
    EXPECT_EQ(literals[0].text, "scan.cancel");
    EXPECT_TRUE(literals[0].call_key);
    EXPECT_EQ(literals[0].line, 2U);
    EXPECT_EQ(literals[1].text, "tree.locations");
    EXPECT_TRUE(literals[1].plural);
    EXPECT_EQ(literals[1].line, 5U);
    EXPECT_EQ(literals[2].text, "name");
    EXPECT_FALSE(literals[2].call_key);
    EXPECT_EQ(literals[3].text, "trash.bin");
    EXPECT_TRUE(literals[3].waived);
}

}  // namespace
}  // namespace qf
