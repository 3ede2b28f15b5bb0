// The stored names of the settings enumerations, in variant order, and the lookups both ways.
#pragma once

#include "settings/settings_enums.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace qf {

template <class E>
struct VariantNames;

template <>
struct VariantNames<TopMode> {
    static constexpr std::array<std::string_view, 2> names{"DirectItems", "DeepFiles"};
};
template <>
struct VariantNames<Theme> {
    static constexpr std::array<std::string_view, 3> names{"System", "Light", "Dark"};
};
template <>
struct VariantNames<UiScale> {
    static constexpr std::array<std::string_view, 5> names{"Auto", "Small", "Normal", "Large", "Larger"};
};
template <>
struct VariantNames<Palette> {
    static constexpr std::array<std::string_view, 9> names{"Rainbow", "Pastel", "Vivid",     "Ocean", "Sunset",
                                                           "Space",   "SciFi",  "Cyberpunk", "Mono"};
};
template <>
struct VariantNames<Units> {
    static constexpr std::array<std::string_view, 3> names{"Auto", "Decimal", "Binary"};
};
template <>
struct VariantNames<Language> {
    static constexpr std::array<std::string_view, 6> names{"System", "En", "De", "Fr", "Es", "Ja"};
};

// The stored name of a variant. The value must be one of the enumeration's variants.
template <class E>
constexpr std::string_view variant_name(E value) {
    return VariantNames<E>::names[static_cast<std::size_t>(std::to_underlying(value))];
}

// The variant stored under this name: the whole name, case-sensitive; none for any other name.
template <class E>
constexpr std::optional<E> variant_from_name(std::string_view name) {
    const auto& names = VariantNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<E>(i);
    }
    return std::nullopt;
}

}  // namespace qf
