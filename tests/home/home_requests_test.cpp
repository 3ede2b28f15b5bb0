/*
 * Exercises the steps between a home card and a scan: collecting the ticked disks and folders,
 * keeping the recent list, cancelling background jobs, and running the folder picker and the check
 * for vanished folders. The state under test is a HomeState plus a separate vector of recent
 * paths, which the calls change together. The picker and the check follow one pattern: a start
 * call leaves a job in the HomeState, and a receive call, polled as frames would do, applies the
 * result and clears the job. The tests therefore loop on the job member instead of waiting for a
 * thread.
 */
#include "home/home_requests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/repaint.h"

#include "platform/folder_picker.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

DiskInfo disk(const std::string& mount, const std::string& name, bool ticked) {
    DiskInfo d;
    d.mount_path = mount;
    d.name = name;
    d.total_bytes = 1000;
    d.free_bytes = 400;
    d.ticked = ticked;
    return d;
}

// The job has no sender behind it, so it stays running for as long as the test needs. The progress
// object must exist, because cancelling sets a flag inside it.
BackgroundScan running(const std::string& root) {
    BackgroundScan job;
    job.target.root = root;
    job.progress = std::make_shared<ScanProgress>();
    return job;
}

TEST(TickedTargets, DisksThenFoldersEachRootOnceAndNoneBusyInTheBackground) {
    HomeState home;
    home.disks = {disk("/", "Root", true), disk("/mnt/b", "Backup", true), disk("/mnt/c", "Other", false)};
    // /mnt/b is both ticked and being scanned in the background, so it must be neither counted nor
    // taken. /mnt/c is idle but has no tick.
    home.background_scans.push_back(running("/mnt/b"));
    const std::vector<std::filesystem::path> recent{"/srv/data", "/", "/home/ann", "/tmp/x"};
    // The trailing slash differs from the recent list's "/srv/data", so the match has to be made
    // on the path and not on its spelling. "/" is ticked both here and as a disk, and must give a
    // single target.
    home.ticked_folders = {"/srv/data/", "/", "/home/ann"};
    const TickedTargets counted = ticked_targets(home, recent);
    EXPECT_EQ(counted.disks, 1u);
    EXPECT_EQ(counted.folders, 2u) << "\"/\" counts as the disk";
    // Unlike the count above, taking changes the state: it clears the ticks of what it hands out,
    // so a second call would not start the same scans again.
    TickedTargets taken = take_ticked_targets(home, recent);
    ASSERT_EQ(taken.targets.size(), 3u);
    EXPECT_EQ(taken.targets[0].root, "/");
    EXPECT_TRUE(taken.targets[0].expected_bytes.has_value());
    EXPECT_EQ(taken.targets[1].root, "/srv/data");
    // A folder has no expected size, while the disk above has one. The progress screen treats the
    // two kinds differently.
    EXPECT_FALSE(taken.targets[1].expected_bytes.has_value());
    EXPECT_EQ(taken.labels[0], "Root");
    EXPECT_FALSE(home.disks[0].ticked);
    EXPECT_TRUE(home.disks[1].ticked) << "busy in the background: it keeps its tick";
    EXPECT_TRUE(home.ticked_folders.empty());
}

TEST(RecentFolders, PickedFoldersGoFirstInPickingOrderAndNothingIsDropped) {
    HomeState home;
    std::vector<std::filesystem::path> recent{"/r/1", "/r/2", "/r/3", "/r/4", "/r/5", "/r/6"};
    // "/r/3" is already in the list, so it moves up instead of appearing twice: 6 old and 3 picked
    // paths give 8 entries, not 9. The picked folders also get their ticks.
    add_picked_folders(home, recent, {"/p/a", "/r/3", "/p/b"});
    const std::vector<std::filesystem::path> expected{"/p/a", "/r/3", "/p/b", "/r/1", "/r/2", "/r/4", "/r/5", "/r/6"};
    EXPECT_EQ(recent, expected);
    EXPECT_EQ(home.ticked_folders.size(), 3u);
    // The odd spelling must still find "/r/3". Its tick goes with it, leaving 7 recent folders and
    // 2 ticks; a tick left behind would belong to no visible row.
    remove_recent_folder(home, recent, "/r//3/");
    EXPECT_EQ(recent.size(), 7u);
    EXPECT_EQ(home.ticked_folders.size(), 2u);
}

TEST(BackgroundCancel, OnlyTheFirstJobOfTheRootAndTheFirstTimeKept) {
    HomeState home;
    home.background_scans.push_back(running("/a"));
    home.background_scans.push_back(running("/a"));
    const MonoTime t0 = mono_now();
    cancel_background_scan(home, "/a/", t0);
    // The second call must neither move on to the other job of the same root nor replace the
    // recorded time, so cancelled_at keeps telling when the cancel was first asked for.
    cancel_background_scan(home, "/a", t0 + std::chrono::seconds(1));
    EXPECT_TRUE(home.background_scans[0].progress->cancel.load());
    EXPECT_EQ(home.background_scans[0].cancelled_at, t0);
    EXPECT_FALSE(home.background_scans[1].progress->cancel.load());
}

TEST(FolderPicker, KeepsAbsoluteExistingFoldersOneALineEvenWithBarsInNames) {
    test::TempDir dir;
    dir.make_dir("a|b");
    dir.make_dir("plain");
    dir.write_file("file.txt", "x");
    // Five lines go in and two come out: the relative path, the plain file and the missing folder
    // are dropped. A newline is the only separator, so the bar in "a|b" stays part of the name.
    const std::string out = (dir.path / "a|b").string() + "\n" + "relative\n" + (dir.path / "file.txt").string() +
                            "\n" + (dir.path / "missing").string() + "\n" + (dir.path / "plain").string() + "\n";
    const auto folders = parse_picked_folders(out);
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], dir.path / "a|b");
    EXPECT_EQ(folders[1], dir.path / "plain");
}

TEST(FolderPicker, RunsOnAWorkerWhileFramesGoOnAndItsFoldersArriveTicked) {
    test::TempDir dir;
    const auto chosen = dir.make_dir("chosen");
    // The one-second sleep keeps the dialog open long enough for the first receive call below to
    // meet an unfinished picker.
    test::write_stand_in_program(dir.path / "bin", "zenity", "sleep 1\nprintf '%s\\n' '" + chosen.string() + "'\n");
    const std::string path = (dir.path / "bin").string() + ":" + std::getenv("PATH");
    test::EnvGuard guard("PATH", path.c_str());
    // No session bus: zenity is the dialog.
    test::EnvGuard no_bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    // A client that has no bus address can still look for the user's bus socket in this directory,
    // so it is cleared as well.
    test::EnvGuard no_runtime("XDG_RUNTIME_DIR", nullptr);
    HomeState home;
    std::vector<std::filesystem::path> recent{"/old"};
    start_folder_picker(home, RepaintHandle{}, "Add folders", "");
    ASSERT_TRUE(home.folder_picker.has_value()) << "open: the button is disabled meanwhile";
    const auto start = std::chrono::steady_clock::now();
    // Polling an open picker returns at once and without a notice. The 200 ms limit is well under
    // the script's second, so a call that waited for the dialog would fail here.
    EXPECT_FALSE(receive_picked_folders(home, recent).notice);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200)) << "a frame never waits";
    // Up to 6000 polls with 5 ms pauses allow at least 30 seconds on a slow machine, yet the loop
    // ends as soon as the picker is cleared.
    for (int i = 0; i < 6000 && home.folder_picker; ++i) {
        (void)receive_picked_folders(home, recent);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(home.folder_picker.has_value());
    EXPECT_EQ(recent, (std::vector<std::filesystem::path>{chosen, "/old"}));
    EXPECT_TRUE(contains_path(home.ticked_folders, chosen));
}

TEST(FolderPicker, NoPickerToRunBecomesANotice) {
    test::TempDir dir;
    // PATH names a folder that does not exist, so no picker program can be found.
    test::EnvGuard guard("PATH", (dir.path / "nothing").c_str());
    test::EnvGuard no_bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    test::EnvGuard no_runtime("XDG_RUNTIME_DIR", nullptr);
    HomeState home;
    std::vector<std::filesystem::path> recent;
    start_folder_picker(home, RepaintHandle{}, "Add folders", "");
    HomeEffects effects;
    for (int i = 0; i < 6000 && home.folder_picker; ++i) {
        // Each poll overwrites the effects. The loop stops right after the call that clears the
        // picker, so the value left is the one that carries the notice.
        effects = receive_picked_folders(home, recent);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(effects.notice.has_value());
    EXPECT_TRUE(recent.empty());
}

TEST(RecentCheck, FoldersThatAreGoneLeaveTheListOffTheUiThread) {
    test::TempDir dir;
    const auto kept = dir.make_dir("kept");
    HomeState home;
    std::vector<std::filesystem::path> recent{kept, dir.path / "gone"};
    start_recent_check(home, RepaintHandle{}, recent);
    // This path is added after the check took its list, so the result knows nothing of it. It must
    // survive: the check may remove the folders it found gone, but must not put its older list in
    // place of the current one.
    recent.push_back("/added/meanwhile");
    for (int i = 0; i < 6000 && home.recent_check; ++i) {
        receive_recent_check(home, recent);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(recent, (std::vector<std::filesystem::path>{kept, "/added/meanwhile"}));
}

}  // namespace
}  // namespace qf
