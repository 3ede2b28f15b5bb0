/*
 * Checks how a language is derived from locale settings: user_locale_name picks one locale string
 * out of a LocaleEnvironment, detect_system_language gives the language for the same environment,
 * and language_of_locale_name judges a single name. The tables fill the environment by hand, so
 * their results do not depend on the machine. Only the last test changes real environment
 * variables, and it does so in a child process.
 */
#include "settings/system_language.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qf {
namespace {

TEST(LanguageOfLocaleName, Cases) {
    // The language code before "-", "_" or "@" decides, in either case and with surrounding blanks
    // ignored, so " es_MX " gives Es. The code has to match whole: "deu" is not De. A name without
    // a supported code, the empty one included, gives En.
    const std::pair<const char*, Language> cases[] = {
        {"de-DE", Language::De},   {"fr-CA", Language::Fr},      {"es-419", Language::Es},
        {"ja-JP", Language::Ja},   {"DE", Language::De},         {"de_AT.UTF-8", Language::De},
        {"fr@euro", Language::Fr}, {" es_MX ", Language::Es},    {"ja_JP.eucJP", Language::Ja},
        {"pt-BR", Language::En},   {"zh-Hans-CN", Language::En}, {"deu", Language::En},
        {"d", Language::En},       {"", Language::En},           {"C", Language::En},
        {"POSIX", Language::En},   {"en_GB.UTF-8", Language::En},
    };
    for (const auto& [name, language] : cases) {
        EXPECT_EQ(language_of_locale_name(name), language) << '"' << name << '"';
    }
}

struct LocaleCase {
    const char* name;
    LocaleEnvironment env;
    // What user_locale_name must return, exactly as the variable holds it, with encoding suffix
    // and blanks. It is nullopt only for the row where nothing is set.
    std::optional<std::string> locale;
    Language language;
};

TEST(UserLocale, Cases) {
    // A C or POSIX value is passed over at first but not forgotten. With LC_ALL=C and
    // LC_MONETARY=es_AR the result is es_AR; with LC_ALL=POSIX and a blank LC_MONETARY nothing
    // better is found, and POSIX itself is returned rather than nullopt. LANGUAGE may hold a list
    // separated by colons, of which the first entry is taken.
    const LocaleCase cases[] = {
        {"nothing set", {}, std::nullopt, Language::En},
        {"LANG", {.lang = "de_DE.UTF-8"}, "de_DE.UTF-8", Language::De},
        {"LANGUAGE first entry wins", {.language = "ja_JP:en_US", .lang = "de_DE.UTF-8"}, "ja_JP", Language::Ja},
        {"empty LANGUAGE skipped", {.language = "", .lc_messages = "es_ES"}, "es_ES", Language::Es},
        {"LC_ALL before LC_MESSAGES and LANG",
         {.lc_all = "fr_FR.UTF-8", .lc_messages = "de_DE", .lang = "es_ES"},
         "fr_FR.UTF-8",
         Language::Fr},
        {"LC_MESSAGES before LANG", {.lc_messages = "es_ES.UTF-8", .lang = "de_DE"}, "es_ES.UTF-8", Language::Es},
        {"C counts as unset", {.lc_all = "C", .lang = "ja_JP.UTF-8"}, "ja_JP.UTF-8", Language::Ja},
        {"POSIX counts as unset", {.lc_messages = "POSIX", .lang = "fr_CA"}, "fr_CA", Language::Fr},
        {"C.UTF-8 counts as unset", {.lc_monetary = "de_CH.UTF-8", .lang = "C.UTF-8"}, "de_CH.UTF-8", Language::De},
        {"only LC_ALL", {.lc_all = "fr_FR.UTF-8"}, "fr_FR.UTF-8", Language::Fr},
        {"fallback to LC_MONETARY", {.lc_all = "C", .lc_monetary = "es_AR"}, "es_AR", Language::Es},
        {"only a C locale", {.lang = "C"}, "C", Language::En},
        {"blank value skipped in the fallback", {.lc_all = "POSIX", .lc_monetary = "  \t"}, "POSIX", Language::En},
        {"fallback returns the value untrimmed", {.lc_all = "C", .lc_monetary = " fr_FR "}, " fr_FR ", Language::Fr},
        {"invalid UTF-8 skipped", {.lc_all = "\xff", .lang = "pt_BR"}, "pt_BR", Language::En},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(user_locale_name(c.env), c.locale) << c.name;
        // There is a language even when there is no locale name: the first row expects nullopt
        // above and En here.
        EXPECT_EQ(detect_system_language(c.env), c.language) << c.name;
    }
}

TEST(UserLocale, ReadsTheProcessEnvironment) {
    // A fresh process, so that SYSTEM_LANGUAGE is first read under this environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The variables are changed in the child only, so other tests keep their environment. The
    // result comes back as the exit status: 0 if both checks hold, 1 if not.
    EXPECT_EXIT(
        {
            for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_MONETARY"}) {
                // Values inherited from the shell that runs the tests could otherwise be chosen
                // instead of the LANG set below.
                unsetenv(name);
            }
            setenv("LANG", "ja_JP.UTF-8", 1);
            const bool ok = user_locale_name() == "ja_JP.UTF-8" && SYSTEM_LANGUAGE == Language::Ja;
            setenv("LANG", "de_DE.UTF-8", 1);
            // Detected once and kept: a later change is not seen.
            std::exit(ok && SYSTEM_LANGUAGE == Language::Ja ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qf
