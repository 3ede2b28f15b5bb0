// The language the user's system asks for, read once from the locale environment.
#pragma once

#include "settings/settings_enums.h"

#include <optional>
#include <string>
#include <string_view>

namespace qf {

// The locale variables that decide the user's language; absent when unset.
struct LocaleEnvironment {
    std::optional<std::string> language{};     // LANGUAGE: a colon-separated preference list
    std::optional<std::string> lc_all{};       // LC_ALL
    std::optional<std::string> lc_messages{};  // LC_MESSAGES
    std::optional<std::string> lc_monetary{};  // LC_MONETARY
    std::optional<std::string> lang{};         // LANG
};

// The process's own locale variables.
LocaleEnvironment read_locale_environment();

// The user's locale name: the first set of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES
// and LANG, where a C or POSIX locale counts as none; else the first of LC_MONETARY, LC_ALL
// and LANG that is valid UTF-8 and not blank, as it stands; else nothing.
std::optional<std::string> user_locale_name(const LocaleEnvironment& env);
std::optional<std::string> user_locale_name();

// De, Fr, Es or Ja when the name's language part (before "-", ".", "@" or "_", trimmed,
// letter case ignored) is exactly that two-letter code; En for anything else.
Language language_of_locale_name(std::string_view locale_name);

// The language of the user's locale name (En when there is none).
Language detect_system_language(const LocaleEnvironment& env);
Language detect_system_language();

// SYSTEM_LANGUAGE reads like a value: the detected language (never System), computed on
// the first read by whichever thread comes first and kept for the life of the process, so
// a locale change while the program runs is not seen.
struct SystemLanguage {
    operator Language() const;
};
inline constexpr SystemLanguage SYSTEM_LANGUAGE{};

}  // namespace qf
