/*
 * Checks animate_view, which turns a transition and a clock time into the pose to draw and a flag
 * for whether the motion still runs. The tests cover the easing of the clock, durations that give
 * no motion, and the colour position, whose path depends on the two depths and on whether the
 * palette is cyclic.
 */
#include "rings/view_pose.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qf {
namespace {

TEST(AnimateView, FollowsTheEasedClock) {
    const ViewPose from{0.0, 1.0, 0.0, 0.0f}, to{0.25, 0.5, 2.0, 0.4f};
    const ViewTransition tr{from, to, 10.0, 2.0};
    struct Case {
        double now;
        double eased;
        bool running;
    };
    // The expected fractions are a cubic ease in and out: 4t³ in the first half, 1 - (2 - 2t)³ / 2
    // in the second. At 10.5, t is 0.25 and gives 0.0625. A time before the start holds the source
    // pose but still counts as running.
    for (const Case c : {Case{9.0, 0.0, true}, Case{10.0, 0.0, true}, Case{10.5, 4 * 0.25 * 0.25 * 0.25, true},
                         Case{11.0, 0.5, true}, Case{11.5, 1 - 0.5 * 0.5 * 0.5 / 2, true}, Case{12.0, 1.0, false},
                         Case{99.0, 1.0, false}}) {
        const AnimatedPose a = animate_view(tr, c.now, true);
        EXPECT_DOUBLE_EQ(a.pose.start, 0.25 * c.eased) << c.now;
        EXPECT_DOUBLE_EQ(a.pose.end, 1.0 - 0.5 * c.eased) << c.now;
        EXPECT_DOUBLE_EQ(a.pose.depth, 2.0 * c.eased) << c.now;
        EXPECT_EQ(a.running, c.running) << c.now;
    }
}

TEST(AnimateView, NoDurationShowsTheTarget) {
    const ViewPose to{0.1, 0.2, 3.0, 0.7f};
    // NaN fails ordered comparisons, so a check like duration <= 0 would not catch it.
    for (double duration : {0.0, -1.0, std::nan("")}) {
        const AnimatedPose a = animate_view({ViewPose{}, to, 5.0, duration}, 5.0, false);
        EXPECT_EQ(a.pose, to);
        EXPECT_FALSE(a.running);
    }
}

TEST(AnimateView, ColourPositionTakesTheRightWay) {
    struct Case {
        double from_depth, to_depth;
        float from_pos, to_pos;
        bool cyclic;
        double now;  // of a 1 s transition started at 0
        float expected;
    };
    const Case cases[] = {
        {1, 2, 0.9f, 0.1f, true, 0.5, 0.0f},    // up through 1.0 and around, never back through 0.5
        {1, 2, 0.9f, 0.1f, true, 0.25, 0.9125f},  // eased 0.0625 of +0.2
        {1, 2, 0.9f, 0.1f, false, 0.5, 0.5f},   // a gradient moves straight down
        {0, 2, 0.9f, 0.1f, true, 0.1, 0.1f},    // from the root: the new colour at once
        {2, 0, 0.9f, 0.1f, true, 0.9, 0.9f},    // to the root: the old colour throughout
    };
    for (const Case& c : cases) {
        const ViewTransition tr{{0, 1, c.from_depth, c.from_pos}, {0, 1, c.to_depth, c.to_pos}, 0.0, 1.0};
        EXPECT_NEAR(animate_view(tr, c.now, c.cyclic).pose.color_pos, c.expected, 1e-5)
            << c.from_pos << "->" << c.to_pos << " at " << c.now;
    }
}

}  // namespace
}  // namespace qf
