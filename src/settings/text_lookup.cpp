#include "settings/text_lookup.h"

#include "settings/format.h"
#include "settings/i18n.h"
#include "settings/system_language.h"

#include <vector>

namespace qf {

std::atomic<Language> CURRENT_LANGUAGE{Language::System};

namespace {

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
    for (const TextArg& arg : args) {
        const std::string placeholder = "{" + std::string(arg.name) + "}";
        std::string filled;
        std::size_t from = 0;
        for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, from)) {
            filled.append(text, from, at - from);
            filled += arg.value;
            from = at + placeholder.size();
        }
        filled.append(text, from);
        text = std::move(filled);
    }
    return text;
}

std::string tr(Language language, std::string_view key) {
    if (language == Language::System) {
        language = SYSTEM_LANGUAGE;
    }
    return lookup_text(language_table(language), english_table, key);
}

std::string tr_args(Language language, std::string_view key, std::initializer_list<TextArg> args) {
    return tr_args(language, key, std::span<const TextArg>(args.begin(), args.size()));
}

std::string tr_args(Language language, std::string_view key, std::span<const TextArg> args) {
    return fill_placeholders(tr(language, key), args);
}

Language current_language() {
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
    const Language language = current_language();
    const std::string n = format_count(count);
    std::vector<TextArg> all;
    all.reserve(args.size() + 1);
    all.push_back({"n", n});
    all.insert(all.end(), args.begin(), args.end());
    return tr_args(language, plural_key(language, base_key, count), all);
}

}  // namespace qf
