// Frames of the whole application on a headless context over real scans of temporary trees.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/display_path.h"
#include "app/notice.h"
#include "app/shell_panels.h"
#include "app/app_frame.h"
#include "core/path_compare.h"
#include "app/scan_requests.h"
#include "home/home_screen.h"
#include "home/scan_jobs.h"
#include "settings/text_lookup.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using test::app_frame;
using test::frames_until;
using test::headless_app;
using test::HeadlessFrame;
using test::TempDir;

std::vector<std::filesystem::path> roots_of(const App& app) {
    std::vector<std::filesystem::path> roots;
    for (const ScanRecord& r : app.home.scans) roots.push_back(r.target.root);
    return roots;
}

TEST(AppFrames, FoldersOnTheCommandLineScanInTheBackgroundAndBecomeOpenScans) {
    TempDir dir;
    dir.write_file("a/one.bin", std::string(5000, 'x'));
    dir.write_file("b/two.bin", std::string(9000, 'y'));
    HeadlessFrame frame;
    // The second folder is named twice in other spellings; a missing path and a file are
    // named in the notice (and on the error output) and scan nothing.
    auto app = headless_app({(dir.path / "a").string(), (dir.path / "b" / ".").string(),
                             (dir.path / "a" / ".." / "b" / "").string(), (dir.path / "missing").string(),
                             (dir.path / "a" / "one.bin").string()});
    ASSERT_TRUE(app->toast);
    EXPECT_EQ(app->toast->message, "Couldn't scan " + (dir.path / "missing").string() + ": it doesn't exist. " +
                                       "Couldn't scan " + (dir.path / "a" / "one.bin").string() +
                                       ": it isn't a folder.");
    // Cleared so that the last check of this test sees only notices set while the scans run or
    // finish.
    app->toast.reset();
    ASSERT_FALSE(app->home.scan_job);
    // Three of the five arguments name usable folders, but "b/." and "a/../b/" are one folder, so
    // two scans start. With more than one folder none of them takes the foreground job.
    EXPECT_EQ(app->home.background_scans.size(), 2u);
    ASSERT_EQ(app->recent_folders.size(), 2u);
    EXPECT_EQ(app->recent_folders[0], dir.path / "a");
    EXPECT_EQ(app->recent_folders[1], dir.path / "b");

    ASSERT_TRUE(frames_until(*app, [&] { return app->home.background_scans.empty(); }));
    // Each background scan becomes an open scan when it finishes; which of the two finishes
    // first is the machine's business, so each folder is looked for in either place.
    const auto roots = roots_of(*app);
    ASSERT_EQ(roots.size(), 2u);
    // If neither folder is at index 0, `a` becomes 1 and the next check fails, so a wrong root
    // cannot slip through. With two roots, 1 - a is the other one.
    const std::size_t a = paths_equal(roots[0], dir.path / "a") ? 0 : 1;
    EXPECT_TRUE(paths_equal(roots[a], dir.path / "a"));
    EXPECT_TRUE(paths_equal(roots[1 - a], dir.path / "b"));
    for (const ScanRecord& r : app->home.scans) {
        EXPECT_TRUE(r.removed.empty()) << "no marks are made before the first move";
        EXPECT_EQ(r.generation, 0u);
    }
    EXPECT_NE(app->home.scans[0].scan_id, app->home.scans[1].scan_id);
    EXPECT_FALSE(app->toast);
}

TEST(AppFrames, ASingleFolderIsTheForegroundScanAndARescanReplacesItsRecordInPlace) {
    TempDir dir;
    dir.write_file("only/file.bin", std::string(4096, 'x'));
    HeadlessFrame frame;
    auto app = headless_app({(dir.path / "only").string()});
    ASSERT_TRUE(app->home.scan_job);
    EXPECT_EQ(app->home.scan_label, display_path(dir.path / "only"));
    ASSERT_EQ(app->home.target_rows.size(), 1u);
    ASSERT_TRUE(frames_until(*app, [&] { return !app->home.scan_job; }));
    ASSERT_EQ(app->home.scans.size(), 1u);
    EXPECT_TRUE(app->home.scan_label.empty());
    // The record is replaced where it stands, so the count stays at one and only a larger id shows
    // that the second scan delivered it.
    const std::uint64_t first_id = app->home.scans[0].scan_id;

    dir.write_file("only/more.bin", std::string(8192, 'y'));
    // The folder is spelled with a trailing "." on purpose: the rescan has to find the existing
    // record by path meaning, not by text, or a second record would appear.
    start_scan(*app, collect_scan_targets({dir.path / "only" / "."}), "again");
    ASSERT_TRUE(frames_until(*app, [&] { return !app->home.scan_job; }));
    ASSERT_EQ(app->home.scans.size(), 1u);
    EXPECT_GT(app->home.scans[0].scan_id, first_id);
    // Two files in the root node, file.bin and more.bin, prove that the tree itself is the new one
    // and not just the id.
    EXPECT_EQ(app->home.scans[0].tree->nodes[0].files, 2u);
}

TEST(AppFrames, AScanChannelThatClosesWithoutAMessageIsAFailedScan) {
    HeadlessFrame frame;
    auto app = headless_app();
    {
        // The receivers move into the application while the senders stay local to this block. The
        // block has to end before the frame runs, otherwise the channels would still be open and
        // both jobs would simply go on waiting.
        auto [sender, receiver] = make_channel<ScanOutcome>();
        app->home.scan_job = ScanJob{std::move(receiver), mono_now(), std::make_shared<ScanProgress>(), std::nullopt};
        app->home.target_rows = {{"Fixture", std::nullopt}};
        BackgroundScan job;
        auto [bg_sender, bg_receiver] = make_channel<ScanOutcome>();
        job.target.root = "/nowhere/bg";
        job.receiver = std::move(bg_receiver);
        job.progress = std::make_shared<ScanProgress>();
        app->home.background_scans.push_back(std::move(job));
        // Both senders die here, as when a worker thread ends without sending.
    }
    app_frame(*app, 0.1);
    EXPECT_FALSE(app->home.scan_job);
    EXPECT_TRUE(app->home.background_scans.empty());
    ASSERT_TRUE(app->toast);
    // The text takes its name from the foreground job's target row; the lost background scan of
    // /nowhere/bg is removed as well but does not appear in this message.
    EXPECT_EQ(app->toast->message, tr_args_current("scan.lost", {"names", "Fixture"}));
}

TEST(AppFrames, ACancelledJobThatNeverAnswersGoesTwoSecondsAfterTheCancel) {
    HeadlessFrame frame;
    auto app = headless_app();
    // The sender lives to the end of the test, so the channel stays open and silent. If it died
    // earlier, the job would end as a lost scan and the two-second limit would not be what is
    // tested.
    auto [sender, receiver] = make_channel<ScanOutcome>();
    auto progress = std::make_shared<ScanProgress>();
    MonoTime now = mono_now();
    app->home.scan_job = ScanJob{std::move(receiver), now, progress, std::nullopt};
    cancel_scan_progress(*progress, app->home.scan_job->cancelled_at, now);
    // The clock reads the local `now` by reference, so adding to `now` moves the application's
    // time without sleeping. It starts at the very moment of the cancel.
    set_mono_clock_for_tests([&] { return now; });
    now += std::chrono::milliseconds(1900);
    app_frame(*app, 0.1);
    EXPECT_TRUE(app->home.scan_job);
    // 1900 ms after the cancel the job was still kept; 1900 + 200 = 2100 ms is past the two
    // seconds, so this frame drops it, and without a notice, since the user asked for the end.
    now += std::chrono::milliseconds(200);
    app_frame(*app, 0.2);
    EXPECT_FALSE(app->home.scan_job);
    EXPECT_FALSE(app->toast);
    // The installed clock refers to a local variable, so it has to be taken out before the test
    // returns.
    set_mono_clock_for_tests({});
}

TEST(AppFrames, ErrorsOfScansBecomeTheNoticeAndResultsOfACancelledJobAreDropped) {
    HeadlessFrame frame;
    auto app = headless_app();
    auto [sender, receiver] = make_channel<ScanOutcome>();
    auto progress = std::make_shared<ScanProgress>();
    app->home.scan_job = ScanJob{std::move(receiver), mono_now(), progress, std::nullopt};
    // Only the flag is set and no cancel time is recorded, so the result below is dropped because
    // of the flag and not because a time limit ran out.
    progress->cancel = true;
    std::vector<ScanResult> results(1);
    results[0].target.root = "/x";
    results[0].tree.nodes.resize(1);
    sender.send(std::move(results));
    app_frame(*app, 0.1);
    EXPECT_FALSE(app->home.scan_job);
    EXPECT_TRUE(app->home.scans.empty());

    auto [sender2, receiver2] = make_channel<ScanOutcome>();
    // This job gets a progress object of its own, as the cancel flag of the first one is still set
    // and would mark this job as cancelled too.
    app->home.scan_job = ScanJob{std::move(receiver2), mono_now(), std::make_shared<ScanProgress>(), std::nullopt};
    sender2.send(std::unexpected(std::string("Couldn't open /x. Is the disk connected?")));
    app_frame(*app, 0.2);
    ASSERT_TRUE(app->toast);
    EXPECT_EQ(app->toast->message, "Couldn't open /x. Is the disk connected?");
}

TEST(AppFrames, ANewDiskListKeepsTheTicksOfDisksWhoseMountPathIsUnchanged) {
    HeadlessFrame frame;
    auto app = headless_app();
    DiskInfo root;
    root.mount_path = "/media/kept";
    root.ticked = true;
    DiskInfo gone;
    gone.mount_path = "/media/gone";
    gone.ticked = true;
    app->home.disks = {root, gone};

    auto [sender, receiver] = make_channel<std::vector<DiskInfo>>();
    app->home.disk_list_job = DiskListJob{std::move(receiver), 0.0};
    app_frame(*app, 0.1);
    EXPECT_TRUE(app->home.disk_list_job) << "nothing sent yet";

    DiskInfo fresh_root;
    // Another spelling of /media/kept: the tick has to carry over by comparing paths, as a plain
    // text comparison would lose it.
    fresh_root.mount_path = "/media//kept/";
    fresh_root.name = "System";
    DiskInfo fresh_new;
    fresh_new.mount_path = "/media/new";
    fresh_new.ticked = true;  // the worker's ticks never count
    sender.send({fresh_root, fresh_new});
    app_frame(*app, 0.2);
    EXPECT_FALSE(app->home.disk_list_job);
    // The new list replaces the old one: /media/gone disappears together with its tick, and only
    // ticks are carried over, so the kept disk takes its name from the fresh entry.
    ASSERT_EQ(app->home.disks.size(), 2u);
    EXPECT_TRUE(app->home.disks[0].ticked);
    EXPECT_EQ(app->home.disks[0].name, "System");
    EXPECT_FALSE(app->home.disks[1].ticked);

    // A listing that ends without a list only ends.
    {
        auto [dead_sender, dead_receiver] = make_channel<std::vector<DiskInfo>>();
        app->home.disk_list_job = DiskListJob{std::move(dead_receiver), 0.3};
    }
    app_frame(*app, 0.4);
    EXPECT_FALSE(app->home.disk_list_job);
    // The two disks of the last good listing stay; a closed channel must not be taken for an empty
    // list.
    EXPECT_EQ(app->home.disks.size(), 2u);
}

TEST(AppFrames, TheNoticeFadesOutAndAsksForRepaintsOnlyAsNeeded) {
    struct Case {
        double elapsed;
        bool shown;
        float opacity;
        double repaint_in;
    };
    // The notice stands fully opaque until 4.65 s and fades over the next 0.35 s. At 1.0 s the
    // wait is 4.65 - 1.0 = 3.65; at 4.62 s only 0.03 is left, but the wait is never set below 0.05
    // before the fade. At 4.7 s the opacity is (5.0 - 4.7) / 0.35 = 0.857 and the next frame is
    // wanted at once. At 5.0 s exactly it is gone.
    const Case cases[] = {{1.0, true, 1.0f, 3.65}, {4.62, true, 1.0f, 0.05}, {4.7, true, 0.857f, 0.0},
                          {5.0, false, 0, 0},      {7.0, false, 0, 0}};
    for (const Case& c : cases) {
        const auto fade = notice_fade(c.elapsed);
        ASSERT_EQ(fade.has_value(), c.shown) << c.elapsed;
        // The zeros in the rows of a vanished notice are fillers and are not compared.
        if (!fade) continue;
        EXPECT_NEAR(fade->opacity, c.opacity, 0.001) << c.elapsed;
        EXPECT_NEAR(fade->repaint_in, c.repaint_in, 1e-9) << c.elapsed;
    }

    HeadlessFrame frame;
    auto app = headless_app();
    MonoTime now = mono_now();
    set_mono_clock_for_tests([&] { return now; });
    show_toast(*app, "Done.");
    // Notices mostly come from results taken after the notice box was drawn in that frame:
    // setting one asks for the next frame at once.
    ASSERT_TRUE(app->ui.repaint_in);
    EXPECT_EQ(*app->ui.repaint_in, 0.0);
    // The home screen wakes at least every 4 s (its disk listing stays fresh), before the fade.
    FrameOutcome outcome = app_frame(*app, 0.1);
    ASSERT_TRUE(outcome.repaint_in);
    // The frame's wait is the shortest one asked for: the fresh notice would need a frame only
    // after 4.65 s, so the listing's 4 s win.
    EXPECT_EQ(*outcome.repaint_in, DISK_RELIST_INTERVAL_SECS);
    now += std::chrono::milliseconds(4700);
    outcome = app_frame(*app, 0.2);
    ASSERT_TRUE(app->toast);
    EXPECT_EQ(outcome.repaint_in, 0.0);
    // 4700 + 300 ms is exactly 5 s, the first moment at which the notice counts as over and the
    // frame removes it.
    now += std::chrono::milliseconds(300);
    outcome = app_frame(*app, 0.3);
    EXPECT_FALSE(app->toast);
    ASSERT_TRUE(outcome.repaint_in);
    EXPECT_EQ(*outcome.repaint_in, DISK_RELIST_INTERVAL_SECS) << "once the notice is gone, only the disk listing's period";
    set_mono_clock_for_tests({});
}

// Vertices the central area draws for a notice with `message`.
int central_vertices(App& app, const std::string& message) {
    show_toast(app, message);
    app_frame(app, 0.1);
    const ImDrawList* list = HeadlessFrame::window_draw_list("##central");
    // -1 tells a central window that was not drawn from one that drew nothing.
    return list ? list->VtxBuffer.Size : -1;
}

TEST(AppFrames, NamesInTheNoticeShowAsTypedAndControlCharactersAsReplacementSigns) {
    HeadlessFrame frame;
    auto app = headless_app();
    // An empty notice measures everything else in the central area, so subtracting it leaves the
    // vertices of the text alone.
    const int base = central_vertices(*app, "");
    // Every character draws one quad of four vertices; blanks draw nothing. As a format
    // string "%s" would read garbage, as a label "##" would hide the rest.
    const std::string name = "100%s ##x\x01y";
    // The name has eleven characters: ten visible ones, counting the sign that stands for \x01,
    // and one blank. Ten quads make 40 vertices.
    EXPECT_EQ(central_vertices(*app, name) - base, 4 * 10);
}

TEST(AppFrames, CtrlQClosesAndCtrlCommaTogglesTheSettingsEvenWhenPressedAndReleasedInOneFrame) {
    HeadlessFrame frame;
    auto app = headless_app();
    ImGuiIO& io = ImGui::GetIO();
    const KeyMods ctrl{true, false, false, false};
    feed_key(app->ui.keys, io, SDL_SCANCODE_COMMA, true, ctrl);
    // Ctrl is already up when the comma is released, so the shortcut has to go by the modifiers
    // held at the press. Both events arrive before the frame, which must still see the key as
    // down.
    feed_key(app->ui.keys, io, SDL_SCANCODE_COMMA, false, KeyMods{});
    app_frame(*app, 0.1);
    EXPECT_TRUE(app->settings_open);
    EXPECT_FALSE(io.KeysDown[SDL_SCANCODE_COMMA]) << "released for the next frame";
    app_frame(*app, 0.2);
    // Settings that toggled again in this frame would be closed now, so the check catches a press
    // that is counted twice.
    EXPECT_TRUE(app->settings_open) << "one press toggles once";

    feed_key(app->ui.keys, io, SDL_SCANCODE_Q, true, KeyMods{});
    EXPECT_FALSE(app_frame(*app, 0.3).close) << "Q without Ctrl";
    // Q has to come up first, so that the next event with Ctrl is a new press and not a key still
    // held down.
    feed_key(app->ui.keys, io, SDL_SCANCODE_Q, false, KeyMods{});
    feed_key(app->ui.keys, io, SDL_SCANCODE_Q, true, ctrl);
    EXPECT_TRUE(app_frame(*app, 0.4).close);
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

TEST(AppFrames, TheInterfaceZoomFollowsTheSettingAndTheScreen) {
    struct Case {
        UiScale scale;
        float ppp, zoom;
    };
    // Only Auto depends on the screen: it enlarges to 1.15 at 1 pixel per point and stays at 1.0
    // from a denser 1.25. The fixed sizes give their own factor whatever the density, as Normal
    // does at 2.0.
    const Case cases[] = {{UiScale::Auto, 1.0f, 1.15f},  {UiScale::Auto, 1.25f, 1.0f}, {UiScale::Small, 1.0f, 0.9f},
                          {UiScale::Normal, 2.0f, 1.0f}, {UiScale::Large, 1.5f, 1.15f}, {UiScale::Larger, 1.5f, 1.3f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(zoom_factor(c.scale, c.ppp), c.zoom);

    test::HeadlessFrame frame;
    auto app = test::headless_app();
    // The headless window reports a scale of 1.0, and the automatic zoom for it is 1.15, which
    // makes 1.0 x 1.15.
    EXPECT_FLOAT_EQ(app->ui.pixels_per_point, 1.15f);
    EXPECT_FALSE(app_prepare_frame(*app)) << "nothing changed, nothing rebuilt";
    app->settings.ui_scale = UiScale::Larger;
    // The new scale shows once its fonts, baked on a worker, are ready.
    bool rebuilt = false;
    // At most 500 tries with 10 ms between them, about five seconds, so a bake that never finishes
    // fails the test instead of hanging it. The loop stops at the first true, the call that put
    // the new fonts in place.
    for (int i = 0; i < 500 && !rebuilt; ++i) {
        rebuilt = app_prepare_frame(*app);
        if (!rebuilt) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(rebuilt);
    EXPECT_FLOAT_EQ(app->ui.pixels_per_point, 1.3f);
    EXPECT_FLOAT_EQ(app->ui.fonts.body->FontSize, 18.0f);  // round(13.5 x 1.3)
    app->settings.theme = Theme::Light;
    // True would tell the caller to build the font atlas again, which app_frame does on that
    // answer; new colours alone must not cost that.
    EXPECT_FALSE(app_prepare_frame(*app)) << "a theme change restyles without new fonts";
    EXPECT_FALSE(app->ui.theme.dark);
    EXPECT_EQ(app->applied_theme, Theme::Light);
}

}  // namespace
}  // namespace qf
