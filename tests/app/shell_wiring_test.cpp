// The shell's pieces as the application uses them, on frames of a headless context: the
// storage loaded and saved, the modal layers, dropped folders, and the "System" theme.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "app/app_frame.h"
#include "app/app_save.h"
#include "app/modal_layers.h"
#include "core/display_path.h"
#include "home/home_requests.h"
#include "core/path_compare.h"
#include "platform/storage_file.h"
#include "platform/storage_writer.h"
#include "settings/persisted_reader.h"
#include "settings/persisted_writer.h"
#include "support/temp_dir.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

using test::app_frame;
using test::headless_app;
using test::HeadlessFrame;
using test::TempDir;

TEST(ShellWiring, TheStoredRecordIsLoadedAndSavedOnScheduleWithImGuisSettings) {
    TempDir dir;
    const std::filesystem::path folder = dir.make_dir("kept");
    const std::filesystem::path path = dir.path / "config" / "Quenfarl" / "storage";
    {
        Persisted record;
        record.settings.palette = Palette::Sunset;
        record.recent_folders = {folder, dir.path / "gone"};
        record.last_update_check = 1'700'000'000;
        record.dismissed_update_version = "2.4.0";
        record.fda_banner_dismissed = true;
        std::string text;
        serialize_persisted(record, text);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            << encode_storage({{std::string(STORAGE_KEY), text},
                               {std::string(IMGUI_SETTINGS_KEY), "[Window][Side panel]\nPos=0,0\nSize=222,500\n"}});
    }
    HeadlessFrame frame;
    auto app = headless_app({}, path);
    EXPECT_EQ(app->settings.palette, Palette::Sunset);
    // The folders are checked off the UI thread: a missing one leaves the list when the check answers.
    for (int i = 0; i < 6000 && app->home.recent_check; ++i) {
        receive_recent_check(app->home, app->recent_folders);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(app->recent_folders, std::vector<std::filesystem::path>{folder}) << "a missing folder is dropped";
    EXPECT_EQ(app->update.last_update_check, 1'700'000'000u);
    EXPECT_EQ(app->update.dismissed_update_version, "2.4.0");
    EXPECT_TRUE(app->fda_banner_dismissed);
    // ImGui's own settings text is loaded before the first frame: the panel opens at its width.
    app->view.showing_rings = true;
    app_frame(*app, 0.1);
    EXPECT_EQ(ImGui::FindWindowByName("Side panel")->Size.x, 222.0f);

    // Nothing is written before the first interval is over; then the record and ImGui's text.
    const double start = app->save_schedule.next_save - AUTO_SAVE_INTERVAL_SECS;
    app->settings.palette = Palette::Mono;
    app->update.last_update_check = 1'800'000'000;
    app->update.dismissed_update_version.reset();
    EXPECT_DOUBLE_EQ(save_when_due(*app, start + 10, false), 20.0);
    auto stored = load_storage(path);
    ASSERT_TRUE(stored);
    EXPECT_EQ(deserialize_persisted(*storage_get(*stored, STORAGE_KEY))->settings.palette, Palette::Sunset);

    EXPECT_DOUBLE_EQ(save_when_due(*app, start + 30, false), 30.0);
    ASSERT_TRUE(wait_for_storage_writes(app->storage_writer, std::chrono::seconds(30))) << "written by a worker";
    stored = load_storage(path);
    ASSERT_TRUE(stored);
    const auto record = deserialize_persisted(*storage_get(*stored, STORAGE_KEY));
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, persisted_of(*app));
    EXPECT_EQ(record->settings.palette, Palette::Mono);
    EXPECT_EQ(record->last_update_check, 1'800'000'000u);
    EXPECT_FALSE(record->dismissed_update_version) << "no dismissed version is stored as empty";
    EXPECT_EQ(record->recent_folders, std::vector<std::filesystem::path>{folder});
    EXPECT_NE(storage_get(*stored, IMGUI_SETTINGS_KEY)->find("[Window][Side panel]"), std::string::npos);

    // Closing saves at once, whatever the schedule, and the write is on the disk when the
    // close goes on.
    app->settings.palette = Palette::Ocean;
    save_when_due(*app, start + 31, true);
    stored = load_storage(path);
    ASSERT_TRUE(stored);
    EXPECT_EQ(deserialize_persisted(*storage_get(*stored, STORAGE_KEY))->settings.palette, Palette::Ocean);
}

TEST(ShellWiring, ABadStorageFileIsReplacedByTheFirstSave) {
    TempDir dir;
    const std::filesystem::path path = dir.write_file("storage", "not a storage file");
    HeadlessFrame frame;
    auto app = headless_app({}, path);
    EXPECT_EQ(app->settings, Settings{});
    app_save(*app);
    ASSERT_TRUE(wait_for_storage_writes(app->storage_writer, std::chrono::seconds(30)));
    const auto stored = load_storage(path);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(storage_get(*stored, STORAGE_KEY));
    // What the file held is kept beside it, untouched by the save.
    std::ifstream kept(dir.path / "storage.bad", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "not a storage file");
}

TEST(ShellWiring, AStoredTextThatCannotBeReadIsKeptBesideTheStorageBeforeTheDefaultsReplaceIt) {
    TempDir dir;
    const std::filesystem::path path = dir.path / "storage";
    const std::string typo = R"({"settings":{"rings":7,,}})";
    std::ofstream(path, std::ios::binary) << encode_storage({{std::string(STORAGE_KEY), typo}});
    HeadlessFrame frame;
    auto app = headless_app({}, path);
    EXPECT_EQ(app->settings, Settings{});
    app_save(*app);
    ASSERT_TRUE(wait_for_storage_writes(app->storage_writer, std::chrono::seconds(30)));
    std::ifstream kept(dir.path / "storage.bad", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), typo);
    const auto stored = load_storage(path);
    ASSERT_TRUE(stored && storage_get(*stored, STORAGE_KEY));
    EXPECT_NE(*storage_get(*stored, STORAGE_KEY), typo);

    // A readable text leaves no copy behind.
    std::filesystem::remove(dir.path / "storage.bad");
    auto again = headless_app({}, path);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "storage.bad"));
}

// The window's thread hands the text over; a disk that does not answer holds the close for
// FINAL_SAVE_WAIT at most, and the write it was given goes on meanwhile.
TEST(ShellWiring, SavesAreWrittenOffTheWindowsThreadAndAHungDiskDoesNotHoldTheClose) {
    TempDir dir;
    const std::filesystem::path path = dir.path / "storage";
    HeadlessFrame frame;
    auto app = headless_app({}, path);
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    auto written_on = std::make_shared<std::promise<std::thread::id>>();
    app->storage_writer.write = [opened, written_on](const std::filesystem::path& p, std::string_view text) {
        written_on->set_value(std::this_thread::get_id());
        opened.wait();
        return replace_storage_file(p, text);
    };
    app->settings.palette = Palette::Space;
    const double start = app->save_schedule.next_save - AUTO_SAVE_INTERVAL_SECS;
    save_when_due(*app, start + 1, true);
    EXPECT_NE(written_on->get_future().get(), std::this_thread::get_id());
    EXPECT_FALSE(std::filesystem::exists(path)) << "the close went on while the disk still held the write";
    gate->set_value();
    ASSERT_TRUE(wait_for_storage_writes(app->storage_writer, std::chrono::seconds(30)));
    const auto stored = load_storage(path);
    ASSERT_TRUE(stored && storage_get(*stored, STORAGE_KEY));
    EXPECT_EQ(deserialize_persisted(*storage_get(*stored, STORAGE_KEY))->settings.palette, Palette::Space);
}

// Two frames: `key` (an SDL scancode) pressed, then released.
void press(App& app, int key, double now) {
    ImGuiIO& io = ImGui::GetIO();
    feed_key(app.ui.keys, io, key, true, KeyMods{});
    app_frame(app, now);
    feed_key(app.ui.keys, io, key, false, KeyMods{});
    app_frame(app, now + 0.01);
}

TEST(ShellWiring, TheSettingsLayerClosesOnEscapeOrABackdropClick) {
    HeadlessFrame frame;
    auto app = headless_app();
    app->settings_open = true;
    app_frame(*app, 0.1);
    EXPECT_EQ(app->modals.shown, std::vector<std::uint32_t>{static_cast<std::uint32_t>(ModalLayer::Settings)});
    press(*app, SDL_SCANCODE_ESCAPE, 0.2);
    EXPECT_FALSE(app->settings_open);
    app_frame(*app, 0.3);
    EXPECT_TRUE(app->modals.shown.empty());

    // A click on the dimmed backdrop, far from the layer's frame in the middle.
    app->settings_open = true;
    app_frame(*app, 0.4);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(20, 400);
    app_frame(*app, 0.5);
    io.MouseDown[0] = true;
    app_frame(*app, 0.6);
    io.MouseDown[0] = false;
    app_frame(*app, 0.7);
    EXPECT_FALSE(app->settings_open);
}

TEST(ShellWiring, DroppedFoldersAreScannedInDropOrderAndFilesBringTheNotice) {
    TempDir dir;
    const std::filesystem::path a = dir.write_file("a/1.bin", std::string(100, 'a')).parent_path();
    const std::filesystem::path b = dir.write_file("b/2.bin", std::string(200, 'b')).parent_path();
    const std::filesystem::path file = dir.write_file("notes.txt", "n");
    HeadlessFrame frame;
    auto app = headless_app();
    app->recent_folders = {dir.path / "older"};

    // Hovering paints the hint over everything; nothing else happens.
    app->ui.drops.hovering = true;
    app_frame(*app, 0.1);
    EXPECT_GT(ImGui::GetForegroundDrawList()->VtxBuffer.Size, 0);
    EXPECT_FALSE(app->home.scan_job);
    app->ui.drops.hovering = false;
    app_frame(*app, 0.2);
    EXPECT_EQ(ImGui::GetForegroundDrawList()->VtxBuffer.Size, 0);

    // Two folders (one of them twice, in another spelling) and a file.
    app->ui.drops.dropped = {a.string(), file.string(), b.string(), (a / ".").string()};
    ASSERT_TRUE(test::frames_until(*app, [&] { return app->drop_checks.empty(); })) << "examined on workers";
    EXPECT_EQ(app->home.background_scans.size(), 2u);
    EXPECT_FALSE(app->home.scan_job);
    ASSERT_EQ(app->recent_folders.size(), 3u);
    EXPECT_EQ(app->recent_folders[0], a);
    EXPECT_EQ(app->recent_folders[1], b);
    ASSERT_TRUE(app->toast);
    EXPECT_EQ(app->toast->message, "Drop folders, not files.");
    EXPECT_TRUE(app->ui.drops.dropped.empty());
    ASSERT_TRUE(test::frames_until(*app, [&] { return app->home.background_scans.empty(); }));

    // One folder alone becomes the foreground scan under its display path; only files: the
    // notice and nothing else.
    app->toast.reset();
    app->ui.drops.dropped = {file.string(), file.string()};
    ASSERT_TRUE(test::frames_until(*app, [&] { return app->drop_checks.empty(); }));
    EXPECT_FALSE(app->home.scan_job);
    EXPECT_EQ(app->recent_folders.size(), 3u);
    ASSERT_TRUE(app->toast);
    app->ui.drops.dropped = {b.string()};
    ASSERT_TRUE(test::frames_until(*app, [&] { return app->drop_checks.empty(); }));
    ASSERT_TRUE(app->home.scan_job);
    EXPECT_EQ(app->home.scan_label, display_path(b));
    EXPECT_EQ(app->recent_folders[0], b);
}

// A stand-in gdbus that answers "prefers light" only once the test lets it (or after 20 s),
// so a caller that waits for it shows as a frame that takes seconds.
struct SlowDesktop {
    TempDir bin;
    std::filesystem::path calls = bin.path / "calls";
    std::filesystem::path gate = bin.path / "answer";
    std::string path = bin.path.string() + ":" + std::getenv("PATH");
    test::EnvGuard env{"PATH", path.c_str()};
    SlowDesktop() {
        test::write_stand_in_program(bin.path, "gdbus",
                                     "echo x >> '" + calls.string() + "'\nfor i in $(seq 400); do [ -e '" +
                                         gate.string() + "' ] && break; sleep 0.05; done\nprintf '(<<uint32 2>>,)\\n'");
    }
    int asked() const {
        std::ifstream in(calls);
        int n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }
    void answer() const { std::ofstream(gate).put('1'); }
    void hold() const { std::filesystem::remove(gate); }
};

TEST(ShellWiring, TheSystemThemeAsksTheDesktopOnAWorkerOnceAndAgainOnlyWhenTheSettingBecomesSystem) {
    SlowDesktop desktop;
    HeadlessFrame frame;
    auto app = headless_app();
    EXPECT_EQ(desktop.asked(), 0) << "a Dark setting never asks";
    app->settings.theme = Theme::System;
    const auto before = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) app_frame(*app, 0.1 * i);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10))
        << "the frames do not wait for the desktop";
    EXPECT_TRUE(app->ui.theme.dark) << "the look stays until the answer comes";
    desktop.answer();
    ASSERT_TRUE(test::frames_until(*app, [&] { return !app->ui.theme.dark; })) << "the desktop prefers light";
    EXPECT_EQ(desktop.asked(), 1);
    app->settings.theme = Theme::Dark;
    app_frame(*app, 1.0);
    EXPECT_TRUE(app->ui.theme.dark);
    desktop.hold();
    app->settings.theme = Theme::System;
    app_frame(*app, 1.1);
    EXPECT_TRUE(app->ui.theme.dark);
    desktop.answer();
    ASSERT_TRUE(test::frames_until(*app, [&] { return !app->ui.theme.dark; }));
    EXPECT_EQ(desktop.asked(), 2);
}

TEST(ShellWiring, StartingWithTheSystemThemeStoredDoesNotWaitForTheDesktop) {
    SlowDesktop desktop;
    Persisted stored;
    stored.settings.theme = Theme::System;
    std::string text;
    serialize_persisted(stored, text);
    HeadlessFrame frame;
    const auto before = std::chrono::steady_clock::now();
    auto app = create_app({{}, text, 1.0f, RepaintHandle{}, std::nullopt});
    HeadlessFrame::build_atlas();
    app_frame(*app, 0.1);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10))
        << "the start does not wait for the desktop";
    EXPECT_TRUE(app->ui.theme.dark);
    desktop.answer();
    ASSERT_TRUE(test::frames_until(*app, [&] { return !app->ui.theme.dark; }));
}

TEST(ShellWiring, EveryFrameStartsItsAccessibilityRecordAfresh) {
    HeadlessFrame frame;
    auto app = headless_app();
    record_widget_info(mark_box_widget_info("left over", 1, 2, false));
    app_frame(*app, 0.1);
    // The frame records its own widgets (the top bar's buttons); the entry from before it is gone.
    for (const WidgetInfo& info : frame_widget_info()) EXPECT_EQ(info.label.find("left over"), std::string::npos);
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

// Arguments that name no folder: the window opens, and both the notice and the terminal say
// which argument and why, instead of an empty window without a word.
TEST(ShellWiring, ArgumentsThatAreNoFolderAreNamedInTheNoticeAndOnStandardError) {
    HeadlessFrame frame;
    TempDir dir;
    const std::filesystem::path file = dir.write_file("notes.txt", std::string(3000, 'n'));
    const std::string missing = (dir.path / "does/not/exist").string();
    testing::internal::CaptureStderr();
    auto app = headless_app({missing, file.string()});
    const std::string printed = testing::internal::GetCapturedStderr();
    const std::string gone = "Couldn't scan " + display_path(missing) + ": it doesn't exist.";
    const std::string not_folder = "Couldn't scan " + display_path(file) + ": it isn't a folder.";
    ASSERT_TRUE(app->toast);
    EXPECT_EQ(app->toast->message, gone + " " + not_folder);
    EXPECT_EQ(printed, "quenfarl: " + gone + "\nquenfarl: " + not_folder + "\n");
    EXPECT_TRUE(app->home.scans.empty());
    EXPECT_FALSE(app->home.scan_job);
}

}  // namespace
}  // namespace qf
