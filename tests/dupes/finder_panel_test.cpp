// The finder's cards drawn in headless frames: the figures of the headline, dates, the rows a
// frame composes, and clicks on the group list carried out.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "dupes/dupes_figures.h"
#include "dupes/finder_panel.h"
#include "finder_fixture.h"
#include "panels/side_card.h"
#include "settings/format.h"
#include "support/headless_frame.h"
#include "ui/mark_box.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

using test::Finder;

TEST(DupesFigures, CountTheLiveGroupsAndLeaveTheKeptCopyOut) {
    Finder f;
    refresh_copy_states(f.state, &f.scans[0]);
    const std::size_t photo = f.group_of("photo.jpg");
    const std::uint64_t photo_bytes = f.state.outcome->groups[photo].copies[1].reclaim_bytes;
    const std::uint64_t doc_bytes = f.state.outcome->groups[1 - photo].copies[1].reclaim_bytes;
    DupesFigures fig = dupes_figures(f.state);
    EXPECT_EQ(fig.live_groups, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(fig.queueable, 3u);
    EXPECT_EQ(fig.extra_copies, 3u);
    EXPECT_EQ(fig.reclaimable, 2 * photo_bytes + doc_bytes);
    EXPECT_EQ(fig.reclaim_scale, 2 * photo_bytes);
    // Kept copy gone to the Trash, one other queued: the group stays live; the kept copy is
    // left out by its index, the queued one still counts but is not queueable.
    f.scans[0].removed[f.node("a/photo.jpg")] = 1;
    f.scans[0].generation += 1;
    f.queue("b/photo.jpg");
    refresh_copy_states(f.state, &f.scans[0]);
    fig = dupes_figures(f.state);
    EXPECT_EQ(fig.live_groups, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(fig.queueable, 2u);  // c's photo and b's doc
    EXPECT_EQ(fig.extra_copies, 2u);
    EXPECT_EQ(fig.reclaimable, 2 * photo_bytes + doc_bytes);
    // Only one present copy left: the group drops out.
    f.scans[0].removed[f.node("c")] = 1;
    f.scans[0].generation += 1;
    refresh_copy_states(f.state, &f.scans[0]);
    EXPECT_EQ(dupes_figures(f.state).live_groups, std::vector<std::size_t>{1});
}

TEST(DupesFigures, DatesAreUtcCalendarDays) {
    test::CurrentLanguageGuard en{Language::En};
    EXPECT_EQ(copy_date_text(0), "1 Jan 1970");
    EXPECT_EQ(copy_date_text(-1), "31 Dec 1969");
    EXPECT_EQ(copy_date_text(951'782'400), "29 Feb 2000");
}

TEST(DupesFigures, StagesAndFractions) {
    test::CurrentLanguageGuard en{Language::En};
    DupeProgress p;
    p.total = 3'500;
    DupesStage s = dupes_stage(p);
    EXPECT_EQ(s.text, "Listing files… 3,500");
    EXPECT_FALSE(s.fraction);
    p.stage = STAGE_VERIFYING;
    p.bytes_done = 1'200'000'000;
    p.bytes_total = 4'000'000'000;
    s = dupes_stage(p);
    ASSERT_TRUE(s.fraction);
    EXPECT_DOUBLE_EQ(*s.fraction, 0.3);
    p.stage = STAGE_COMPARING;
    p.total = 0;
    EXPECT_EQ(dupes_stage(p).fraction, std::optional<double>(0.0));
    EXPECT_STREQ(min_size_label(5'000'000), "1 MB");
    EXPECT_STREQ(min_size_label(10'485'760), "10 MB");
}

struct PanelFrames : test::HeadlessFrame {
    PanelFrames() : HeadlessFrame(true) {}
    DupesPanelEffects frame(Finder& f) {
        clear_widget_info();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(420, 800));
        ImGui::Begin("side", nullptr, ImGuiWindowFlags_NoDecoration);
        GroupListLook look;
        const DupesPanelEffects e = duplicates_panel(f.state, f.cleanup, f.scans, 0, look, {});
        ImGui::End();
        ImGui::Render();
        return e;
    }
    // Press in one frame, release in the next, as a real click.
    DupesPanelEffects click(Finder& f, ImVec2 at, int button = 0) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        frame(f);
        io.MouseDown[button] = true;
        DupesPanelEffects pressed = frame(f);
        io.MouseDown[button] = false;
        DupesPanelEffects released = frame(f);
        if (!released.reveal_path) released.reveal_path = pressed.reveal_path;
        return released;
    }
    static ImVec2 row_centre(int row) {
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if (std::string_view(w->Name).find("dupes_groups") != std::string_view::npos)
                return ImVec2(w->Pos.x + 100, w->Pos.y + ROW_HEIGHT * (static_cast<float>(row) + 0.5f));
        ADD_FAILURE() << "no group list";
        return {};
    }
};

std::vector<std::string> copy_rows() {
    std::vector<std::string> out;
    for (const auto& info : frame_widget_info())
        if (info.label.find(", ") != std::string::npos && !info.selected) out.push_back(info.label);
    return out;
}

TEST(FinderPanel, OpenGroupsListTheirCopiesAndClicksActOnThem) {
    Finder f;
    PanelFrames ui;
    ui.frame(f);
    EXPECT_TRUE(copy_rows().empty());  // both groups closed
    ui.click(f, PanelFrames::row_centre(0));  // the photo group's header
    EXPECT_EQ(f.state.expanded_groups, std::set<std::size_t>{0});
    ui.frame(f);
    const std::string a = f.root.string() + "/a";
    const std::string frees = format_size(f.state.outcome->groups[0].copies[1].reclaim_bytes);
    EXPECT_EQ(copy_rows(), (std::vector<std::string>{a + ", Keep", f.root.string() + "/b, " + frees,
                                                     f.root.string() + "/c, " + frees}));
    // A click on c's copy keeps it; a right click asks to show b's.
    ui.click(f, PanelFrames::row_centre(3));
    EXPECT_EQ(f.state.keep_choice[0], 2u);
    const DupesPanelEffects e = ui.click(f, PanelFrames::row_centre(2), 1);
    EXPECT_EQ(e.reveal_path, f.root / "b" / "photo.jpg");
}

// How many vertices of colour `c` the last frame drew, in any window.
int vertices_of(Color32 c) {
    const ImU32 packed = to_imgui(c);
    int n = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; data && i < data->CmdListsCount; ++i)
        for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) n += v.col == packed;
    return n;
}

// The group list sits in a side-panel card under an upper-case section header, as the
// details' lists do; a closed group's row shows the chevron that opens it, an open one not.
TEST(FinderPanel, TheGroupsSitInASidePanelCardAndClosedGroupsShowAChevron) {
    Finder f;
    PanelFrames ui;
    ui.frame(f);
    EXPECT_GT(vertices_of(side_card_fill(GroupListLook{}.theme)), 8) << "the card's rounded fill";
    const Color32 chevron = at_opacity(GroupListLook{}.theme.text_weak, 80);
    const int both_closed = vertices_of(chevron);
    ui.click(f, PanelFrames::row_centre(0));
    ui.frame(f);
    EXPECT_EQ(both_closed - vertices_of(chevron), 4) << "the opened group's chevron is gone";
}

TEST(FinderPanel, OnlyTheRowsInViewAreComposed) {
    Finder f;
    // Forty copies in one open group: the list shows what its height holds, not all of them.
    DuplicateGroup& g = f.state.outcome->groups[0];
    while (g.copies.size() < 40) g.copies.push_back(g.copies[1]);
    f.state.expanded_groups = {0};
    PanelFrames ui;
    ui.frame(f);
    const std::size_t drawn = copy_rows().size();
    EXPECT_GT(drawn, 5u);
    EXPECT_LT(drawn, 35u);
}

}  // namespace
}  // namespace qf
