/*
 * Fixes the values a new Settings and a new Persisted start with, and the names and numbers of the
 * enum variants. round_trip_names walks a name table by index, checks the mapping in both
 * directions and returns the names, which its caller compares with a written-out list. Since
 * records are stored by variant name, a renamed variant would no longer match older text, and the
 * lists here make such a change visible.
 */
#include "settings/settings.h"
#include "settings/settings_enum_names.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace qf {
namespace {

TEST(Settings, DefaultsAreTheDocumentedValues) {
    const Settings s;
    EXPECT_EQ(s.rings, 5u);
    EXPECT_EQ(s.lump_files_over_dirs, 4u);
    EXPECT_TRUE(s.show_top);
    EXPECT_EQ(s.top_n, 3u);
    EXPECT_EQ(s.top_mode, TopMode::DirectItems);
    EXPECT_EQ(s.top_min_px, 40.0f);
    EXPECT_EQ(s.min_angle_deg, 0.5f);
    EXPECT_TRUE(s.show_labels);
    // The float nearest to 0.55, compared by its bits because 0.55 has no exact binary form. The
    // other float defaults, 40.0 and 0.5, are exact.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(s.anim_secs), 0x3F0CCCCDu);
    EXPECT_EQ(s.theme, Theme::Dark);
    EXPECT_EQ(s.ui_scale, UiScale::Auto);
    EXPECT_EQ(s.palette, Palette::Rainbow);
    EXPECT_TRUE(s.show_hidden);
    EXPECT_FALSE(s.check_updates);
    EXPECT_EQ(s.units, Units::Auto);
    EXPECT_EQ(s.language, Language::System);

    const Persisted p;
    // Plain == is enough here, because no default is NaN.
    EXPECT_EQ(p.settings, Settings{});
    EXPECT_TRUE(p.recent_folders.empty());
    EXPECT_EQ(p.last_update_check, 0u);
    EXPECT_FALSE(p.dismissed_update_version.has_value());
    EXPECT_FALSE(p.fda_banner_dismissed);
}

// Every variant's name maps back to the same variant, and its value is its position.
template <class E>
std::vector<std::string> round_trip_names() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < VariantNames<E>::names.size(); ++i) {
        const auto value = static_cast<E>(i);
        const auto back = variant_from_name<E>(variant_name(value));
        // The && keeps *back from being read when the lookup finds nothing. A failure does not end
        // the loop, so the caller still gets the whole list.
        EXPECT_TRUE(back.has_value() && *back == value) << variant_name(value);
        names.emplace_back(variant_name(value));
    }
    return names;
}

TEST(Settings, VariantNamesRoundTripInTheirFixedOrder) {
    using V = std::vector<std::string>;
    // The round trip by itself proves neither spelling nor order; the comparison with these lists
    // does.
    EXPECT_EQ(round_trip_names<TopMode>(), (V{"DirectItems", "DeepFiles"}));
    EXPECT_EQ(round_trip_names<Theme>(), (V{"System", "Light", "Dark"}));
    EXPECT_EQ(round_trip_names<UiScale>(), (V{"Auto", "Small", "Normal", "Large", "Larger"}));
    EXPECT_EQ(round_trip_names<Palette>(),
              (V{"Rainbow", "Pastel", "Vivid", "Ocean", "Sunset", "Space", "SciFi", "Cyberpunk", "Mono"}));
    EXPECT_EQ(round_trip_names<Units>(), (V{"Auto", "Decimal", "Binary"}));
    EXPECT_EQ(round_trip_names<Language>(), (V{"System", "En", "De", "Fr", "Es", "Ja"}));
    // Ties the last enumerator itself to its number, where the lists above tie only names to
    // positions: nine palettes run from 0 to 8, six languages from 0 to 5.
    EXPECT_EQ(Palette::Mono, static_cast<Palette>(8));
    EXPECT_EQ(Language::Ja, static_cast<Language>(5));
}

TEST(Settings, NamesAreMatchedWholeAndCaseSensitively) {
    // Near misses of real names. "Rainbo" is the start of one and "Monochrome" begins with
    // another, so matching by prefix in either direction would fail here.
    for (const char* name : {"rainbow", "RAINBOW", "Rainbo", "Rainbow ", "Sci-Fi", "Monochrome", ""}) {
        EXPECT_FALSE(variant_from_name<Palette>(name).has_value()) << name;
    }
    EXPECT_FALSE(variant_from_name<Language>("English").has_value());
    EXPECT_EQ(variant_from_name<Palette>("SciFi"), Palette::SciFi);
}

}  // namespace
}  // namespace qf
