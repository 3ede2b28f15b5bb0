// Frames of the whole application with the side panel and the filter and search row, over a
// real scan of a temporary folder: the details of the folder, the search, the filter's effect
// on the sizes, the list hover lighting the chart, and the keys that belong to the search box.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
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
        // The frame asks a worker for the sizes; a later frame takes them.
        step();
        for (int i = 0; i < 3000 && app->view.sizes_job; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            step();
        }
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
