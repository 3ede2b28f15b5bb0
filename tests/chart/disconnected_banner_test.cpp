// The notice over a scan whose disk went away.
#include "chart/disconnected_banner.h"

#include <gtest/gtest.h>

#include "support/headless_frame.h"
#include "ui/panels.h"
#include "ui/ui_state.h"

namespace qf {
namespace {

// One frame with the disconnected banner for `name` at the top of a full-window panel.
bool banner_frame(const UiState& ui, std::string_view name, ImVec2 mouse, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = mouse;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    begin_panel("##banner_test", {0, 0, io.DisplaySize.x, io.DisplaySize.y});
    const bool rescan = disconnected_banner(ui, name);
    end_panel();
    ImGui::Render();
    return rescan;
}

TEST(DisconnectedBanner, ShowsTheDiskNameAsTypedAndItsButtonAsksForARescan) {
    test::HeadlessFrame frame{true};
    UiState ui;
    banner_frame(ui, "", {-1, -1}, false);
    const int base = test::HeadlessFrame::window_draw_list("##banner_test")->VtxBuffer.Size;
    banner_frame(ui, "USB%s##1", {-1, -1}, false);
    const int named = test::HeadlessFrame::window_draw_list("##banner_test")->VtxBuffer.Size;
    EXPECT_EQ(named - base, 4 * 8) << "every character of the name is drawn";

    // The rescan button sits at the right end of the first line, inside the 10-point margin.
    const float ppp = ui.pixels_per_point;
    const ImGuiStyle& style = ImGui::GetStyle();
    const float right = ImGui::GetIO().DisplaySize.x - style.WindowPadding.x - 10.0f * ppp;
    const ImVec2 button(right - 6.0f, style.WindowPadding.y + 10.0f * ppp + 6.0f);
    EXPECT_FALSE(banner_frame(ui, "USB", button, false));
    EXPECT_FALSE(banner_frame(ui, "USB", button, true));
    EXPECT_TRUE(banner_frame(ui, "USB", button, false));
}

}  // namespace
}  // namespace qf
