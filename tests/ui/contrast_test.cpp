// The contrast table of both themes, printed from the themes' own colours: every text style at
// 4.5:1 or more against each surface it is drawn on, every control and the focus ring at 3:1.
#include "ui/contrast.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qf {
namespace {

TEST(Contrast, TheRatioFollowsTheGuidelinesFormula) {
    EXPECT_NEAR(contrast_ratio(BLACK, WHITE), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio(WHITE, WHITE), 1.0, 1e-9);
    EXPECT_NEAR(contrast_ratio(rgb(118, 118, 118), WHITE), 4.54, 0.01);
    // Half-transparent black over white is a mid grey.
    EXPECT_NEAR(contrast_ratio(Color32{0, 0, 0, 128}, WHITE), contrast_ratio(rgb(127, 127, 127), WHITE), 0.05);
}

TEST(Contrast, EveryStyleOfBothThemesMeetsItsGoal) {
    for (const ThemeColors& theme : {dark_theme(), light_theme()}) {
        std::printf("%s theme\n", theme.dark ? "Dark" : "Light");
        for (const ContrastRow& row : contrast_table(theme)) {
            const double ratio = contrast_ratio(row.fore, row.back);
            std::printf("  %-40s %5.2f:1  (goal %.1f)\n", row.style.c_str(), ratio, row.goal);
            EXPECT_GE(ratio, row.goal) << (theme.dark ? "Dark: " : "Light: ") << row.style;
        }
    }
}

}  // namespace
}  // namespace qf
