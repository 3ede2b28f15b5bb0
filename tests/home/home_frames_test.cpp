// Headless frames of the home screen and the scan progress screen: the buttons they list, and
// real pointer presses and releases on them (found by their label's glyphs in the frame's
// draw lists).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "cleanup/cleanup_state.h"
#include "home/home_context.h"
#include "home/home_requests.h"
#include "home/home_screen.h"
#include "home/home_state.h"
#include "platform/channel.h"
#include "platform/repaint.h"
#include "settings/settings.h"
#include "settings/text_lookup.h"
#include "support/frame_labels.h"
#include "support/headless_frame.h"
#include "support/temp_dir.h"
#include "ui/panels.h"
#include "ui/ui_state.h"

namespace qf {
namespace {

using test::button;
using test::HeadlessFrame;
using test::label_centre;
using test::TempDir;

struct HomeFrames : ::testing::Test {
    HeadlessFrame frame{true};
    TempDir dir;
    HomeState home;
    UiState ui;
    Settings settings;
    std::vector<std::filesystem::path> recent_folders;
    CleanupState cleanup;
    RepaintHandle repaint;
    double now = 1.0;
    HomeRequests requests;  // the cards' requests of the frames since the last `take_requests`

    HomeFrames() {
        // A listing has just arrived: no new one starts during the test.
        home.last_disk_listing = 1e9;
        step();
    }
    // One frame of the central area below the top bar, as the shell draws it.
    void step() {
        const ImGuiIO& io = ImGui::GetIO();
        clear_widget_info();
        ImGui::NewFrame();
        HomeRequests frame_requests;
        if (begin_panel("##central", {0, 46, io.DisplaySize.x, io.DisplaySize.y - 46})) {
            HomeContext c{home, ui, settings, recent_folders, cleanup, repaint};
            frame_requests = home_panel(c, now += 0.05);
        }
        end_panel();
        ImGui::Render();
        if (frame_requests.cancel_background) requests.cancel_background = frame_requests.cancel_background;
    }
    // A real click on the centre of `label`: press, a frame held, release.
    void click(const std::string& label) { ASSERT_TRUE(test::click_label(label, [&] { step(); })) << label; }
};

TEST_F(HomeFrames, ACardsCancelStopsItsBackgroundScan) {
    const auto folder = dir.make_dir("slow");
    recent_folders = {folder};
    auto [sender, receiver] = make_channel<ScanOutcome>();
    BackgroundScan job;
    job.target.root = folder;
    job.receiver = std::move(receiver);
    job.started = mono_now();
    job.progress = std::make_shared<ScanProgress>();
    job.progress->bytes = 3000000;
    job.progress->files = 12;
    home.background_scans.push_back(std::move(job));
    step();
    const std::string cancel = tr_current("common.cancel");
    ASSERT_TRUE(button(cancel));
    EXPECT_TRUE(button(cancel)->enabled);
    EXPECT_FALSE(button(tr_current("home.view_scan")));
    click(cancel);
    ASSERT_EQ(requests.cancel_background, folder) << "the card asks the shell to cancel its scan";
    cancel_background_scan(home, *requests.cancel_background, mono_now());
    EXPECT_TRUE(home.background_scans.at(0).progress->cancel.load());
    EXPECT_TRUE(home.background_scans.at(0).cancelled_at);
}

TEST_F(HomeFrames, TheProgressScreenShowsItsFiguresAndItsCancelStopsTheScan) {
    auto [sender, receiver] = make_channel<ScanOutcome>();
    auto progress = std::make_shared<ScanProgress>();
    progress->bytes = 5 * 1000 * 1000;
    progress->files = 1234;
    progress->folders = 56;
    home.scan_job = ScanJob{std::move(receiver), mono_now(), progress, std::nullopt};
    home.scan_label = "Fixture";
    home.target_rows = {{"Fixture", std::nullopt}};
    step();
    step();
    const std::string cancel = tr_current("scan.cancel");
    ASSERT_TRUE(button(cancel));
    EXPECT_FALSE(button(tr_current("home.add_folder"))) << "the home screen gives way to the progress screen";
    EXPECT_TRUE(label_centre(tr_args_current("scan.scanning", {"label", "Fixture"})));
    EXPECT_FALSE(progress->cancel.load());
    click(cancel);
    EXPECT_TRUE(progress->cancel.load());
    ASSERT_TRUE(home.scan_job);
    EXPECT_TRUE(home.scan_job->cancelled_at);
}

}  // namespace
}  // namespace qf
