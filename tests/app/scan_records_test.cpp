// Finished scans merged into the open scans, on trees scanned from temporary folders.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.h"
#include "core/scan_workers.h"
#include "core/tree_query.h"
#include "home/recent_folders.h"
#include "home/scan_jobs.h"
#include "app/scan_requests.h"
#include "core/name_scripts.h"
#include "settings/text_lookup.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using test::EnvGuard;
using test::TempDir;

// Scans `root` on this thread, as the "scanner" thread would.
ScanTree scan_now(const std::filesystem::path& root) {
    // Sender and scanner share this thread: the body has returned before the receiver is read, so
    // the outcome is already in the channel and no waiting is needed.
    auto [sender, receiver] = make_channel<ScanOutcome>();
    ScanTarget target;
    target.root = root;
    scanner_thread_body({target}, std::make_shared<ScanProgress>(), std::move(sender), RepaintHandle{},
                        [](const std::string& names) { return names; });
    auto message = receiver.try_recv();
    // Three things in turn: a message arrived, its outcome holds results rather than nothing, and
    // there is one result for the one target.
    EXPECT_TRUE(message && *message && (*message)->size() == 1);
    return std::move((**message)[0].tree);
}

// Without `volume` the target's identity is unknown, which merging treats differently from an
// identity that differs.
ScanTarget target_at(const std::filesystem::path& root, std::optional<std::string> volume = std::nullopt) {
    ScanTarget t;
    t.root = root;
    t.volume_id = std::move(volume);
    return t;
}

TEST(MergeScanResult, TheSameRootReplacesItsRecordInPlaceWithANewId) {
    TempDir dir;
    dir.write_file("a/x.bin", "1234");
    dir.write_file("b/y.bin", "5678");
    App app;
    const MergedScan a = merge_scan_result(app, target_at(dir.path / "a"), scan_now(dir.path / "a"));
    const MergedScan b = merge_scan_result(app, target_at(dir.path / "b"), scan_now(dir.path / "b"));
    EXPECT_EQ(a.index, 0u);
    EXPECT_EQ(b.index, 1u);
    EXPECT_FALSE(a.replaced || b.replaced);
    // Copied now, because the third merge overwrites record 0 and the old id could not be read
    // afterwards.
    const std::uint64_t old_id = app.home.scans[0].scan_id;

    // A second file in "a" tells the trees apart: the count of 2 checked below can only come from
    // the new scan.
    dir.write_file("a/z.bin", "9");
    // Another spelling of the same root.
    const MergedScan again = merge_scan_result(app, target_at(dir.path / "." / "a" / ""), scan_now(dir.path / "a"));
    EXPECT_EQ(again.index, 0u);
    EXPECT_TRUE(again.replaced);
    ASSERT_EQ(app.home.scans.size(), 2u);
    // Ids follow the order of merging, not the position in the list: record 0 was merged last, so
    // its id is above that of record 1.
    EXPECT_GT(app.home.scans[0].scan_id, app.home.scans[1].scan_id);
    EXPECT_NE(app.home.scans[0].scan_id, old_id);
    EXPECT_EQ(app.home.scans[0].tree->nodes[0].files, 2u);
    // Marks address nodes of one particular tree, so a record that gets a new tree has to start
    // without marks or queued items.
    EXPECT_TRUE(app.home.scans[0].removed.empty());
    EXPECT_TRUE(app.home.scans[0].cleanup_queue.empty());
}

// The list grows from vol-1 to vol-1, vol-2, since two known and different identities are two
// records even at one path. The third target has no identity, so it matches both, and the first
// match, index 0, is replaced while the size stays 2.
TEST(MergeScanResult, VolumeIdentitiesSeparateRecordsOnlyWhenBothAreKnown) {
    TempDir dir;
    App app;
    merge_scan_result(app, target_at(dir.path, "vol-1"), scan_now(dir.path));
    EXPECT_FALSE(merge_scan_result(app, target_at(dir.path, "vol-2"), scan_now(dir.path)).replaced);
    ASSERT_EQ(app.home.scans.size(), 2u);
    const MergedScan any = merge_scan_result(app, target_at(dir.path), scan_now(dir.path));
    EXPECT_TRUE(any.replaced);
    EXPECT_EQ(any.index, 0u) << "a target without identity replaces the first record of its path";
    EXPECT_EQ(app.home.scans.size(), 2u);
}

TEST(MergeScanResult, NamesInOtherScriptsSetTheirBitsAndTheirGlyphsAreNoted) {
    struct Case {
        const char* name;
        std::uint8_t bits;
    };
    // Each script has its own power of two, so the bits of many names can be combined with OR. A
    // name outside these five scripts gives 0, even when it is not ASCII.
    const Case cases[] = {{"plain.txt", 0},        {"\xED\x95\x9C\xEA\xB8\x80", 1},  // Hangul
                          {"\xD8\xB9\xD8\xB1", 2}, {"\xD7\xA9\xD7\x9C", 4},         // Arabic, Hebrew
                          {"\xE0\xB9\x84\xE0\xB8\x97", 8}, {"\xE0\xA4\xB9", 16},    // Thai, Devanagari
                          {"caf\xC3\xA9", 0},      {"\xE6\x97\xA5\xE6\x9C\xAC", 0}};  // Latin-1, CJK
    for (const Case& c : cases) EXPECT_EQ(script_bits_of_name(c.name), c.bits) << c.name;

    TempDir dir;
    dir.write_file("\xED\x95\x9C.txt", "k");
    dir.write_file("\xE0\xB9\x84.txt", "t");
    dir.write_file("\xE6\x97\xA5.txt", "j");
    dir.write_file("\U0001F4C1 emoji.txt", "e");  // an emoji gets a glyph; rare CJK beyond 16 bits does not
    dir.write_file("\U00020000.txt", "x");
    App app;
    merge_scan_result(app, target_at(dir.path), scan_now(dir.path));
    // 1 comes from the Hangul name and 8 from the Thai one; the CJK, emoji and U+20000 names add
    // no bit. Merging raises only `seen` and leaves `applied` at 0.
    EXPECT_EQ(app.script_bits.seen, 1 | 8);
    EXPECT_EQ(app.script_bits.applied, 0);
    EXPECT_TRUE(app.ui.name_glyphs.contains(U'\u65E5'));
    // A Hangul syllable is noted as a glyph as well as raising its script bit; the two records do
    // not exclude each other.
    EXPECT_TRUE(app.ui.name_glyphs.contains(U'\uD55C'));
    EXPECT_TRUE(app.ui.name_glyphs.contains(U'\U0001F4C1'));
    EXPECT_FALSE(app.ui.name_glyphs.contains(U'\U00020000'));

    // The scanning thread collected them: merging reads what the result carries and never
    // walks a tree's names on this thread.
    App other;
    // The tree still holds all five file names, so a walk over its nodes during the merge would
    // give 9 again instead of 0.
    ScanTree uncollected = scan_now(dir.path);
    uncollected.names = {};
    merge_scan_result(other, target_at(dir.path), std::move(uncollected));
    EXPECT_EQ(other.script_bits.seen, 0);
    EXPECT_TRUE(other.ui.name_glyphs.empty());
}

TEST(DisconnectedNames, ListedDisksByNameFoldersByDisplayPath) {
    TempDir home_dir;
    // Must be set before the names are asked for: the "~" in the expected "~/Photos" stands for
    // this folder.
    EnvGuard home("HOME", home_dir.path.c_str());
    App app;
    DiskInfo disk;
    disk.mount_path = "/media/usb";
    disk.name = "Backup";
    app.home.disks = {disk};
    std::vector<ScanResult> results(3);
    // The trailing slash is deliberate: the root must still be recognised as the disk mounted at
    // "/media/usb" and get its name, "Backup".
    results[0].target.root = "/media/usb/";
    results[0].tree.disconnected = true;
    results[1].target.root = home_dir.path / "Photos";
    results[1].tree.disconnected = true;
    // Not marked as disconnected, so it must be missing from the names.
    results[2].target.root = "/srv/ok";
    const std::vector<std::string> names = disconnected_root_names(app.home.disks, results);
    EXPECT_EQ(names, (std::vector<std::string>{"Backup", "~/Photos"}));
    EXPECT_FALSE(disconnected_notice({}));
    EXPECT_EQ(disconnected_notice(names), tr_args_current("disconnected.notice", {"names", "Backup, ~/Photos"}));

    // The record of a disconnected root carries the name for its banner.
    TempDir dir;
    ScanTree tree = scan_now(dir.path);
    tree.disconnected = true;
    merge_scan_result(app, target_at(dir.path), std::move(tree));
    EXPECT_TRUE(app.home.scans[0].disconnected_name);
}

TEST(RefreshPathInScan, ClearsTheMarkOfAnItemThatCameBackAndRaisesTheGeneration) {
    TempDir dir;
    dir.write_file("keep/back.txt", "returned");
    dir.write_file("other.txt", "x");
    App app;
    merge_scan_result(app, target_at(dir.path), scan_now(dir.path));
    ScanRecord& record = app.home.scans[0];
    const auto node = find_node_by_path(record.tree->nodes, "keep/back.txt");
    ASSERT_TRUE(node);
    // The file is still on disk, so marking it by hand gives the state of an item that was removed
    // and has since returned.
    mark_removed(record, *node);

    refresh_path_in_scan(app.home, record.scan_id + 1, dir.path / "keep" / "back.txt");  // unknown scan
    // The path ends like the marked item's, so comparing only the tail would wrongly clear the
    // mark.
    refresh_path_in_scan(app.home, record.scan_id, "/elsewhere/keep/back.txt");          // outside the root
    EXPECT_EQ(removed_mark(record, *node), 1);
    EXPECT_EQ(record.generation, 0u);

    refresh_path_in_scan(app.home, record.scan_id, dir.path / "keep" / "back.txt");
    EXPECT_EQ(removed_mark(record, *node), 0);
    EXPECT_EQ(record.generation, 1u) << "caches keyed on the generation must see the change";
    refresh_path_in_scan(app.home, record.scan_id, dir.path / "keep" / "back.txt");
    EXPECT_EQ(record.generation, 1u) << "nothing changed, nothing raised";
}

TEST(RecentFolders, OneEntryPerFolderMostRecentFirstAtMostSix) {
    App app;
    // The seventh folder pushes out the oldest, "/r/1", which leaves 7, 6, 5, 4, 3, 2.
    for (const char* p : {"/r/1", "/r/2", "/r/3", "/r/4", "/r/5", "/r/6", "/r/7"}) remember_recent_folder(app.recent_folders, p);
    ASSERT_EQ(app.recent_folders.size(), 6u);
    EXPECT_EQ(app.recent_folders.front(), "/r/7");
    EXPECT_EQ(app.recent_folders.back(), "/r/2");
    // The same folder as "/r/4" in another spelling: the old entry goes, the new spelling moves to
    // the front, and the order becomes 4, 7, 6, 5, 3, 2 with nothing pushed out.
    remember_recent_folder(app.recent_folders, "/r//4/");
    ASSERT_EQ(app.recent_folders.size(), 6u);
    EXPECT_EQ(app.recent_folders.front(), "/r//4/");
    EXPECT_EQ(std::count_if(app.recent_folders.begin(), app.recent_folders.end(),
                            [](const auto& p) { return p.string().find('4') != std::string::npos; }),
              1);
}

TEST(ScanTargets, RootsAreAbsoluteAndFreeOfDotPartsSoTwoSpellingsStartOneJob) {
    TempDir dir;
    dir.make_dir("a/b");
    const std::filesystem::path want = dir.path / "a" / "b";
    // The relative spellings resolve against the working directory, which belongs to the whole
    // process. It is put back before the first ASSERT, whose early return would otherwise leave
    // later tests in this folder.
    const auto old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    const std::vector<ScanTarget> targets = collect_scan_targets(
        {"a/b", "./a/./b/", "a/b/../b", dir.path / "a" / "b" / ".", dir.path / "a//b//"});
    std::filesystem::current_path(old_cwd);
    ASSERT_EQ(targets.size(), 5u);
    for (const ScanTarget& t : targets) {
        // Paths compare part by part, and a trailing slash counts as an extra empty part, so this
        // also shows that the slash was dropped.
        EXPECT_EQ(t.root, want) << t.root;
        EXPECT_FALSE(t.expected_bytes || t.volume_id || t.display_name);
    }

    App app;
    // Five targets go to the background even though they all name one root; the repeats are then
    // folded into a single job.
    start_scan(app, targets, "label");
    EXPECT_FALSE(app.home.scan_job);
    EXPECT_EQ(app.home.background_scans.size(), 1u) << "one background job per root";
    EXPECT_TRUE(app.home.scan_label.empty()) << "background requests keep no label";
    for (BackgroundScan& job : app.home.background_scans) job.progress->cancel = true;
}

TEST(ScanTargets, EmptyRequestsOnlyAskToTickADiskAndDiskTargetsCarryTheirFigures) {
    App app;
    start_scan(app, {}, "nothing");
    ASSERT_TRUE(app.toast);
    EXPECT_EQ(app.toast->message, tr_current("scan.tick_one"));
    EXPECT_FALSE(app.home.scan_job);

    DiskInfo disk;
    disk.mount_path = "/mnt/d";
    disk.name = "Data";
    disk.volume_id = "uuid-1";
    disk.total_bytes = 100;
    disk.free_bytes = 30;
    ScanTarget t = scan_target_for_disk(disk);
    // The expected size is the used space: 100 - 30 = 70.
    EXPECT_EQ(t.expected_bytes, 70u);
    EXPECT_EQ(t.volume_id, "uuid-1");
    EXPECT_EQ(t.display_name, "Data");
    // More free than total space would wrap round in an unsigned subtraction; the result stops at
    // 0 instead.
    disk.free_bytes = 200;
    EXPECT_EQ(scan_target_for_disk(disk).expected_bytes, 0u);
}

TEST(ScanJobs, AForegroundStartCancelsTheRunningForegroundJob) {
    TempDir dir;
    App app;
    start_scan(app, collect_scan_targets({dir.path}), "first");
    ASSERT_TRUE(app.home.scan_job);
    // A shared pointer of its own keeps the first job's progress readable after the second start
    // has replaced that job.
    const auto first_progress = app.home.scan_job->progress;
    start_scan(app, collect_scan_targets({dir.path}), "second");
    EXPECT_TRUE(first_progress->cancel.load());
    ASSERT_TRUE(app.home.scan_job);
    // Each job needs its own progress, or the cancel flag raised for the first would stop the
    // second too.
    EXPECT_NE(app.home.scan_job->progress, first_progress);
    EXPECT_EQ(app.home.scan_label, "second");
}

// Scanners started before the window are taken over by the start for their roots: a
// single root becomes the foreground job, several become background jobs; one that no
// target asks for is cancelled.
TEST(ScanJobs, StartsTakeOverTheScannersStartedBeforeTheWindow) {
    TempDir dir;
    dir.make_dir("a");
    dir.make_dir("b");
    const RepaintHandle repaint;
    struct Case {
        std::vector<std::filesystem::path> early, started;
        std::size_t background;
    };
    // In the last case the scanner for "a" is cancelled and "b", now the only root, runs in the
    // foreground, hence 0 background jobs.
    const Case cases[] = {
        {{dir.path / "a"}, {dir.path / "a"}, 0},
        {{dir.path / "a", dir.path / "b"}, {dir.path / "a", dir.path / "b"}, 2},
        {{dir.path / "a", dir.path / "b"}, {dir.path / "b"}, 0},
    };
    for (const Case& c : cases) {
        // A new App for each case, so that jobs of the case before are not counted.
        App app;
        std::vector<EarlyScan> early = start_early_scans(collect_scan_targets(c.early), repaint);
        std::vector<std::shared_ptr<ScanProgress>> progresses;
        // Collected before the start, because `early` is moved from there.
        for (const EarlyScan& scan : early) progresses.push_back(scan.progress);
        start_scan(app, collect_scan_targets(c.started), "label", std::move(early));
        std::vector<std::shared_ptr<ScanProgress>> taken;
        if (app.home.scan_job) taken.push_back(app.home.scan_job->progress);
        for (const BackgroundScan& job : app.home.background_scans) taken.push_back(job.progress);
        EXPECT_EQ(app.home.background_scans.size(), c.background);
        // One job for each root asked for, foreground and background together.
        ASSERT_EQ(taken.size(), c.started.size());
        for (const auto& progress : progresses) {
            const bool was_taken = std::find(taken.begin(), taken.end(), progress) != taken.end();
            EXPECT_NE(was_taken, progress->cancel.load());  // taken, or else cancelled
        }
        // The other direction: each job runs on a progress from an early scanner, so no second
        // scanner was started for its root.
        for (const auto& progress : taken)
            EXPECT_NE(std::find(progresses.begin(), progresses.end(), progress), progresses.end());
    }
}

}  // namespace
}  // namespace qf
