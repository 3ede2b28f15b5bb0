// The chart's back, up and refresh buttons: when each can act, what it says, what a click asks.
#include "chart/nav_buttons.h"

#include <gtest/gtest.h>

#include "chart/chart_records.h"
#include "support/headless_frame.h"
#include "rings/chart_fixture.h"
#include "settings/text_lookup.h"
#include "ui/panels.h"

namespace qf {
namespace {

using test::file;
using test::HeadlessFrame;

// Runs the buttons headless over one small scan opened at its root. Availability and hints are
// checked as plain values, while clicks are played as ImGui frames whose returned actions are
// compared. No test carries those actions out, so once the scan is open the view moves only
// through navigate_to, which a test must call before back and up can act.
struct Nav : ::testing::Test {
    HeadlessFrame frame{true};
    test::ChartRecords records;
    double now = 1.0;
    const PanelRect chart{100, 60, 900, 740};
    Nav() {
        records.scans.push_back(test::record_of(
            make_folder_entry("/root", {make_folder_entry("a", {file("x.bin", 10)}), file("y.bin", 5)})));
        select_scan(records.view, records.scans, records.settings, Filter{}, 0, 0, now);
    }
    NavActions buttons_frame(bool rescan_running = false) {
        NavActions actions;
        ImGui::NewFrame();
        ChartContext c = records.context();
        nav_buttons(c, chart, rescan_running, actions);
        ImGui::Render();
        return actions;
    }
    // ImGui reports a click on release, for a press that began on the hovered button. So the first
    // frame only hovers, the second presses, and the third lets go and returns its actions.
    NavActions click(float x, float y, bool rescan_running = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        buttons_frame(rescan_running);
        io.MouseDown[0] = true;
        buttons_frame(rescan_running);
        io.MouseDown[0] = false;
        return buttons_frame(rescan_running);
    }
};

TEST_F(Nav, AvailabilityFollowsHistoryParentAndRescans) {
    NavAvailability a = nav_availability(records.context(), false);
    EXPECT_FALSE(a.back) << "a fresh scan has no history";
    EXPECT_FALSE(a.up) << "at the root";
    EXPECT_TRUE(a.refresh);
    EXPECT_FALSE(nav_availability(records.context(), true).refresh) << "while a rescan runs";

    navigate_to(records.view, records.scans, records.settings, test::node_named(*records.scans[0].tree, {"a"}), now,
                true);
    a = nav_availability(records.context(), false);
    EXPECT_TRUE(a.back);
    EXPECT_TRUE(a.up);
}

TEST_F(Nav, HintsNameTheShortcutOrWhyTheButtonIsDimmed) {
    // The expected hints are English text, so the language is set first.
    CURRENT_LANGUAGE.store(Language::En, std::memory_order_relaxed);
    const NavHints on = nav_hints({true, true, true});
    EXPECT_EQ(on.back, "Back to previous folder (Ctrl+[)");
    EXPECT_EQ(on.up, "Up one level (Esc / \u2191)");
    EXPECT_EQ(on.refresh, "Refresh from here");
    const NavHints off = nav_hints({false, false, false});
    EXPECT_EQ(off.back, "No previous folder");
    EXPECT_EQ(off.up, "Already at the top");
    EXPECT_EQ(off.refresh, "Refreshing\u2026");
}

TEST_F(Nav, ButtonsSitInTheChartsTopCornersAndOnlyAvailableOnesAct) {
    const float ppp = records.ui.pixels_per_point;
    // Clicks land 18 points in from a button's left and top edges. At one pixel per point that
    // puts back at x = 100 + 26 = 126, up at 168, refresh at 1000 - 26 = 974, and all three at y =
    // 86.
    const float y = chart.y + (8 + 18) * ppp;
    EXPECT_FALSE(click(chart.x + (8 + 18) * ppp, y).back) << "dimmed back does nothing";
    EXPECT_FALSE(click(chart.x + (50 + 18) * ppp, y).up) << "dimmed up does nothing";
    const NavActions refresh = click((chart.x + chart.w) - (44 - 18) * ppp, y);
    // Node 0, the root, is a real target, so the value itself is compared; the running rescan
    // below must leave no value.
    EXPECT_EQ(refresh.rescan_target, 0u);
    EXPECT_FALSE(click((chart.x + chart.w) - (44 - 18) * ppp, y, true).rescan_target);

    navigate_to(records.view, records.scans, records.settings, test::node_named(*records.scans[0].tree, {"a"}), now,
                true);
    EXPECT_TRUE(click(chart.x + (8 + 18) * ppp, y).back);
    // Up can act here only because the click on back did not move the view to the root.
    EXPECT_TRUE(click(chart.x + (50 + 18) * ppp, y).up);
    const ImGuiWindow* refresh_window = ImGui::FindWindowByName("##nav_refresh");
    ASSERT_TRUE(refresh_window);
    EXPECT_NEAR(refresh_window->Pos.x + refresh_window->Size.x, (chart.x + chart.w) - 8 * ppp, 1.0f);  // windows sit on whole pixels
}

}  // namespace
}  // namespace qf
