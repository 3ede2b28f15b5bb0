// The five built-in tables: their file form, the same keys in the same order, the same
// placeholders as English, and every count-dependent text in both variants.
#include "settings/i18n.h"
#include "settings/language_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace qf {
namespace {

struct Pair {
    std::string key;
    std::string text;
};

constexpr Language ALL[] = {Language::En, Language::De, Language::Es, Language::Fr, Language::Ja};

// The pairs of a table in file order, checking the form on the way: an opening brace, one
// pair per line indented by two spaces, a colon and one blank between key and text, commas
// between pairs, CRLF line ends, and a closing brace with a line end.
std::vector<Pair> pairs_in_file_order(Language language) {
    const std::string name(language_table_name(language));
    const std::string_view text = embedded_language_text(language);
    std::vector<Pair> pairs;
    if (!text.starts_with("{\r\n") || !text.ends_with("\r\n}\r\n")) {
        ADD_FAILURE() << name << ": does not open with \"{\" and close with \"}\" on lines of their own";
        return pairs;
    }
    std::string_view body = text.substr(3, text.size() - 3 - 3);  // keeps the last pair's "\r\n"
    while (!body.empty()) {
        const std::size_t end = body.find("\r\n");
        const std::string_view line = body.substr(0, end);
        body.remove_prefix(end + 2);
        CharStream in{line, 2};
        auto key = json_parse_string(in);
        const bool colon = line.starts_with("  ") && key && line.substr(in.pos, 2) == ": ";
        in.pos += 2;
        auto value = colon ? json_parse_string(in) : std::unexpected(std::string("no pair"));
        const std::string_view rest = line.substr(std::min(in.pos, line.size()));
        const bool last = body.empty();
        if (!colon || !value || rest != (last ? "" : ",")) {
            ADD_FAILURE() << name << ": line " << pairs.size() + 2 << " is not a pair in the file form: " << line;
            continue;
        }
        pairs.push_back({*key, *value});
    }
    return pairs;
}

bool lower_word(std::string_view s, std::string_view extra) {
    return !s.empty() && std::ranges::all_of(s, [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || extra.find(c) != std::string_view::npos;
    });
}

// Every "{name}" of a text, names in lower case with underscores.
std::set<std::string> placeholders(const std::string& text) {
    std::set<std::string> found;
    for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open);
        if (close != std::string::npos && lower_word(std::string_view(text).substr(open + 1, close - open - 1), "_")) {
            found.insert(text.substr(open, close - open + 1));
        }
    }
    return found;
}

// "section.name" or "section.name.one"/".other": lower case, digits and "_" in the name.
bool key_shaped(std::string_view key) {
    const std::size_t dot = key.find('.');
    const std::size_t second = key.find('.', dot + 1);
    const std::string_view variant = second == std::string_view::npos ? "" : key.substr(second + 1);
    return dot != std::string_view::npos && lower_word(key.substr(0, dot), "") &&
           lower_word(key.substr(dot + 1, second - dot - 1), "_") &&
           (second == std::string_view::npos || variant == "one" || variant == "other");
}

TEST(LanguageTables, EveryTableParsesWithEveryKeyOnce) {
    for (const Language language : ALL) {
        const auto pairs = pairs_in_file_order(language);
        const TextTable& table = language_table(language);
        EXPECT_EQ(table.size(), pairs.size()) << language_table_name(language) << " holds a key twice";
        for (const auto& pair : pairs) {
            EXPECT_TRUE(key_shaped(pair.key)) << pair.key;
            EXPECT_EQ(table.at(pair.key), pair.text) << pair.key;
            EXPECT_FALSE(pair.text.empty()) << language_table_name(language) << " " << pair.key;
        }
    }
}

TEST(LanguageTables, SameKeysInTheSameOrderAndTheSamePlaceholders) {
    const auto english = pairs_in_file_order(Language::En);
    ASSERT_FALSE(english.empty());
    for (const Language language : ALL) {
        const auto pairs = pairs_in_file_order(language);
        const std::string name(language_table_name(language));
        ASSERT_EQ(pairs.size(), english.size()) << name;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            ASSERT_EQ(pairs[i].key, english[i].key) << name << " line " << i + 2;
            EXPECT_EQ(placeholders(pairs[i].text), placeholders(english[i].text)) << name << " " << pairs[i].key;
        }
    }
}

TEST(LanguageTables, CountTextsComeInPairsAndShowTheCount) {
    const TextTable& english = language_table(Language::En);
    for (const auto& [key, text] : english) {
        for (const auto& [suffix, partner] : {std::pair{".one", ".other"}, std::pair{".other", ".one"}}) {
            // A variant has a third part ("tree.locations.one"); "scan.other" is a plain key.
            if (key.ends_with(suffix) && std::ranges::count(key, '.') == 2) {
                const std::string base = key.substr(0, key.size() - std::string_view(suffix).size());
                EXPECT_TRUE(english.contains(base + partner)) << key << " has no " << partner << " partner";
                EXPECT_TRUE(placeholders(text).contains("{n}")) << key;
            }
        }
    }
}

// Sizes are written with the same unit labels in every language ("1.00 KB"), so the texts that
// explain the units must name them the same way, not with a language's own abbreviation.
TEST(LanguageTables, UnitTextsNameTheUnitLabelsTheSizesShow) {
    for (const Language language : ALL) {
        const TextTable& table = language_table(language);
        for (const char* key : {"units.decimal", "units.binary", "settings.units_hint_windows"}) {
            EXPECT_NE(table.at(key).find("1 KB = 10"), std::string::npos) << language_table_name(language) << " " << key;
        }
    }
}

}  // namespace
}  // namespace qf
