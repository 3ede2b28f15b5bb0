// Where the window opens on screens of several sizes and densities.
#include "ui/window_fit.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(WindowFit, TheScaledSizeIsClampedToTheFreeAreaAndCentredInIt) {
    struct Case {
        float scale;
        ScreenArea usable;
        ScreenArea frame;
        int min_w, min_h;
    };
    const Case cases[] = {
        // 96 dpi on 1600 x 1000: the size in points, centred.
        {1.0f, {0, 0, 1600, 1000}, {120, 70, 1360, 860}, 820, 520},
        // 144 and 192 dpi: the scaled 2040 x 1290 and 2720 x 1720 do not fit; the minimum
        // stays within three quarters of the screen.
        {1.5f, {0, 0, 1600, 1000}, {0, 0, 1600, 1000}, 1200, 750},
        {2.0f, {0, 0, 1600, 1000}, {0, 0, 1600, 1000}, 1200, 750},
        // A panel at the top of a 1920 x 1080 desktop: centred in what is left.
        {1.0f, {0, 32, 1920, 1048}, {280, 126, 1360, 860}, 820, 520},
    };
    for (const Case& c : cases) {
        const WindowPlacement p = fit_window(1360, 860, 820, 520, c.scale, &c.usable);
        EXPECT_EQ(p.frame.x, c.frame.x) << c.scale;
        EXPECT_EQ(p.frame.y, c.frame.y) << c.scale;
        EXPECT_EQ(p.frame.w, c.frame.w) << c.scale;
        EXPECT_EQ(p.frame.h, c.frame.h) << c.scale;
        EXPECT_EQ(p.min_w, c.min_w) << c.scale;
        EXPECT_EQ(p.min_h, c.min_h) << c.scale;
    }
    const WindowPlacement unknown = fit_window(1360, 860, 820, 520, 1.5f, nullptr);
    EXPECT_EQ(unknown.frame.w, 2040);
    EXPECT_EQ(unknown.frame.h, 1290);
}

// The minimum follows the scale drawn at, the interface size included, and leaves a dense
// screen room to make the window smaller than the screen.
TEST(WindowFit, TheMinimumIsTheLayoutsNeedsAtTheDrawnScale) {
    struct Case {
        float ppp;
        int w, h;
    };
    const ScreenArea screen{0, 0, 1600, 1000};
    const Case cases[] = {
        {1.0f, 820, 520},
        {1.15f, 943, 598},   // 96 dpi with the automatic interface size
        {1.5f, 1200, 750},   // 144 dpi: 1230 x 780 capped
        {2.0f, 1200, 750},   // 192 dpi: no longer the whole screen
        {0.9f, 738, 468},
    };
    for (const Case& c : cases) {
        const ScreenArea least = minimum_window_size(820, 520, c.ppp, &screen);
        EXPECT_EQ(least.w, c.w) << c.ppp;
        EXPECT_EQ(least.h, c.h) << c.ppp;
    }
    const ScreenArea unknown = minimum_window_size(820, 520, 1.5f, nullptr);
    EXPECT_EQ(unknown.w, 1230);
    EXPECT_EQ(unknown.h, 780);
}

}  // namespace
}  // namespace qf
