#include "ui/interface_zoom.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(InterfaceZoom, FactorAndHighDensity) {
    struct Case {
        UiScale scale;
        std::optional<float> ppp;
        float zoom;
        bool dense;
    };
    const Case cases[] = {
        {UiScale::Auto, std::nullopt, 1.15f, false},  // no native scale reported
        {UiScale::Auto, 1.0f, 1.15f, false},
        {UiScale::Auto, 1.25f, 1.0f, false},
        {UiScale::Auto, 2.0f, 1.0f, true},
        {UiScale::Small, 1.0f, 0.9f, false},
        {UiScale::Normal, 1.75f, 1.0f, true},  // the bound is included
        {UiScale::Large, 1.5f, 1.15f, false},  // 1.725
        {UiScale::Larger, 1.5f, 1.3f, true},   // 1.95
    };
    for (const Case& c : cases) {
        AppliedZoom applied;
        const auto change = update_zoom(applied, c.scale, c.ppp);
        ASSERT_TRUE(change.has_value());
        EXPECT_FLOAT_EQ(change->zoom, c.zoom) << static_cast<int>(c.scale);
        EXPECT_FLOAT_EQ(change->ppp, c.ppp.value_or(1.0f));
        EXPECT_EQ(change->high_density, c.dense) << static_cast<int>(c.scale) << " " << c.ppp.value_or(0);
    }
}

TEST(InterfaceZoom, AppliedOnlyWhenSettingOrScreenChanges) {
    AppliedZoom applied;
    EXPECT_TRUE(update_zoom(applied, UiScale::Normal, 1.0f).has_value());
    EXPECT_FALSE(update_zoom(applied, UiScale::Normal, 1.0f).has_value());
    // Auto gives the same zoom as Normal would not at this scale: a real change.
    EXPECT_TRUE(update_zoom(applied, UiScale::Auto, 1.0f).has_value());
    // Large is the same factor as Auto at 1.0 pixels per point: nothing to apply.
    EXPECT_FALSE(update_zoom(applied, UiScale::Large, 1.0f).has_value());
    // Another monitor with another native scale re-applies though the setting is unchanged.
    const auto moved = update_zoom(applied, UiScale::Large, 1.5f);
    ASSERT_TRUE(moved.has_value());
    EXPECT_FLOAT_EQ(moved->ppp, 1.5f);
    EXPECT_FALSE(update_zoom(applied, UiScale::Large, 1.5f).has_value());
}

}  // namespace
}  // namespace qf
