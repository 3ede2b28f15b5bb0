// Frames of the whole application with the side panel and the filter and search row, over a
// real scan of a temporary folder: the details of the folder, the search, the filter's effect
// on the sizes, the list hover lighting the chart, and the keys that belong to the search box.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/queue_at_once.h"
#include "app/app_frame.h"
#include "app/cleanup_actions.h"
#include "core/tree_query.h"
#include "panels/filter_bar.h"
#include "panels/panel_jobs.h"
#include "panels/search_view.h"
#include "panels/side_panel.h"
#include "settings/current_language_guard.h"
#include "settings/format.h"
#include "support/temp_dir.h"
#include "ui/interface_zoom.h"
#include "ui/widget_info.h"

// Its own namespace: test files are compiled in batches (tests/CMakeLists.txt), and its helpers'
// names are also used by other files' helpers.
namespace qf::panel_frames_test {
namespace {

using test::app_frame;
using test::frames_until;
using test::headless_app;
using test::HeadlessFrame;
using test::TempDir;

constexpr KeyMods NONE{};
constexpr KeyMods CTRL{true, false, false, false};

// One block is 4096 bytes on disk: sizes in blocks keep the order exact.
std::string blocks(int n) { return std::string(static_cast<std::size_t>(n) * 4096, 'x'); }

struct PanelFrames : ::testing::Test {
    test::CurrentLanguageGuard english{Language::En};
    TempDir dir;
    HeadlessFrame frame;
    std::unique_ptr<App> app;
    double now = 1.0;

    PanelFrames() {
        dir.write_file("fx/photos/beach.jpg", blocks(9));
        dir.write_file("fx/photos/sunset.jpg", blocks(7));
        dir.write_file("fx/docs/report.pdf", blocks(3));
        dir.write_file("fx/docs/annual_report.docx", blocks(2));
        dir.write_file("fx/clip.mp4", blocks(5));
        app = headless_app({(dir.path / "fx").string()});
        app->settings.anim_secs = 0;
        EXPECT_TRUE(frames_until(*app, [&] { return !app->home.scan_job && app->view.showing_rings; }));
        step();
    }
    void step(double dt = 0.05) { app_frame(*app, now += dt); }
    std::uint32_t node(std::initializer_list<std::string_view> names) const {
        std::uint32_t at = 0;
        const auto& nodes = app->home.scans[0].tree->nodes;
        for (const std::string_view name : names) {
            const TreeNode& n = nodes[at];
            for (std::uint32_t c = n.first_child; c < n.first_child + n.child_count; ++c)
                if (nodes[c].name.view() == name) at = c;
        }
        return at;
    }
    std::vector<std::string> list_rows() const {
        std::vector<std::string> rows;
        for (const WidgetInfo& w : frame_widget_info())
            if (w.role == WidgetRole::ListItem) rows.push_back(w.label.substr(0, w.label.find(',')));
        return rows;
    }
    void press(int key, KeyMods mods) {
        ImGuiIO& io = ImGui::GetIO();
        feed_key(app->ui.keys, io, key, true, mods);
        step();
        feed_key(app->ui.keys, io, key, false, mods);
        // Ctrl is let go too, so typed characters count as text again.
        if (mods.ctrl) feed_key(app->ui.keys, io, SDL_SCANCODE_LCTRL, false, NONE);
        step();
    }
    void type(const char* text) {
        for (const char* p = text; *p; ++p) {
            ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(*p));
            step();
        }
    }
};

TEST_F(PanelFrames, DetailsOfTheFolderListItsContentsBySizeAndItsLargestFiles) {
    ASSERT_EQ(app->view.focus, 0u);
    ASSERT_TRUE(details_cache_valid(app->panels, 0, app->view.filter_generation));
    EXPECT_EQ(app->panels.details_cache->file_count, 5u);
    EXPECT_EQ(app->panels.details_cache->folder_count, 2u);
    EXPECT_EQ(list_rows(), (std::vector<std::string>{"photos", "clip.mp4", "docs",  // contents, largest first
                                                     "beach.jpg", "sunset.jpg", "clip.mp4", "report.pdf",
                                                     "annual_report.docx"}));
    // The photos folder as the focus: its share of the scan and its own files only.
    navigate_to(app->view, app->home.scans, app->settings, node({"photos"}), now, true);
    step();
    step();
    EXPECT_EQ(app->panels.details_cache->node, node({"photos"}));
    EXPECT_EQ(list_rows(), (std::vector<std::string>{"beach.jpg", "sunset.jpg", "beach.jpg", "sunset.jpg"}));
}

TEST_F(PanelFrames, SearchWaitsForTypingToPauseThenListsLargestFirst) {
    press(SDL_SCANCODE_F, CTRL);
    type("rep");
    EXPECT_EQ(app->panels.search.query, "rep");
    EXPECT_TRUE(search_pending(app->panels.search));  // the pause after the last key
    EXPECT_EQ(search_status(app->panels.search, false), "Searching\xE2\x80\xA6");
    step(0.2);
    step();
    EXPECT_FALSE(search_pending(app->panels.search));
    EXPECT_EQ(app->panels.search.results, (std::vector<std::uint32_t>{node({"docs", "report.pdf"}),
                                                                      node({"docs", "annual_report.docx"})}));
    EXPECT_EQ(search_status(app->panels.search, false), "2 matches, largest first");
    EXPECT_EQ(list_rows(), (std::vector<std::string>{"report.pdf", "annual_report.docx"}));
    EXPECT_EQ(choose_panel_face(app->panels.search), PanelFace::Search);

    // Escape in the focused box empties it without counting as an edit; the details come back.
    const double last_edit = app->panels.search.last_edit;
    press(SDL_SCANCODE_ESCAPE, NONE);
    EXPECT_EQ(app->panels.search.query, "");
    EXPECT_EQ(app->panels.search.last_edit, last_edit);
    step();
    EXPECT_EQ(choose_panel_face(app->panels.search), PanelFace::Details);
    EXPECT_EQ(list_rows().front(), "photos");
}

// A thin glyph such as the underscore must still cover a row of pixels where the search
// draws it: a quad thinner than a pixel between two pixel centres is not drawn at all, and
// "annual_report.docx" would read "annual report.docx".
TEST_F(PanelFrames, SearchResultsDrawTheUnderscoresOfTheirNames) {
    press(SDL_SCANCODE_F, CTRL);
    type("annual");
    step(0.2);
    step();
    ASSERT_EQ(list_rows(), (std::vector<std::string>{"annual_report.docx"}));
    ImDrawList* list = HeadlessFrame::window_draw_list("##search_results");
    if (!list)
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
            if (std::string_view(window->Name).find("##search_results") != std::string_view::npos) list = window->DrawList;
    ASSERT_NE(list, nullptr);
    int underscores = 0;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) {
        const ImFontGlyph* glyph = font->FindGlyphNoFallback('_');
        if (!glyph) continue;
        const ImVector<ImDrawVert>& v = list->VtxBuffer;
        for (int i = 0; i + 2 < v.Size; ++i) {
            if (v[i].uv.x != glyph->U0 || v[i].uv.y != glyph->V0 || v[i + 2].uv.x != glyph->U1 ||
                v[i + 2].uv.y != glyph->V1)
                continue;
            ++underscores;
            const float top = v[i].pos.y, bottom = v[i + 2].pos.y;
            // The first pixel centre at or below the top edge lies above the bottom edge.
            EXPECT_LT(std::ceil(top - 0.5f) + 0.5f, bottom) << "underscore from " << top << " to " << bottom;
        }
    }
    EXPECT_EQ(underscores, 1);
}

// A click on a search result zooms to it; the frame in which the zoom ends lays the chart out
// from the new focus and draws it, and asks for one more frame: no frame shows an empty disc
// waiting for the pointer to move.
TEST_F(PanelFrames, AClickOnASearchResultEndsOnTheSettledChartAndAsksForAFrame) {
    for (const float anim : {0.0f, 0.3f}) {
        SCOPED_TRACE(anim);
        app->settings.anim_secs = anim;
        navigate_to(app->view, app->home.scans, app->settings, 0, now, false);
        step(1.0);
        press(SDL_SCANCODE_F, CTRL);
        type("report");
        step(0.2);
        step();
        ASSERT_EQ(list_rows().front(), "report.pdf");
        ImGuiWindow* results = nullptr;
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
            if (std::string_view(window->Name).find("##search_results") != std::string_view::npos) results = window;
        ASSERT_NE(results, nullptr);
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(results->Pos.x + results->Size.x / 2, results->Pos.y + 8);
        step();
        const std::uint32_t docs = node({"docs"});
        int settled_frames = 0;
        for (int i = 0; i < 20; ++i) {
            io.MouseDown[0] = i == 0;  // pressed for a frame, then let go
            const std::uint32_t root_before = app->view.layout_root;
            const FrameOutcome outcome = app_frame(*app, now += 0.05);
            ASSERT_TRUE(app->view.layout_cache.segments) << "frame " << i << " drew no chart";
            if (app->view.layout_root != root_before && app->view.layout_root == app->view.focus) {
                ++settled_frames;
                EXPECT_EQ(app->view.layout_cache.layout_focus, app->view.focus) << "drawn from the new focus";
                EXPECT_EQ(outcome.repaint_in, std::optional<double>(0.0)) << "the frame after it is asked for";
            }
        }
        EXPECT_EQ(app->view.focus, docs);
        EXPECT_EQ(settled_frames, 1);
        press(SDL_SCANCODE_ESCAPE, NONE);
    }
}

// The filter and search row fits the central area at the smallest window and on a dense
// screen: with a filter on, a query typed and the keyboard in the box, nothing lies beyond the
// area's right edge, and neither the box taking the keyboard nor a sideways wheel scrolls it.
TEST_F(PanelFrames, TheFilterAndSearchRowFitsAndTheChartAreaNeverScrolls) {
    struct Case {
        float width, height, display_scale;
        UiScale zoom;
    };
    const Case cases[] = {{820, 520, 1.0f, UiScale::Auto}, {1600, 1000, 2.0f, UiScale::Auto},
                          {1360, 860, 1.0f, UiScale::Larger}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << "x" << k.height << " at " << k.display_scale);
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(k.width, k.height);
        app->ui.display_scale = k.display_scale;
        app->settings.ui_scale = k.zoom;
        const float wanted = k.display_scale * zoom_factor(k.zoom, k.display_scale);
        ASSERT_TRUE(frames_until(*app, [&] { return app->ui.pixels_per_point == wanted; }));
        app->filter.categories = {Category::Images};
        app->view.sizes_dirty = true;
        press(SDL_SCANCODE_F, CTRL);
        type("report");
        step(0.2);
        step();
        ImGuiWindow* central = ImGui::FindWindowByName("##central");
        ASSERT_NE(central, nullptr);
        // A sideways wheel over the chart.
        io.MousePos = ImVec2(central->Pos.x + central->Size.x / 2, central->Pos.y + central->Size.y / 2);
        io.MouseWheelH = -3;
        step();
        io.MouseWheelH = 0;
        step();
        EXPECT_EQ(central->Scroll.x, 0.0f);
        EXPECT_EQ(central->Scroll.y, 0.0f);
        EXPECT_LE(central->ContentSize.x, central->Size.x - 2 * central->WindowPadding.x + 0.5f)
            << "the row is wider than the area";
        const ImGuiID box = central->GetID("##quenfarl_search_box");
        EXPECT_EQ(ImGui::GetActiveID(), box) << "the box keeps the keyboard";
        press(SDL_SCANCODE_ESCAPE, NONE);
        app->filter = Filter{};
        app->view.sizes_dirty = true;
        step();
    }
}

TEST_F(PanelFrames, CategoryAgeAndSizeFiltersChangeTheSizesAndTheShowingLine) {
    const std::uint64_t whole = app->view.filtered_sizes[0];
    EXPECT_EQ(whole, 26u * 4096);
    struct Case {
        Filter filter;
        std::uint64_t shown;
    };
    Filter video;
    video.categories = {Category::Video};
    Filter big;
    big.min_size = 30'000;
    Filter old;
    old.age = AgeFilter::TwoYears;  // the files were written just now
    for (const Case& c : {Case{video, 5u * 4096}, Case{big, 9u * 4096}, Case{old, 0}}) {
        const Filter before = app->filter;
        app->filter = c.filter;
        // What the toolbar's comparison does after an edit.
        if (filter_changed(before, app->filter)) app->view.sizes_dirty = true;
        step();
        EXPECT_EQ(app->view.filtered_sizes[0], c.shown);
        EXPECT_EQ(total_sizes(app->view)[0], whole);
        EXPECT_EQ(filter_showing_line(app->view, app->home.scans),
                  "showing " + format_size(c.shown) + " of " + format_size(whole));
    }
}

TEST_F(PanelFrames, AHoveredRowLightsItsSegmentInTheChart) {
    ImGuiWindow* panel = ImGui::FindWindowByName("Side panel");
    ASSERT_NE(panel, nullptr);
    const float x = panel->Pos.x + panel->Size.x / 2;
    const auto chart_vertices = [] {
        ImDrawList* list = HeadlessFrame::window_draw_list("##central");
        return list ? list->VtxBuffer.Size : 0;
    };
    // Over the panel's title first: no row is hovered.
    ImGui::GetIO().MousePos = ImVec2(x, panel->Pos.y + 20);
    step();
    step();
    EXPECT_FALSE(app->panels.list_hover);
    const int plain = chart_vertices();
    const std::uint32_t photos = node({"photos"});
    bool found = false;
    for (float y = panel->Pos.y; y < panel->Pos.y + panel->Size.y && !found; y += 4) {
        ImGui::GetIO().MousePos = ImVec2(x, y);
        step();
        found = app->panels.list_hover == photos;
    }
    ASSERT_TRUE(found);
    step();
    EXPECT_EQ(app->panels.list_hover, photos);
    EXPECT_GT(chart_vertices(), plain);  // the highlight's outline
}

TEST_F(PanelFrames, CtrlKeysTypedInTheBoxEditItsTextOnly) {
    ASSERT_TRUE(test::queue_at_once(*app, node({"docs"})));
    const std::size_t undo_entries = app->cleanup.undo_stack.size();
    press(SDL_SCANCODE_F, CTRL);
    type("abc");
    press(SDL_SCANCODE_Z, CTRL);  // the box's own undo
    press(SDL_SCANCODE_BACKSPACE, CTRL);
    press(SDL_SCANCODE_R, CTRL);
    EXPECT_EQ(app->cleanup.undo_stack.size(), undo_entries);
    EXPECT_EQ(app->home.scans[0].cleanup_queue, (std::vector<std::uint32_t>{node({"docs"})}));
    EXPECT_FALSE(app->home.rescan_job);
    EXPECT_NE(app->panels.search.query, "abc");
    // Outside the box Ctrl+Z takes the queue step back.
    press(SDL_SCANCODE_ESCAPE, NONE);
    press(SDL_SCANCODE_Z, CTRL);
    EXPECT_TRUE(app->home.scans[0].cleanup_queue.empty());
}

}  // namespace
}  // namespace qf::panel_frames_test

namespace qf::panel_frames_test {
namespace {

bool tooltip_shown() {
    const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    return tip && tip->Active;
}

// Escape in the category menu closes the menu and nothing else: the Up button the menu covered
// shows again under a pointer that did not move, and neither lights up nor shows its hover
// text ("Already at the top") until the pointer moves.
TEST_F(PanelFrames, EscapeInTheCategoryMenuClosesOnlyTheMenu) {
    ImGuiIO& io = ImGui::GetIO();
    const ImGuiWindow* up = ImGui::FindWindowByName("##nav_up");
    ASSERT_NE(up, nullptr);
    const ImVec2 at(up->Pos.x + up->Size.x / 2, up->Pos.y + up->Size.y / 2);
    const auto frame_at = [&](ImVec2 p) {
        io.MousePos = p;  // as the window's back end sets it every frame
        step();
    };
    frame_at(at);
    EXPECT_TRUE(tooltip_shown()) << "the Up button's hover text, with nothing over it";
    // The menu opens at the pointer, over the button, and a type is ticked in it.
    io.MousePos = at;
    hide_consumed_keys(app->ui.keys, io);
    ImGui::NewFrame();
    ImGui::OpenPopupEx(ImGui::FindWindowByName("##central")->GetID("##category_menu"));
    app_update(*app, now += 0.05);
    ImGui::Render();
    begin_key_frame(app->ui.keys, io);
    app->filter.categories.insert(Category::Other);
    frame_at(at);
    ASSERT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 1);
    EXPECT_FALSE(tooltip_shown());

    feed_key(app->ui.keys, io, SDL_SCANCODE_ESCAPE, true, NONE);
    feed_key(app->ui.keys, io, SDL_SCANCODE_ESCAPE, false, NONE);
    frame_at(at);
    EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0) << "the menu closed";
    EXPECT_FALSE(tooltip_shown()) << "and the page did not answer the key";
    frame_at(at);
    frame_at(at);
    EXPECT_FALSE(tooltip_shown()) << "not while the pointer rests";
    EXPECT_EQ(app->filter.categories.size(), 1u) << "the ticked type stays";
    frame_at(ImVec2(at.x + 1, at.y));
    EXPECT_TRUE(tooltip_shown()) << "once the pointer moves, the button answers it again";
}

}  // namespace
}  // namespace qf::panel_frames_test
