#include "settings/system_language.h"
#include "platform/ascii.h"

#include "core/unicode_text.h"

#include <cstdlib>

namespace qf {

namespace {

std::optional<std::string> env_value(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

// The value when it names a real locale: set, not blank, and not the C or POSIX locale
// (in any codeset, such as C.UTF-8), which carry no language.
std::optional<std::string_view> named_locale(const std::optional<std::string>& value) {
    if (!value || !is_valid_utf8(*value)) {
        return std::nullopt;
    }
    const std::string_view trimmed = trim_white_space(*value);
    const std::string_view base = trimmed.substr(0, trimmed.find_first_of(".@"));
    if (trimmed.empty() || base == "C" || base == "POSIX") {
        return std::nullopt;
    }
    return trimmed;
}

}  // namespace

LocaleEnvironment read_locale_environment() {
    return {env_value("LANGUAGE"), env_value("LC_ALL"), env_value("LC_MESSAGES"), env_value("LC_MONETARY"),
            env_value("LANG")};
}

std::optional<std::string> user_locale_name(const LocaleEnvironment& env) {
    // The user's default locale, as the desktop sets it.
    const std::optional<std::string> first_preference =
        env.language ? std::optional(env.language->substr(0, env.language->find(':'))) : std::nullopt;
    for (const std::optional<std::string>* value : {&first_preference, &env.lc_all, &env.lc_messages, &env.lang}) {
        if (const auto name = named_locale(*value)) {
            return std::string(*name);
        }
    }
    // No locale chosen: the variables that may still hint at one, returned untrimmed.
    for (const std::optional<std::string>* value : {&env.lc_monetary, &env.lc_all, &env.lang}) {
        if (*value && is_valid_utf8(**value) && !trim_white_space(**value).empty()) {
            return **value;
        }
    }
    return std::nullopt;
}

std::optional<std::string> user_locale_name() {
    return user_locale_name(read_locale_environment());
}

Language language_of_locale_name(std::string_view locale_name) {
    std::string part(trim_white_space(locale_name));
    part = ascii_lower(part.substr(0, part.find_first_of("-.@_")));
    if (part == "de") return Language::De;
    if (part == "fr") return Language::Fr;
    if (part == "es") return Language::Es;
    if (part == "ja") return Language::Ja;
    return Language::En;
}

Language detect_system_language(const LocaleEnvironment& env) {
    return language_of_locale_name(user_locale_name(env).value_or(""));
}

Language detect_system_language() {
    return detect_system_language(read_locale_environment());
}

SystemLanguage::operator Language() const {
    static const Language detected = detect_system_language();
    return detected;
}

}  // namespace qf
