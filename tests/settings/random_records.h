// Random persisted records for the property and fuzz tests, from a seeded generator so
// that every run sees the same records.
#pragma once

#include "settings/settings.h"
#include "settings/settings_enum_names.h"
#include "core/unicode_text.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace qf::test {

// One draw in four is a digit from 0 to 9 and one in four is among the three largest values,
// 4294967293 to 4294967295. Uniform draws alone would hardly ever reach either end.
inline std::uint32_t random_u32(std::mt19937_64& rng) {
    switch (rng() % 4) {
        case 0: return static_cast<std::uint32_t>(rng() % 10);
        case 1: return std::numeric_limits<std::uint32_t>::max() - static_cast<std::uint32_t>(rng() % 3);
        default: return static_cast<std::uint32_t>(rng());
    }
}

// Any bit pattern now and then (NaNs, infinities, subnormals), otherwise values of the
// sizes the settings window offers.
inline float random_f32(std::mt19937_64& rng) {
    switch (rng() % 4) {
        case 0: return std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        // Steps of 0.125 from 0 to 249.875 (1999 / 8), all of which a float holds exactly.
        case 1: return static_cast<float>(rng() % 2000) / 8.0f;
        default: return std::uniform_real_distribution<float>(-1e6f, 1e6f)(rng);
    }
}

// Casts an index into the name table straight to the enum, so the variants must be numbered from 0
// without gaps and the table must have one name for each.
template <class E>
E random_variant(std::mt19937_64& rng) {
    return static_cast<E>(rng() % VariantNames<E>::names.size());
}

// A Unicode scalar value: ASCII (quotes, backslashes and controls included), characters the
// writer escapes, letters of other scripts, emoji, or anything at all.
inline char32_t random_code_point(std::mt19937_64& rng) {
    static constexpr char32_t special[] = {U'"',     U'\'',    U'\\',    U'\0',    U'\t',    U'\n',   U'\r',
                                           U'\u0085', U'\u00a0', U'\u00ad', U'\u0301', U'\u200b', U'\ufeff',
                                           U'\uff9e', U'\ue000', U'\u3164', U'\u00e9', U'\u65e5', U'\U0001f600',
                                           U'\u2028', U'\ufffd', U'/',       U'#',      U'r'};
    switch (rng() % 5) {
        case 0: return static_cast<char32_t>(rng() % 0x80);
        case 1: return special[rng() % std::size(special)];
        case 2: {
            char32_t c = static_cast<char32_t>(rng() % 0x10000);
            // Surrogates are not scalar values and have no UTF-8 form. A fixed letter takes their
            // place instead of a new draw, so a call uses two draws whichever case it takes.
            return (c >= 0xD800 && c <= 0xDFFF) ? U'x' : c;
        }
        case 3: {
            // Sixteen of every seventeen values below 0x110000 lie above 0xFFFF, so without the
            // case before this one the lower range would rarely come up.
            char32_t c = static_cast<char32_t>(rng() % 0x110000);
            return (c >= 0xD800 && c <= 0xDFFF) ? U'y' : c;
        }
        default: return static_cast<char32_t>(U'a' + rng() % 26);
    }
}

// max_length counts code points, not bytes, and is itself a possible length, as is 0. At up to
// four bytes each, a limit of 24 can give 96 bytes.
inline std::string random_text(std::mt19937_64& rng, std::size_t max_length) {
    std::string text;
    const std::size_t length = rng() % (max_length + 1);
    for (std::size_t i = 0; i < length; ++i) append_utf8(text, random_code_point(rng));
    return text;
}

// All fields draw from the one generator in turn, so adding, removing or moving a draw changes the
// fields after it and all later records of the same seed.
inline Persisted random_record(std::mt19937_64& rng) {
    Persisted p;
    Settings& s = p.settings;
    s.rings = random_u32(rng);
    s.lump_files_over_dirs = random_u32(rng);
    s.show_top = rng() % 2;
    s.top_n = random_u32(rng);
    s.top_mode = random_variant<TopMode>(rng);
    s.top_min_px = random_f32(rng);
    s.min_angle_deg = random_f32(rng);
    s.show_labels = rng() % 2;
    s.anim_secs = random_f32(rng);
    s.theme = random_variant<Theme>(rng);
    s.ui_scale = random_variant<UiScale>(rng);
    s.palette = random_variant<Palette>(rng);
    s.show_hidden = rng() % 2;
    s.check_updates = rng() % 2;
    s.units = random_variant<Units>(rng);
    s.language = random_variant<Language>(rng);
    const std::size_t folders = rng() % 8;
    // The leading slash keeps the path from being empty when random_text returns no characters.
    for (std::size_t i = 0; i < folders; ++i) p.recent_folders.emplace_back("/" + random_text(rng, 24));
    // One time in three this is one of the two largest 64-bit values, otherwise any value at all.
    p.last_update_check = rng() % 3 == 0 ? std::numeric_limits<std::uint64_t>::max() - rng() % 2 : rng();
    // The text may be empty, which is not the same as no version: the stored form tells Some from
    // None.
    if (rng() % 2) p.dismissed_update_version = random_text(rng, 12);
    p.fda_banner_dismissed = rng() % 2;
    return p;
}

}  // namespace qf::test
