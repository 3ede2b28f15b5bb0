#include "ui/side_panel_host.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/storage_file.h"
#include "support/temp_dir.h"
#include "widget_frame.h"

namespace qf {
namespace {

struct PanelFrames {
    test::WidgetFrame f;
    float left = 0;
    float points = 0;  // the width the application keeps
    float ppp = 1.0f;
    explicit PanelFrames(float width = 800, float height = 600) : f(width, height) {
        // Edge resizing needs a back end that shows resize cursors, as SDL's does.
        ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    }
    void frame() {
        f.bare_frame([&] {
            left = begin_side_panel(40, ppp, points);
            ImGui::TextUnformatted("details");
            end_side_panel();
        });
    }
    float width() const { return ImGui::GetIO().DisplaySize.x - left; }
    // Drags the panel's left edge to `x`, one small step a frame, as a pointer would.
    void drag_edge_to(float x) {
        float at = left;
        f.mouse(at, 300, false);
        frame();
        f.mouse(at, 300, true);
        frame();
        while (at != x) {
            at = at < x ? std::min(at + 20, x) : std::max(at - 20, x);
            f.mouse(at, 300, true);
            frame();
        }
        f.mouse(at, 300, false);
        frame();
        f.mouse(400, 300, false);
        frame();
    }
};

TEST(SidePanelHost, DefaultWidthMinimumAndAWidthThatSurvivesARestart) {
    test::TempDir dir;
    const auto path = dir.path / "Quenfarl" / "storage";
    {
        PanelFrames p;
        p.frame();
        p.frame();
        EXPECT_FLOAT_EQ(p.width(), 330);
        ImGuiWindow* window = ImGui::FindWindowByName(SIDE_PANEL_WINDOW);
        ASSERT_NE(window, nullptr);
        EXPECT_FLOAT_EQ(window->Pos.y, 40);
        EXPECT_FLOAT_EQ(window->Size.y, 560);

        // Dragged far to the right, it stops at its minimum.
        p.drag_edge_to(790);
        EXPECT_FLOAT_EQ(p.width(), 96);
        // Dragged back to the left, it grows again.
        p.drag_edge_to(400);
        EXPECT_NEAR(p.width(), 400, 1);
        // On close the shell keeps ImGui's settings text, with the width, in its storage file.
        StorageFile storage = empty_storage(path);
        storage_set(storage, IMGUI_SETTINGS_KEY, ImGui::SaveIniSettingsToMemory() + side_panel_settings(p.points));
        ASSERT_TRUE(flush_storage(storage).has_value());
    }

    // The next run loads the storage and hands ImGui its text before the first frame: the
    // width is back.
    const auto storage = load_storage(path);
    ASSERT_TRUE(storage.has_value());
    const std::string* settings = storage_get(*storage, IMGUI_SETTINGS_KEY);
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(settings->find(std::string("[Window][") + SIDE_PANEL_WINDOW + "]"), std::string::npos) << *settings;
    PanelFrames again;
    ImGui::LoadIniSettingsFromMemory(settings->c_str(), settings->size());
    again.points = stored_side_panel_width(*settings).value_or(0.0f);
    again.frame();
    again.frame();
    EXPECT_NEAR(again.width(), 400, 1);
}

TEST(SidePanelHost, TheWidthIsKeptInPointsSoItKeepsItsSizeWhenTheScaleChanges) {
    PanelFrames p(1600, 1000);
    p.ppp = 2.0f;
    p.frame();
    p.frame();
    EXPECT_FLOAT_EQ(p.width(), 660) << "330 points at 2 pixels per point";
    p.drag_edge_to(1600 - 500);
    EXPECT_NEAR(p.points, 250, 0.5f);
    EXPECT_NE(side_panel_settings(p.points).find("Width=250"), std::string::npos) << "stored in points";
    // The scale changes (another monitor, another Xft.dpi): the same 250 points.
    p.ppp = 1.5f;
    p.frame();
    p.frame();
    EXPECT_NEAR(p.width(), 375, 1);
    // A window too narrow for it squeezes the panel but keeps the width for later.
    p.ppp = 1.0f;
    ImGui::GetIO().DisplaySize = ImVec2(400, 600);
    p.frame();
    EXPECT_FLOAT_EQ(p.width(), 200);
    EXPECT_NEAR(p.points, 250, 0.5f);
}

TEST(SidePanelHost, AnOlderStoredWidthInPixelsIsReadAtTodaysScaleAndBrokenTextIsIgnored) {
    PanelFrames p(1600, 1000);
    const std::string old = "[Window][Side panel]\nPos=0,0\nSize=444,500\n\n";
    ImGui::LoadIniSettingsFromMemory(old.c_str(), old.size());
    EXPECT_FALSE(stored_side_panel_width(old));
    p.ppp = 2.0f;
    p.frame();
    p.frame();
    EXPECT_NEAR(p.points, 222, 0.5f);
    EXPECT_FLOAT_EQ(p.width(), 444) << "looks as it did";
    for (const char* broken : {"[Quenfarl][Side panel]\nWidth=abc\n", "[Quenfarl][Side panel]\nWidth=-4\n",
                               "[Quenfarl][Side panel]\nWidth=nan\n", "[Quenfarl][Side panel]\n"})
        EXPECT_FALSE(stored_side_panel_width(broken)) << broken;
    EXPECT_EQ(stored_side_panel_width("[Window][x]\n\n[Quenfarl][Side panel]\nWidth=287.5\n\n"), 287.5f);
}

TEST(SidePanelHost, InANarrowWindowThePanelGivesWaySoTheChartKeepsHalfTheWidth) {
    PanelFrames p(500, 400);
    p.frame();
    p.frame();
    EXPECT_FLOAT_EQ(p.width(), 250) << "330 points would leave the chart 170";
    p.drag_edge_to(20);
    EXPECT_FLOAT_EQ(p.width(), 250) << "nor can a drag take more";
}

}  // namespace
}  // namespace qf
