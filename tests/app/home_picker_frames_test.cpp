// Headless frames of the whole application on the home screen: the folder picker that its
// "Add folder" button opens through the shell, and the button dimmed while the picker is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "app/app_frame.h"
#include "platform/channel.h"
#include "settings/text_lookup.h"
#include "support/frame_labels.h"
#include "support/recording_program.h"
#include "support/temp_dir.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

using test::app_frame;
using test::button;
using test::frames_until;
using test::headless_app;
using test::HeadlessFrame;
using test::TempDir;

struct HomeFrames : ::testing::Test {
    HeadlessFrame frame;
    TempDir dir;
    TempDir bin;
    test::RecordingProgram zenity = test::write_recording_program(bin.path, "zenity", 1);
    test::EnvGuard path{"PATH", (bin.path.string() + ":" + std::getenv("PATH")).c_str()};
    test::EnvGuard no_bus{"DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (bin.path / "no-bus").string()).c_str()};
    std::unique_ptr<App> app = headless_app();
    double now = 1.0;

    void SetUp() override {
        // The first disk listing has arrived; the next is 4 s away.
        ASSERT_TRUE(frames_until(*app, [&] { return !app->home.disk_list_job && !app->home.disks.empty(); }));
        app->home.last_disk_listing = now;
        step();
    }
    void step() { app_frame(*app, now += 0.05); }
    // A real click on the centre of `label`: press, a frame held, release.
    void click(const std::string& label) { ASSERT_TRUE(test::click_label(label, [&] { step(); })) << label; }
};

TEST_F(HomeFrames, AddFolderStaysDisabledWhileThePickerIsOpenAndFramesGoOn) {
    const std::string add = tr_current("home.add_folder");
    ASSERT_TRUE(button(add));
    EXPECT_TRUE(button(add)->enabled);
    ASSERT_TRUE(button(tr_current("home.refresh")));
    EXPECT_FALSE(button(tr_current("home.scan"))->enabled) << "nothing ticked";

    // An open picker that answers only when the test says so.
    auto [sender, receiver] = make_channel<std::expected<std::vector<std::filesystem::path>, std::string>>();
    app->home.folder_picker = std::move(receiver);
    step();
    EXPECT_FALSE(button(add)->enabled);
    click(add);
    for (int i = 0; i < 10; ++i) step();
    EXPECT_TRUE(app->home.folder_picker) << "the open picker is still the one";
    EXPECT_FALSE(test::recorded_arguments(zenity)) << "a disabled button opens nothing";

    const auto chosen = dir.make_dir("chosen");
    ASSERT_TRUE(sender.send(std::vector<std::filesystem::path>{chosen}));
    step();
    EXPECT_FALSE(app->home.folder_picker);
    ASSERT_FALSE(app->recent_folders.empty());
    EXPECT_EQ(app->recent_folders.front(), chosen);
    step();
    EXPECT_TRUE(button(add)->enabled);
    EXPECT_TRUE(button(tr_plural("home.scan_folders", 1))->enabled) << "the new card is ticked";

    // Enabled again: a click opens the picker (here the stand-in zenity, no portal on the bus).
    click(add);
    const auto args = test::wait_for_recorded_arguments(zenity);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->at(0), "--file-selection");
    ASSERT_TRUE(frames_until(*app, [&] { return !app->home.folder_picker; }));
}

}  // namespace
}  // namespace qf
