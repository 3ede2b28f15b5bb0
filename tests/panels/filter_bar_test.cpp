// The filter toolbar's texts and the comparison that marks the sizes stale.
#include <gtest/gtest.h>

#include "panels/filter_bar.h"
#include "settings/current_language_guard.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

// The choice is an unordered set, so the label must take its order from the menu and not from the
// set. It names at most two categories and counts the others: Code, Video and Audio give "Video,
// Audio +1".
TEST(FilterBar, TheCategoryButtonNamesTheChoiceInMenuOrder) {
    const test::CurrentLanguageGuard english(Language::En);
    using C = Category;
    struct Case {
        std::unordered_set<Category> set;
        const char* label;
    };
    const Case cases[] = {
        {{}, "All types"},
        {{C::Documents}, "Documents"},
        {{C::Other, C::Video}, "Video, Other"},
        {{C::Code, C::Video, C::Audio}, "Video, Audio +1"},
        {{C::Other, C::Video, C::Audio, C::Images, C::Documents, C::Archives, C::Code, C::Apps}, "Video, Audio +6"},
    };
    for (const Case& c : cases) EXPECT_EQ(filter_button_label(c.set), c.label);
}

TEST(FilterBar, SizeFaceIsTheChoiceOrCustomWhateverTheUnits) {
    const test::CurrentLanguageGuard german(Language::De);
    EXPECT_EQ(min_size_label(1'000'000), "\xE2\x89\xA5 1 MB");
    // 5 MB is not one of the menu's sizes, so the face says custom instead of giving the number.
    EXPECT_EQ(min_size_label(5'000'000), tr(Language::De, "filter.custom"));
    EXPECT_EQ(min_size_label(0), tr(Language::De, "filter.any_size"));
}

TEST(FilterBar, AnyDifferenceOfSizeMembersOrAgeCounts) {
    Filter a;
    a.categories = {Category::Video, Category::Audio};
    Filter b = a;
    EXPECT_FALSE(filter_changed(a, b));
    // Both sets hold two categories, so comparing their sizes alone would miss this change.
    b.categories = {Category::Video, Category::Images};
    EXPECT_TRUE(filter_changed(a, b));
    b = a;
    b.age = AgeFilter::Year;
    EXPECT_TRUE(filter_changed(a, b));
    b = a;
    b.min_size = 1;
    EXPECT_TRUE(filter_changed(a, b));
    b = a;
    // Everything left in b is also in a, so a check in that direction alone would find no
    // difference.
    b.categories.erase(Category::Audio);
    EXPECT_TRUE(filter_changed(a, b));
}

}  // namespace
}  // namespace qf
