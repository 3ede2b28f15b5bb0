/*
 * Checks how interface text is found and filled in: a key is looked up in a language's table, then
 * in the English one, and otherwise comes back as the text; placeholders in braces take named
 * values; a count chooses between a singular and a plural key. The early tests pass small tables
 * or texts of their own, the later ones read the program's real tables. The current language is
 * shared by the whole process, so a test that changes it does so under a guard or in a child
 * process.
 */
#include "settings/i18n.h"
#include "settings/system_language.h"
#include "settings/text_lookup.h"

#include <gtest/gtest.h>

#include "current_language_guard.h"

#include <cstdlib>
#include <set>
#include <string>

namespace qf {
namespace {

using test::CurrentLanguageGuard;

// Passed to lookup_text as a function, not as a table, so that English can be fetched on demand.
// The static keeps the returned reference valid after the call. "empty.de" has an English text, so
// a wrong fallback from the empty German one would show.
const TextTable& test_english() {
    static const TextTable table = {{"both", "English both"}, {"english.only", "English only"}, {"empty.de", "E"}};
    return table;
}

TEST(LookupText, FallsBackToEnglishThenToTheKey) {
    const TextTable german = {{"both", "Deutsch beide"}, {"empty.de", ""}};
    EXPECT_EQ(lookup_text(german, test_english, "both"), "Deutsch beide");
    EXPECT_EQ(lookup_text(german, test_english, "english.only"), "English only");
    EXPECT_EQ(lookup_text(german, test_english, "nowhere.key"), "nowhere.key");
    // Present but empty is an answer, not a gap.
    EXPECT_EQ(lookup_text(german, test_english, "empty.de"), "");
}

TEST(LookupText, AsksForEnglishOnlyWhenTheKeyIsMissing) {
    const TextTable german = {{"both", "Deutsch beide"}};
    // A lambda without captures converts to the plain function pointer lookup_text takes. It still
    // returns a valid table, so a wrong call is reported as a failure and the test can go on.
    const TextTable& (*no_english)() = [] () -> const TextTable& {
        ADD_FAILURE() << "English table fetched although the key was found";
        return test_english();
    };
    EXPECT_EQ(lookup_text(german, no_english, "both"), "Deutsch beide");
}

TEST(FillPlaceholders, Cases) {
    struct Case {
        const char* text;
        std::vector<TextArg> args;
        const char* result;
    };
    // A placeholder is the exact run of brace, name, brace. In "{{a}} {a{a}" the outer braces and
    // the unclosed "{a" stay, and the two complete "{a}" become x, which gives "{x} {ax".
    const Case cases[] = {
        {"{a} and {b}", {{"a", "1"}, {"b", "2"}}, "1 and 2"},
        {"{a}{a} {a}", {{"a", "x"}}, "xx x"},
        // Values are never searched again: a name holding a later pair's placeholder stays
        // as it is, whatever the order of the pairs.
        {"see {a}", {{"a", "<{b}>"}, {"b", "2"}}, "see <{b}>"},
        {"{file} moved to {trash}", {{"file", "notes-{trash}.txt"}, {"trash", "Trash"}}, "notes-{trash}.txt moved to Trash"},
        {"{size} in {path}", {{"path", "/home/ann/{size}"}, {"size", "4 KB"}}, "4 KB in /home/ann/{size}"},
        {"see {a}", {{"a", "{a}{a}"}}, "see {a}{a}"},
        {"{{a}} {a{a}", {{"a", "x"}}, "{x} {ax"},
        {"keeps {missing}", {{"other", "v"}}, "keeps {missing}"},
        {"{n} files", {}, "{n} files"},
        {"{a", {{"a", "x"}}, "{a"},
        {"", {{"a", "x"}}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fill_placeholders(c.text, c.args), c.result) << c.text;
    }
}

TEST(Tr, UsesTheLanguagesTableAndEnglishForOtherBytes) {
    for (const Language language : {Language::En, Language::De, Language::Fr, Language::Es, Language::Ja}) {
        EXPECT_EQ(tr(language, "settings.title"), language_table(language).at("settings.title"));
    }
    // Each language byte reaches a table of its own.
    std::set<std::string> titles;
    // The set drops duplicates, so two languages sharing one table would leave fewer than five
    // titles.
    for (const Language language : {Language::En, Language::De, Language::Fr, Language::Es, Language::Ja}) {
        titles.insert(tr(language, "settings.title"));
    }
    EXPECT_EQ(titles.size(), 5U);
    EXPECT_EQ(tr(Language::De, "settings.title"), "Einstellungen");
    EXPECT_EQ(tr(static_cast<Language>(6), "settings.title"), "Settings");
    EXPECT_EQ(tr(static_cast<Language>(255), "settings.title"), "Settings");
    EXPECT_EQ(tr(Language::De, "no.such_key"), "no.such_key");
}

TEST(Tr, SystemMeansTheDetectedLanguageButCurrentSystemMeansEnglish) {
    // This style starts the test program afresh for the child, so a language detected earlier in
    // this process is not carried over. The changes to the environment and to CURRENT_LANGUAGE end
    // with the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_MONETARY"}) {
                // These variables take precedence over LANG; one left set on the test machine
                // could hide the German value given below.
                unsetenv(name);
            }
            setenv("LANG", "de_DE.UTF-8", 1);
            CURRENT_LANGUAGE.store(Language::System);
            const bool ok = tr(Language::System, "settings.title") == tr(Language::De, "settings.title") &&
                            tr_current("settings.title") == "Settings";
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(TrArgs, FillsThePlaceholdersOfTheLanguagesText) {
    EXPECT_EQ(tr_args(Language::En, "rescan.done", {{"name", "Photos"}}), "Rescanned Photos.");
    EXPECT_EQ(tr_args(Language::En, "home.disk_usage", {{"used", "1 GB"}, {"free", "2 GB"}, {"total", "3 GB"}}),
              "1 GB used · 2 GB free of 3 GB");
    CurrentLanguageGuard guard(Language::En);
    EXPECT_EQ(tr_args_current("rescan.running", {"name", "Music"}), "Rescanning Music…");
}

TEST(PluralKey, RulePerLanguage) {
    struct Case {
        Language language;
        std::uint64_t n;
        const char* suffix;
    };
    // French counts 0 as singular, so it gets "one" where English, German and Spanish get "other".
    // Spanish 21 is plural because the number itself must be 1, not its last digit. Japanese has
    // one form for any count.
    const Case cases[] = {
        {Language::En, 0, "other"}, {Language::En, 1, "one"}, {Language::En, 2, "other"},
        {Language::De, 0, "other"}, {Language::De, 1, "one"}, {Language::De, 2, "other"},
        {Language::Es, 0, "other"}, {Language::Es, 1, "one"}, {Language::Es, 21, "other"},
        {Language::Fr, 0, "one"},   {Language::Fr, 1, "one"}, {Language::Fr, 2, "other"},
        {Language::Ja, 0, "other"}, {Language::Ja, 1, "other"}, {Language::Ja, 2, "other"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plural_key(c.language, "tree.locations", c.n), std::string("tree.locations.") + c.suffix)
            << static_cast<int>(c.language) << " n=" << c.n;
    }
}

TEST(TrPlural, ReadsTheCurrentLanguageAndFillsTheCount) {
    struct Case {
        std::uint8_t byte;
        Language table;
        std::uint64_t n;
        const char* key;
    };
    const Case cases[] = {
        {2, Language::De, 0, "tree.locations.other"}, {3, Language::Fr, 0, "tree.locations.one"},
        {5, Language::Ja, 0, "tree.locations.other"}, {1, Language::En, 0, "tree.locations.other"},
        {2, Language::De, 1, "tree.locations.one"},   {3, Language::Fr, 1, "tree.locations.one"},
        {4, Language::Es, 1, "tree.locations.one"},   {5, Language::Ja, 1, "tree.locations.other"},
        {0, Language::En, 1, "tree.locations.one"},   {9, Language::En, 2, "tree.locations.other"},
    };
    for (const auto& c : cases) {
        CurrentLanguageGuard guard(static_cast<Language>(c.byte));
        // Bytes 0 and 9 lie outside 1 to 5, the five languages, and must read the English table.
        // The counts here have one digit, so std::to_string gives the same text as the grouped
        // format tr_plural uses.
        EXPECT_EQ(tr_plural("tree.locations", c.n), tr_args(c.table, c.key, {{"n", std::to_string(c.n)}}))
            << "byte " << int(c.byte) << " n=" << c.n;
    }
}

TEST(TrPlural, FormatsTheCountAndFillsFurtherPairs) {
    CurrentLanguageGuard guard(Language::En);
    EXPECT_EQ(tr_plural("tree.locations", 1234567), "1,234,567 locations");
    EXPECT_EQ(tr_plural("home.size_in_files", 1, {{"size", "4.00 KB"}}), "4.00 KB in 1 file");
    // A base without texts comes back as the full key, suffix included: 3 is plural in English,
    // hence ".other".
    EXPECT_EQ(tr_plural("no.such_base", 3), "no.such_base.other");
}

}  // namespace
}  // namespace qf
