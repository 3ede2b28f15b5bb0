// Frames of the whole application over real scans of temporary trees, with the rings page
// showing: clicks on the chart, its animations and the frames they ask for, and scans that
// finish while the chart shows.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/app_frame.h"
#include "chart/rings_view.h"
#include "core/disks.h"
#include "core/scan_workers.h"
#include "app/scan_requests.h"
#include "home/scan_jobs.h"
#include "panels/filter_bar.h"
#include "rings/chart_settings.h"
#include "core/drag_payload.h"
#include "rings/sunburst_geometry.h"
#include "rings/view_layout.h"
#include "settings/format.h"
#include "settings/text_lookup.h"
#include "support/temp_dir.h"
#include "ui/interface_zoom.h"
#include "ui/widget_info.h"

// Its own namespace: test files are compiled in batches (tests/CMakeLists.txt), and its helpers'
// names are also used by other files' helpers.
namespace qf::rings_view_test {
namespace {

using test::app_frame;
using test::frames_until;
using test::headless_app;
using test::HeadlessFrame;
using test::TempDir;

std::uint32_t child_named(const ScanTree& tree, std::uint32_t parent, std::string_view name) {
    const TreeNode& p = tree.nodes[parent];
    for (std::uint32_t i = 0; i < p.child_count; ++i)
        if (std::string_view(tree.nodes[p.first_child + i].name) == name) return p.first_child + i;
    ADD_FAILURE() << "no child " << name;
    return NO_NODE;
}

const ScanTree& shown_tree(const App& app) { return *app.home.scans[*app.view.current_scan].tree; }

// The chart's rectangle: what the central panel leaves inside its padding.
// The chart's rectangle in the last frame: the clip rectangle of the central panel's largest
// draw command, the painted chart (the filter and search row lies above it).
ChartRect chart_rect() {
    const ImGuiWindow* w = ImGui::FindWindowByName("##central");
    const ImDrawCmd* chart = nullptr;
    for (const ImDrawCmd& cmd : w->DrawList->CmdBuffer)
        if (!chart || cmd.ElemCount > chart->ElemCount) chart = &cmd;
    const ImVec4 r = chart->ClipRect;
    return {r.x, r.y, r.z, r.w};
}

// The middle of `node`'s segment as the chart shows it now.
ImVec2 segment_point(const App& app, std::uint32_t node, double now) {
    const ChartRect rect = chart_rect();
    const std::uint32_t rings = effective_rings(app.settings.rings);
    const ChartGeometry geo = chart_geometry(rect, rings, app.ui.pixels_per_point);
    const ViewPose pose = animate_view(app.view.view_transition, now, is_cyclic(app.settings.palette)).pose;
    const std::vector<RingSegment>& segments = *app.view.layout_cache.segments;
    for (const SectorItem& it : sector_items(segments, pose, geo, rings, 1.0f, app.settings.palette)) {
        const RingSegment& s = segments[it.segment];
        if (s.kind != SegmentKind::Node || s.node != node) continue;
        const float a = (it.start_angle + it.end_angle) / 2, r = (it.inner + it.outer) / 2;
        return {geo.cx + r * std::cos(a), geo.cy + r * std::sin(a)};
    }
    ADD_FAILURE() << "node " << node << " is not drawn";
    return {-1, -1};
}

ImVec2 centre_point() {
    const ChartRect rect = chart_rect();
    return {(rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2};
}

FrameOutcome frame_with_mouse(App& app, double now, ImVec2 pos, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pos;
    io.MouseDown[0] = down;
    return app_frame(app, now);
}

// A press and a release at `pos`, the release at `now`.
void click(App& app, ImVec2 pos, double now) {
    frame_with_mouse(app, now - 0.02, pos, false);
    frame_with_mouse(app, now - 0.01, pos, true);
    frame_with_mouse(app, now, pos, false);
}

// A fixture folder scanned in the foreground and shown on the rings page, at rest at `now`.
// "big" holds a folder, so its own files stand as segments of their own around it.
struct ShownScan {
    TempDir dir;
    HeadlessFrame frame;
    std::unique_ptr<App> app;

    explicit ShownScan(double now) {
        dir.write_file("big/one.bin", std::string(60000, 'a'));
        dir.write_file("big/sub/two.bin", std::string(30000, 'b'));
        dir.write_file("small/three.bin", std::string(20000, 'c'));
        dir.write_file("top.bin", std::string(10000, 'd'));
        app = headless_app({dir.path.string()});
        EXPECT_TRUE(frames_until(*app, [&] { return !app->home.scan_job; }));
        EXPECT_TRUE(app->view.showing_rings) << "a single-result scan opens the rings page";
        EXPECT_EQ(app->view.current_scan, 0u);
        app_frame(*app, now);
    }
};

TEST(RingsView, AClickOnAFolderZoomsToItOverAnimSecsAndAsksForFramesOnlyWhileItMoves) {
    double now = 50.0;
    ShownScan shown(now);
    App& app = *shown.app;
    ASSERT_TRUE(app.view.layout_cache.segments);
    const ScanTree& tree = shown_tree(app);
    const std::uint32_t big = child_named(tree, 0, "big");
    // At rest, an idle chart asks for no frames.
    EXPECT_FALSE(frame_with_mouse(app, now += 0.5, {5, 5}, false).repaint_in);

    now += 0.1;
    click(app, segment_point(app, big, now), now);
    EXPECT_EQ(app.view.focus, big);
    EXPECT_EQ(app.view.layout_root, 0u) << "laid out from the common ancestor while zooming";
    EXPECT_DOUBLE_EQ(app.view.view_transition.duration, double{app.settings.anim_secs});
    EXPECT_DOUBLE_EQ(app.view.view_transition.start_time, now);
    EXPECT_EQ(app.view.view_history, std::vector<std::uint32_t>{0});

    const ViewPose target = view_target(app.view, app.home.scans, app.settings, big);
    const double start = now;
    const FrameOutcome moving = app_frame(app, start + 0.3);
    EXPECT_EQ(moving.repaint_in, 0.0) << "the zoom runs without input";
    EXPECT_NE(animate_view(app.view.view_transition, start + 0.3, true).pose, target);
    const FrameOutcome settled = app_frame(app, start + 0.56);
    EXPECT_EQ(animate_view(app.view.view_transition, start + 0.56, true).pose, target);
    EXPECT_EQ(app.view.layout_root, big) << "the layout returns to the focus once the zoom is over";
    EXPECT_EQ(app.view.layout_cache.layout_focus, big) << "and is drawn so in the same frame";
    EXPECT_EQ(settled.repaint_in, 0.0) << "with one more frame to show it";
    EXPECT_FALSE(app_frame(app, start + 0.6).repaint_in) << "nothing moves any more";

    // Assistive technology hears the focus and its size.
    std::vector<WidgetInfo> info;
    for (const WidgetInfo& w : frame_widget_info())
        if (w.role == WidgetRole::Chart) info.push_back(w);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].label, tr_args(current_language(), "a11y.chart",
                                     {{"name", "big"}, {"size", format_size(total_sizes(app.view)[big])}}));
}

// The round buttons over the chart's top corners act through the view's dispatch.
TEST(RingsView, TheNavigationButtonsGoUpAndBack) {
    double now = 50.0;
    ShownScan shown(now);
    App& app = *shown.app;
    const std::uint32_t big = child_named(shown_tree(app), 0, "big");
    navigate_to(app.view, app.home.scans, app.settings, big, now, true);
    app_frame(app, now += 1.0);

    const ChartRect rect = chart_rect();
    const float ppp = app.ui.pixels_per_point;
    const ImVec2 back(rect.x0 + 26 * ppp, rect.y0 + 26 * ppp), up(rect.x0 + 68 * ppp, rect.y0 + 26 * ppp);
    click(app, up, now += 1.0);
    EXPECT_EQ(app.view.focus, 0u) << "up one level";
    EXPECT_EQ(app.view.view_history, (std::vector<std::uint32_t>{0, big}));
    app_frame(app, now += 1.0);
    click(app, back, now += 1.0);
    EXPECT_EQ(app.view.focus, big) << "back to the previous folder";
}

TEST(RingsView, AClickOnAFileZoomsToItsFolderAndSelectsAndRaisesIt) {
    double now = 50.0;
    ShownScan shown(now);
    App& app = *shown.app;
    const ScanTree& tree = shown_tree(app);
    const std::uint32_t big = child_named(tree, 0, "big");
    const std::uint32_t one = child_named(tree, big, "one.bin");
    const std::uint32_t top = child_named(tree, 0, "top.bin");

    now += 0.1;
    click(app, segment_point(app, one, now), now);
    EXPECT_EQ(app.view.focus, big);
    EXPECT_EQ(app.view.chart_selection, one);

    // The selection rises over clamp(0.55 x 0.35, 0.14, 0.24) = 0.1925 s after the zoom's end.
    const FrameOutcome rising = app_frame(app, now + 0.6);
    EXPECT_EQ(rising.repaint_in, 0.0);
    ASSERT_EQ(app.view.raise_anims.size(), 1u);
    EXPECT_EQ(app.view.raise_anims[0].node, one);
    EXPECT_FALSE(app_frame(app, now + 0.6 + 0.2).repaint_in) << "fully raised, at rest";
    now += 1.0;

    now += 0.1;
    click(app, centre_point(), now);
    EXPECT_EQ(app.view.focus, 0u);
    EXPECT_FALSE(app.view.chart_selection) << "going up clears the selection";
    // A file directly below the focus: already in its folder, so only the selection moves.
    app_frame(app, now += 1.1);
    click(app, segment_point(app, top, now), now);
    EXPECT_EQ(app.view.focus, 0u);
    EXPECT_EQ(app.view.chart_selection, top);
}

TEST(RingsView, AClickInTheCentreGoesUpAndAtTheRootDoesNothing) {
    double now = 50.0;
    ShownScan shown(now);
    App& app = *shown.app;
    const std::uint32_t big = child_named(shown_tree(app), 0, "big");
    now += 0.1;
    click(app, segment_point(app, big, now), now);
    ASSERT_EQ(app.view.focus, big);

    // A click while the zoom runs hits nothing.
    now += 0.2;
    click(app, centre_point(), now);
    EXPECT_EQ(app.view.focus, big);

    now += 1.0;
    click(app, centre_point(), now);
    EXPECT_EQ(app.view.focus, 0u);
    EXPECT_EQ(app.view.view_history, (std::vector<std::uint32_t>{0, big}));

    now += 1.0;
    click(app, centre_point(), now);
    EXPECT_EQ(app.view.focus, 0u);
    EXPECT_EQ(app.view.view_history, (std::vector<std::uint32_t>{0, big})) << "nothing above the root";
}

TEST(RingsView, ADragIsNeverAClickAndCarriesTheNodeItStartedOn) {
    double now = 50.0;
    ShownScan shown(now);
    App& app = *shown.app;
    const std::uint32_t big = child_named(shown_tree(app), 0, "big");
    const ImVec2 at = segment_point(app, big, now);
    frame_with_mouse(app, now += 0.01, at, false);
    frame_with_mouse(app, now += 0.01, at, true);
    frame_with_mouse(app, now += 0.01, {at.x + 40, at.y + 40}, true);
    frame_with_mouse(app, now += 0.01, {at.x + 40, at.y + 40}, true);
    const ImGuiPayload* payload = ImGui::GetDragDropPayload();
    ASSERT_NE(payload, nullptr);
    ASSERT_TRUE(payload->IsDataType(NODE_DRAG_PAYLOAD));
    const auto carried = read_node_payload(payload->Data, payload->DataSize);
    ASSERT_TRUE(carried);
    EXPECT_EQ(dropped_node(*carried, &app.home.scans[0]), big);
    frame_with_mouse(app, now += 0.01, {at.x + 40, at.y + 40}, false);
    EXPECT_EQ(app.view.focus, 0u) << "the release after a drag is no click";
    app_frame(app, now += 0.01);
    EXPECT_EQ(ImGui::GetDragDropPayload(), nullptr);
}

TEST(RingsView, AScanFinishingInTheBackgroundWhileTheChartShows) {
    double now = 50.0;
    ShownScan shown(now);
    App& app = *shown.app;
    TempDir other;
    other.write_file("elsewhere.bin", std::string(5000, 'e'));
    const std::uint64_t first_id = app.home.scans[0].scan_id;
    const std::uint32_t big = child_named(shown_tree(app), 0, "big");
    now += 0.1;
    click(app, segment_point(app, big, now), now);
    ASSERT_EQ(app.view.focus, big);
    now += 1.0;

    // The shown folder changed on disk and is scanned again behind the chart, together with
    // another folder.
    shown.dir.write_file("new/four.bin", std::string(200000, 'f'));
    for (const std::filesystem::path& root : {shown.dir.path, other.path}) {
        BackgroundScan job;
        job.target = collect_scan_targets({root}).front();
        job.progress = std::make_shared<ScanProgress>();
        auto [sender, receiver] = make_channel<ScanOutcome>();
        job.receiver = std::move(receiver);
        spawn_scanner({job.target}, job.progress, std::move(sender), app.repaint,
                      [](const std::string& names) { return names; });
        app.home.background_scans.push_back(std::move(job));
    }
    bool asked = true;
    for (int i = 0; i < 3000 && !app.home.background_scans.empty(); ++i) {
        const bool running = !app.home.background_scans.empty();
        const FrameOutcome outcome = app_frame(app, now += 0.001);
        if (running && !app.home.background_scans.empty()) asked = asked && outcome.repaint_in == 0.0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(app.home.background_scans.empty());
    EXPECT_TRUE(asked) << "frames keep coming while the background scans run";

    ASSERT_EQ(app.home.scans.size(), 2u);
    EXPECT_TRUE(app.view.showing_rings);
    ASSERT_EQ(app.view.current_scan, 0u) << "the replaced record is shown, not a blank page";
    EXPECT_NE(app.home.scans[0].scan_id, first_id);
    const ScanTree& fresh = shown_tree(app);
    child_named(fresh, 0, "new");
    EXPECT_EQ(app.view.focus, 0u) << "shown anew from its root";
    EXPECT_EQ(app.view.filtered_sizes.size(), fresh.nodes.size());
    app_frame(app, now += 0.01);
    ASSERT_TRUE(app.view.layout_cache.key);
    EXPECT_EQ(app.view.layout_cache.key->scan_id, app.home.scans[0].scan_id);
    EXPECT_EQ(app.view.layout_cache.segments->front().node, child_named(fresh, 0, "new")) << "largest first";
}

TEST(RingsView, TheChartGrowsInOverNineTenthsOfASecondAndThenAsksForNoFrames) {
    ShownScan shown(0.0);
    App& app = *shown.app;
    const double reset = app.view.view_reset_time;
    EXPECT_EQ(app_frame(app, reset + 0.45).repaint_in, 0.0);
    EXPECT_EQ(app_frame(app, reset + 0.89).repaint_in, 0.0);
    EXPECT_FALSE(app_frame(app, reset + 0.91).repaint_in);
    EXPECT_FALSE(app_frame(app, reset + 5.0).repaint_in);
}

TEST(RingsView, StartingAScanLeavesTheRingsPage) {
    ShownScan shown(50.0);
    App& app = *shown.app;
    start_scan(app, collect_scan_targets({shown.dir.path}), "again");
    EXPECT_FALSE(app.view.showing_rings);
    ASSERT_TRUE(frames_until(app, [&] { return !app.home.scan_job; }));
    EXPECT_TRUE(app.view.showing_rings) << "and the finished scan opens it again";
}

// The words of an empty chart stand below the centre disc, clear of its outline, whatever the
// scale (they were 40 pixels below the middle: inside the disc on a dense screen).
TEST(RingsView, TheEmptyChartsWordsStandBelowTheCentreDisc) {
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        test::TempDir empty;
        test::HeadlessFrame frame;
        auto app = test::headless_app({empty.path.string()});
        app->ui.display_scale = scale;
        ASSERT_TRUE(test::frames_until(*app, [&] {
            return !app->home.scan_job && app->ui.pixels_per_point == scale * zoom_factor(UiScale::Auto, scale);
        }));
        test::app_frame(*app, 50.0);
        // The chart's button is the last item of the central area: its top and right edges
        // are where the line after it would start, its bottom the area's lowest point.
        const ImGuiWindow* central = ImGui::FindWindowByName("##central");
        const ChartRect rect{central->DC.CursorStartPos.x, central->DC.CursorPosPrevLine.y, central->DC.CursorPosPrevLine.x,
                             central->DC.CursorMaxPos.y};
        const ChartGeometry geo = chart_geometry(rect, effective_rings(app->settings.rings), app->ui.pixels_per_point);
        const ImDrawList* list = test::HeadlessFrame::window_draw_list("##central");
        const ImU32 weak = to_imgui(app->ui.theme.text_weak);
        float top = FLT_MAX, bottom = -FLT_MAX;
        for (const ImDrawVert& v : list->VtxBuffer) {
            if (v.col != weak) continue;
            top = std::min(top, v.pos.y);
            bottom = std::max(bottom, v.pos.y);
        }
        ASSERT_LT(top, bottom) << "the words are drawn";
        EXPECT_GE(top, geo.cy + geo.hole + 4 * app->ui.pixels_per_point) << "clear of the disc";
        EXPECT_LE(bottom, geo.cy + geo.hole + 40 * app->ui.pixels_per_point) << "yet near it";
    }
}

}  // namespace
}  // namespace qf::rings_view_test

namespace qf::rings_view_test {
namespace {

// Vertices the chart draws in the weak text colour: only the empty-state text uses it.
int weak_text_vertices(const App& app) {
    const ImDrawList* list = test::HeadlessFrame::window_draw_list("##central");
    const ImU32 weak = to_imgui(app.ui.theme.text_weak);
    int n = 0;
    for (const ImDrawVert& v : list->VtxBuffer) n += v.col == weak;
    return n;
}

int glyphs(const std::string& text) {
    int n = 0;
    for (char c : text) n += c != ' ';
    return n;
}

TEST(RingsView, AnEmptyFolderSaysEmptyAndAFilterThatHidesEverythingSaysSo) {
    test::TempDir empty;
    test::HeadlessFrame frame;
    auto app = test::headless_app({empty.path.string()});
    ASSERT_TRUE(test::frames_until(*app, [&] { return !app->home.scan_job; }));
    ASSERT_TRUE(app->view.showing_rings);
    test::app_frame(*app, 50.0);
    EXPECT_EQ(weak_text_vertices(*app), 4 * glyphs(tr_current("rings.empty")));

    ShownScan shown(50.0);
    test::app_frame(*shown.app, 51.0);
    EXPECT_EQ(weak_text_vertices(*shown.app), 0) << "a chart with something to show";
    shown.app->filter.min_size = 1'000'000'000;
    shown.app->view.sizes_dirty = true;
    test::app_frame(*shown.app, 52.0);
    // The filter row's "showing" line is weak text too.
    const std::optional<std::string> showing = filter_showing_line(shown.app->view, shown.app->home.scans);
    ASSERT_TRUE(showing);
    EXPECT_EQ(weak_text_vertices(*shown.app), 4 * (glyphs(tr_current("rings.no_match")) + glyphs(*showing)));
}

}  // namespace
}  // namespace qf::rings_view_test

namespace qf::rings_view_test {
namespace {

// The outcome of the release frame.
FrameOutcome right_click(App& app, ImVec2 pos, double now) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pos;
    io.MouseDown[1] = true;
    test::app_frame(app, now - 0.01);
    io.MouseDown[1] = false;
    return test::app_frame(app, now);
}

bool window_shown(const char* name) {
    const ImGuiWindow* w = ImGui::FindWindowByName(name);
    return w && w->Active;
}

TEST(RingsView, HoverExplainsASegmentAndASecondaryClickOpensItsMenuButNotOnEmptySpace) {
    double now = 50.0;
    ShownScan shown(now);
    App& app = *shown.app;
    const std::uint32_t big = child_named(shown_tree(app), 0, "big");
    now += 0.1;
    frame_with_mouse(app, now, segment_point(app, big, now), false);
    EXPECT_TRUE(window_shown("##chart_tooltip"));
    EXPECT_EQ(app.view.chart_hover, big);
    frame_with_mouse(app, now += 0.1, {3, 3}, false);
    EXPECT_FALSE(window_shown("##chart_tooltip"));
    EXPECT_FALSE(app.view.chart_hover);

    now += 0.1;
    const FrameOutcome opened = right_click(app, segment_point(app, big, now), now);
    EXPECT_EQ(app.view.menu_target, big);
    // A new menu is measured in its first frame and shown in the next, which nothing else
    // would ask for once the pointer rests.
    EXPECT_EQ(opened.repaint_in, 0.0) << "the frame that shows the menu";
    ASSERT_TRUE(app.view.menu_facts);
    EXPECT_EQ(app.view.menu_facts->node, big);
    // A click outside the open menu only closes it; then a secondary click on empty space
    // inside the chart's rectangle, beyond its outer ring, opens none.
    const ChartRect rect = chart_rect();
    const ImVec2 empty(rect.x0 + 5, rect.y0 + 5);
    now += 0.1;
    click(app, empty, now);
    EXPECT_EQ(app.view.focus, 0u);
    now += 0.1;
    right_click(app, empty, now);
    EXPECT_FALSE(app.view.menu_target);
    app_frame(app, now += 0.1);
    EXPECT_FALSE(app.view.menu_facts) << "no menu open";
}

}  // namespace
}  // namespace qf::rings_view_test
