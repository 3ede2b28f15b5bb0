/*
 * Produces display texts in steps: settle the language, look up the key with its fallbacks, then
 * fill the placeholders of the text found. The functions without a language parameter load the
 * shared CURRENT_LANGUAGE through current_language() and hand the result on to tr or tr_args.
 * Those two also accept System and resolve it to the detected language.
 */
#include "settings/text_lookup.h"

#include "settings/format.h"
#include "settings/i18n.h"
#include "settings/system_language.h"

#include <algorithm>
#include <vector>

namespace qf {

std::atomic<Language> CURRENT_LANGUAGE{Language::System};

namespace {

// Passed by address to lookup_text, which calls it only after a miss in the first table.
const TextTable& english_table() {
    return language_table(Language::En);
}

}  // namespace

std::string lookup_text(const TextTable& table, const TextTable& (*english)(), std::string_view key) {
    if (const auto it = table.find(key); it != table.end()) {
        return it->second;
    }
    const TextTable& fallback = english();
    if (const auto it = fallback.find(key); it != fallback.end()) {
        return it->second;
    }
    return std::string(key);
}

std::string fill_placeholders(std::string text, std::span<const TextArg> args) {
    // One pass over the template: inserted values (file names, paths) are never searched
    // again, so a folder named "{size}" stays as it is named.
    std::string filled;
    filled.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '{') {
            // The name runs to the nearest "}". In "{a{n}" it is "a{n", which matches no argument
            // called "n", so just the "{" is copied and the scan resumes at "a"; the inner "{n}"
            // is then still filled.
            const std::size_t close = text.find('}', at + 1);
            if (close != std::string::npos) {
                const std::string_view name(text.data() + at + 1, close - at - 1);
                const auto match = std::find_if(args.begin(), args.end(), [&](const TextArg& a) { return a.name == name; });
                if (match != args.end()) {
                    filled += match->value;
                    at = close + 1;
                    continue;
                }
            }
        }
        filled += text[at++];
    }
    return filled;
}

std::string tr(Language language, std::string_view key) {
    if (language == Language::System) {
        language = SYSTEM_LANGUAGE;
    }
    return lookup_text(language_table(language), english_table, key);
}

std::string tr_args(Language language, std::string_view key, std::initializer_list<TextArg> args) {
    // The span views the caller's list, which lives until the call returns; the result owns its
    // characters.
    return tr_args(language, key, std::span<const TextArg>(args.begin(), args.size()));
}

std::string tr_args(Language language, std::string_view key, std::span<const TextArg> args) {
    return fill_placeholders(tr(language, key), args);
}

Language current_language() {
    // Loaded once, so the value tested is the value returned even if another thread stores a new
    // one meanwhile.
    const Language language = CURRENT_LANGUAGE.load(std::memory_order_relaxed);
    switch (language) {
        case Language::De:
        case Language::Fr:
        case Language::Es:
        case Language::Ja: return language;
        default: return Language::En;
    }
}

std::string tr_current(std::string_view key) {
    return tr(current_language(), key);
}

std::string tr_args_current(std::string_view key, TextArg arg) {
    return tr_args(current_language(), key, {arg});
}

std::string plural_key(Language language, std::string_view base_key, std::uint64_t count) {
    bool one = false;
    switch (language) {
        case Language::Fr: one = count <= 1; break;
        case Language::Ja: one = false; break;
        default: one = count == 1; break;
    }
    return std::string(base_key) + (one ? ".one" : ".other");
}

std::string tr_plural(std::string_view base_key, std::uint64_t count, std::initializer_list<TextArg> args) {
    // One read serves both the plural rule and the table. With two reads, a switch in between
    // could pair the French ".one" for 0 with an English text.
    const Language language = current_language();
    // Must stay alive until tr_args returns, because the TextArg below only views it.
    const std::string n = format_count(count);
    std::vector<TextArg> all;
    all.reserve(args.size() + 1);
    // The count goes first because fill_placeholders takes the first match, so an "n" among the
    // caller's args cannot replace it.
    all.push_back({"n", n});
    all.insert(all.end(), args.begin(), args.end());
    return tr_args(language, plural_key(language, base_key, count), all);
}

}  // namespace qf
