// Every text the user sees: a key looked up in a language's table, falling back to English
// and then to the key itself, with named "{placeholders}" filled and, for counts, the
// ".one" or ".other" variant chosen by the language's rule. All functions return a new
// text and may be called from any thread.
#pragma once

#include "settings/language_table.h"
#include "settings/settings_enums.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace qf {

// The language texts are shown in. Written only by the UI thread (when the application is
// created, then at the start of every frame); read by any thread with relaxed loads, so a
// worker building a message during a switch may use either language. System and values
// beyond Ja read as English here.
extern std::atomic<Language> CURRENT_LANGUAGE;

// One placeholder value: "{name}" in a text is replaced by `value`.
struct TextArg {
    std::string_view name;
    std::string_view value;
};

// The text of `key` in `table`, else in the English table (fetched only when needed),
// else the key itself. A text that is present but empty is returned empty.
std::string lookup_text(const TextTable& table, const TextTable& (*english)(), std::string_view key);

// `text` with the placeholders of `args` filled in one pass over the template: every "{name}"
// with a pair is replaced by the value of the first pair of that name; values are never
// searched for placeholders. Placeholders without a pair stay as they are.
std::string fill_placeholders(std::string text, std::span<const TextArg> args);

// The text of `key` in `language`; System means the detected system language.
std::string tr(Language language, std::string_view key);
std::string tr_args(Language language, std::string_view key, std::initializer_list<TextArg> args);
std::string tr_args(Language language, std::string_view key, std::span<const TextArg> args);

// The language of CURRENT_LANGUAGE as the current-language functions read it: De, Fr, Es
// and Ja as they are, everything else (System included) English.
Language current_language();

std::string tr_current(std::string_view key);
std::string tr_args_current(std::string_view key, TextArg arg);

// The variant of `base_key` for `count` in the current language, with "{n}" filled by the
// count with thousands separators and then the further `args`. French uses ".one" for 0
// and 1, Japanese always ".other", the others ".one" for 1 only.
std::string tr_plural(std::string_view base_key, std::uint64_t count, std::initializer_list<TextArg> args = {});

// The full key tr_plural looks up for `count` in `language` ("tree.locations.other").
std::string plural_key(Language language, std::string_view base_key, std::uint64_t count);

}  // namespace qf
