// Whole searches over small real folders: hard links, contents that differ only where the
// partial hash does not look, special files, files changed during the search, cancels at
// every checkpoint, a root that goes away, and the run-long hash cache.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "core/tree_query.h"
#include "dupe_fixtures.h"
#include "dupes/content_hashes.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

namespace fs = std::filesystem;
using test::contents;
using test::group_paths;
using test::write_bytes;

// Writes real files to a temporary folder, scans them into a tree, then searches that tree and
// checks the groups and counters of the outcome. The order matters: the tree is a snapshot, so
// what a test does to the disk after the scan, or from a checkpoint callback in mid-search, is
// what the search has to notice. Each run has its own progress and outcome, while the hash cache
// is separate and can be handed from one run to the next. The last test drives the root probe
// alone, on a clock it moves by hand.
void set_mtime(const fs::path& path, std::int64_t secs) {
    const timespec times[2] = {{secs, 0}, {secs, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Keeps the outcome's own order, so comparing the result also checks how the groups are sorted.
// Within a string a space parts two copies and a plus joins the names of one file.
std::vector<std::string> all_groups(const DupeOutcome& outcome, const fs::path& base) {
    std::vector<std::string> out;
    for (const auto& g : outcome.groups) out.push_back(group_paths(g, base));
    return out;
}

TEST(DuplicateSearch, OneFileReachedByTwoPathsIsNeverItsOwnDuplicate) {
    // The tree holds b/x.bin as a file of its own, but on disk b now leads to a: both names
    // reach one file whose link count is 1 (as through a bind mount inside the folder).
    test::TempDir tmp;
    const fs::path root = tmp.path / "root";
    write_bytes(root / "a" / "x.bin", contents(50'000, 3));
    write_bytes(root / "b" / "x.bin", contents(50'000, 3));
    // Scanned while b is still a real folder, so the tree has two separate files; the swap below
    // must come after this.
    const ScanTree tree = test::scan_folder(root);
    fs::remove_all(root / "b");
    // The target is relative to the link's own folder, so it leads to root/a.
    fs::create_directory_symlink("a", root / "b");

    DupeHashCache cache;
    test::SearchRun run;
    test::run_search(run, tree, cache);
    ASSERT_TRUE(run.outcome);
    EXPECT_TRUE(run.outcome->groups.empty());
    // The second path was folded into the first although the link count is 1, so that count can't
    // be used to rule out a second name.
    EXPECT_EQ(run.outcome->hard_links, 1u);
}

TEST(DuplicateSearch, FoldsHardLinksIntoOneCopy) {
    test::TempDir tmp;
    const fs::path root = tmp.path / "root";
    write_bytes(root / "a" / "orig.bin", contents(100'000, 1));
    fs::create_hard_link(root / "a" / "orig.bin", root / "a" / "z_link.bin");
    fs::create_directories(root / "b");
    fs::create_hard_link(root / "a" / "orig.bin", root / "b" / "link.bin");
    write_bytes(root / "c" / "copy.bin", contents(100'000, 1));
    // Two names of one file and no copy: never a group.
    write_bytes(root / "d" / "alone.bin", contents(5'000, 2));
    // The 5,000-byte file shares its size with no other file, so once its two names are folded
    // nothing is left to compare.
    fs::create_hard_link(root / "d" / "alone.bin", root / "d" / "alone2.bin");
    const ScanTree tree = test::scan_folder(root);

    DupeHashCache cache;
    test::SearchRun run;
    test::run_search(run, tree, cache);
    ASSERT_TRUE(run.outcome);
    EXPECT_EQ(all_groups(*run.outcome, root),
              std::vector<std::string>{"a/orig.bin+a/z_link.bin+b/link.bin c/copy.bin"});
    // Counts the names beyond the first of each file: a/z_link.bin, b/link.bin and d/alone2.bin.
    EXPECT_EQ(run.outcome->hard_links, 3u);
    const DuplicateGroup& g = run.outcome->groups[0];
    EXPECT_GT(g.copies[0].reclaim_bytes, 0u);  // every name of the file lies in the searched folder
    // Only the first name of the linked file is read: two files of 100,000 bytes in full
    // plus their two partial blocks each.
    EXPECT_EQ(run.outcome->bytes_read, 2u * 100'000 + 2u * 32'768);
}

// The tree covers root, but the search starts at sub. The linked file has three names and only two
// lie in sub, so deleting both would still leave its data on disk.
TEST(DuplicateSearch, AHardLinkOutsideTheSearchedFolderFreesNothing) {
    test::TempDir tmp;
    const fs::path root = tmp.path / "root";
    write_bytes(root / "sub" / "x.bin", contents(3'000, 1));
    fs::create_hard_link(root / "sub" / "x.bin", root / "sub" / "y.bin");
    fs::create_hard_link(root / "sub" / "x.bin", root / "outside.bin");
    write_bytes(root / "sub" / "w.bin", contents(3'000, 1));
    const ScanTree tree = test::scan_folder(root);
    const auto sub = find_node_by_path(tree.nodes, "sub");
    ASSERT_TRUE(sub);

    DupeHashCache cache;
    test::SearchRun run;
    test::run_search(run, tree, cache, {}, *sub);
    ASSERT_TRUE(run.outcome);
    ASSERT_EQ(run.outcome->groups.size(), 1u);
    const DuplicateGroup& g = run.outcome->groups[0];
    // Being unable to free space does not remove a file from its group: the linked file is still
    // listed as a copy, with 0 bytes to reclaim.
    EXPECT_EQ(group_paths(g, root), "sub/w.bin sub/x.bin+sub/y.bin");
    EXPECT_GT(g.copies[0].reclaim_bytes, 0u);
    EXPECT_EQ(g.copies[1].reclaim_bytes, 0u);
}

TEST(DuplicateSearch, FilesThatDifferOnlyOutsideTheSampledBlocksAreToldApart) {
    test::TempDir tmp;
    const fs::path root = tmp.path / "root";
    const std::string data = contents(200'000, 3);
    std::string middle_changed = data;
    // At 200,000 bytes the sampled blocks are 0 to 16,383 and 183,616 to 199,999, so a flipped bit
    // at 100,000 is seen only by the full hash.
    middle_changed[100'000] ^= 1;
    write_bytes(root / "p.bin", data);
    write_bytes(root / "q.bin", middle_changed);
    write_bytes(root / "r.bin", data);
    // Small files skip the partial hash and are still compared in full.
    write_bytes(root / "s1.txt", contents(65'536, 4));
    write_bytes(root / "s2.txt", contents(65'536, 4));
    // Equal in size to s1 and s2 but not in content. At exactly 65,536 bytes there is no sampling,
    // so the full read has to tell it apart.
    write_bytes(root / "s3.txt", contents(65'536, 5));
    const ScanTree tree = test::scan_folder(root);

    DupeHashCache cache;
    test::SearchRun run;
    test::run_search(run, tree, cache);
    ASSERT_TRUE(run.outcome);
    EXPECT_EQ(all_groups(*run.outcome, root), (std::vector<std::string>{"p.bin r.bin", "s1.txt s2.txt"}));
    // All six files share their size with another one: three of 200,000 bytes and three of 65,536.
    EXPECT_EQ(run.outcome->compared, 6u);
    // The partial hashes of p and q agree, so all three are read in full.
    EXPECT_EQ(run.outcome->bytes_read, 3u * 32'768 + 3u * 200'000 + 3u * 65'536);
}

TEST(DuplicateSearch, AFifoNeverHangsTheSearch) {
    test::TempDir tmp;
    const fs::path root = tmp.path / "root";
    write_bytes(root / "one.bin", contents(4'000, 1));
    write_bytes(root / "two.bin", contents(4'000, 1));
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
    // The scan sees the pipe too; the search must then get through the folder without blocking on
    // it.
    const ScanTree tree = test::scan_folder(root);
    DupeHashCache cache;
    test::SearchRun run;
    test::run_search(run, tree, cache);
    ASSERT_TRUE(run.outcome);
    EXPECT_EQ(all_groups(*run.outcome, root), std::vector<std::string>{"one.bin two.bin"});

    // A FIFO put where a candidate was is a changed file, found without waiting for a writer.
    DupeCandidate c;
    // The candidate claims to be a file of 4,000 bytes, which the pipe is not. Opening a FIFO for
    // reading normally blocks until something opens it for writing, so a plain open here would
    // hang the test.
    c.path = root / "pipe";
    c.size = 4'000;
    EXPECT_EQ(open_if_unchanged(c).error(), HashFailure::Changed);
}

// Only the modified time of b.bin is altered, not its bytes. That is enough to drop it, since its
// contents can no longer be tied to the state noted earlier in the search.
TEST(DuplicateSearch, AFileChangedDuringTheSearchCountsAsChanged) {
    test::TempDir tmp;
    const fs::path root = tmp.path / "root";
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) write_bytes(root / name, contents(90'000, 7));
    const ScanTree tree = test::scan_folder(root);
    DupeHashCache cache;
    test::SearchRun run;
    DupeSearchRequest request;
    request.on_checkpoint = [&](DupeCheckpoint at) {
        // By this checkpoint the files' details have been taken but their contents not yet hashed,
        // so the new time differs from the noted one. The other two files still make a group.
        if (at == DupeCheckpoint::AfterFolding) set_mtime(root / "b.bin", 1'000'000);
    };
    test::run_search(run, tree, cache, request);
    ASSERT_TRUE(run.outcome);
    EXPECT_EQ(run.outcome->changed, 1u);
    EXPECT_FALSE(run.outcome->disconnected);
    EXPECT_EQ(all_groups(*run.outcome, root), std::vector<std::string>{"a.bin c.bin"});
}

// If a checkpoint were never reached, the flag would stay unset and an outcome would appear, so
// the loop also shows that all four are reached. The files are 90,000 bytes, above the sampling
// limit, so that the partial stage has work to do.
TEST(DuplicateSearch, ACancelAtAnyCheckpointGivesNoOutcome) {
    test::TempDir tmp;
    const fs::path root = tmp.path / "root";
    write_bytes(root / "a.bin", contents(90'000, 7));
    write_bytes(root / "b.bin", contents(90'000, 7));
    const ScanTree tree = test::scan_folder(root);
    for (DupeCheckpoint where : {DupeCheckpoint::AfterStat, DupeCheckpoint::AfterFolding, DupeCheckpoint::AfterPartial,
                                 DupeCheckpoint::AfterFull}) {
        // A fresh cache makes each round hash the files again, and a fresh run starts with its
        // cancel flag clear.
        DupeHashCache cache;
        test::SearchRun run;
        DupeSearchRequest request;
        request.on_checkpoint = [&](DupeCheckpoint at) {
            if (at == where) run.progress.cancel.store(true);
        };
        test::run_search(run, tree, cache, request);
        EXPECT_FALSE(run.outcome) << static_cast<int>(where);
    }
    // During the listing: the flag is seen before the first folder.
    DupeHashCache cache;
    test::SearchRun run;
    DupeSearchRequest request;
    // Uses the system path check merely as a hook that runs early in the listing. It returns
    // false, so the folder isn't skipped and only the cancel can end the search.
    request.is_system_path = [&](const fs::path&) {
        run.progress.cancel.store(true);
        return false;
    };
    test::run_search(run, tree, cache, request);
    EXPECT_FALSE(run.outcome);
}

TEST(DuplicateSearch, ARootMovedAwayMidSearchIsReportedDisconnected) {
    test::TempDir tmp;
    const fs::path root = tmp.path / "root";
    for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin"}) write_bytes(root / name, contents(90'000, 7));
    const ScanTree tree = test::scan_folder(root);
    DupeHashCache cache;
    test::SearchRun run;
    DupeSearchRequest request;
    request.on_checkpoint = [&](DupeCheckpoint at) {
        // Moves the whole root, so each noted path stops working at once, as when a disk is
        // unplugged.
        if (at == DupeCheckpoint::AfterFolding) fs::rename(root, tmp.path / "moved");
    };
    test::run_search(run, tree, cache, request);
    ASSERT_TRUE(run.outcome);
    EXPECT_TRUE(run.outcome->disconnected);
    EXPECT_TRUE(run.outcome->groups.empty());
    // Files that vanish along with the root count as unreadable, not as changed, so a lost disk
    // isn't reported as a set of edited files.
    EXPECT_EQ(run.outcome->changed, 0u);
    EXPECT_GE(run.outcome->unreadable, 1u);
}

TEST(DuplicateSearch, ASecondSearchReadsNothingAndARewriteWithItsTimePutBackIsReadAgain) {
    test::TempDir tmp;
    const fs::path root = tmp.path / "root";
    write_bytes(root / "a.bin", contents(300'000, 8));
    write_bytes(root / "b.bin", contents(300'000, 8));
    write_bytes(root / "small1", contents(1'000, 9));
    write_bytes(root / "small2", contents(1'000, 9));
    // Fixed before the scan, so that exactly the same time can be put back after the rewrite.
    set_mtime(root / "b.bin", 1'600'000'000);
    const ScanTree tree = test::scan_folder(root);
    // Shared by all three searches; the second and third depend on what the first one stored in
    // it.
    DupeHashCache cache;
    test::SearchRun first;
    test::run_search(first, tree, cache);
    ASSERT_TRUE(first.outcome);
    EXPECT_EQ(first.outcome->groups.size(), 2u);
    EXPECT_GT(first.outcome->bytes_read, 0u);

    test::SearchRun second;
    test::run_search(second, tree, cache);
    ASSERT_TRUE(second.outcome);
    EXPECT_EQ(second.outcome->bytes_read, 0u);
    // Work answered from the cache is left out of the planned total as well, not just out of the
    // bytes read.
    EXPECT_EQ(second.progress.bytes_total.load(), 0u);
    EXPECT_EQ(all_groups(*second.outcome, root), all_groups(*first.outcome, root));

    // Same size, other contents, modified time put back (as cp -p, rsync -a or touch -r do).
    write_bytes(root / "b.bin", contents(300'000, 10));
    // Size and modified time are now what the cache saw before, so those two alone can't show that
    // b.bin is new. Trusting them would group it with a.bin again on its old hash.
    set_mtime(root / "b.bin", 1'600'000'000);
    test::SearchRun third;
    // The old tree still serves, since no path or size in it has changed.
    test::run_search(third, tree, cache);
    ASSERT_TRUE(third.outcome);
    EXPECT_EQ(all_groups(*third.outcome, root), std::vector<std::string>{"small1 small2"});
    EXPECT_GT(third.outcome->bytes_read, 0u);
}

TEST(RootProbe, ProbesAtMostOncePerGapAndFlagsAVanishedRoot) {
    test::TempDir tmp;
    const fs::path root = tmp.make_dir("root");
    MonoTime now = MonoClock::now();
    // The clock reads the local variable by reference, so adding to now moves time for the probe
    // without any waiting.
    set_mono_clock_for_tests([&] { return now; });
    DupeProgress progress;
    RootProbe probe;
    init_root_probe(probe, root, progress, now);
    ASSERT_TRUE(probe.root_identity);
    probe_root(probe);
    // The stored value is the time since the start plus one: the probe at 0 ms stores 1, and the
    // one at 50 ms below stores 51.
    EXPECT_EQ(probe.last_probe_ms.load(), 1u);
    fs::rename(root, tmp.path / "gone");
    now += std::chrono::milliseconds(49);
    probe_root(probe);  // too soon: no probe
    EXPECT_EQ(probe.last_probe_ms.load(), 1u);
    EXPECT_FALSE(progress.disconnected.load());
    // Now exactly 50 ms after the last probe, which is enough; 49 was not. This probe is the first
    // to look since the rename, so it is the one that raises the flag.
    now += std::chrono::milliseconds(1);
    probe_root(probe);
    EXPECT_EQ(probe.last_probe_ms.load(), 51u);
    EXPECT_TRUE(progress.disconnected.load());
    now += std::chrono::milliseconds(100);
    probe_root(probe);  // already flagged: nothing moves
    EXPECT_EQ(probe.last_probe_ms.load(), 51u);

    DupeProgress other;
    RootProbe blind;
    // A root that is missing from the start leaves no identity to compare with. Probing still
    // notes its time but can't say that the root has vanished, so the flag stays down.
    init_root_probe(blind, tmp.path / "never-there", other, now);
    EXPECT_FALSE(blind.root_identity);
    probe_root(blind);
    EXPECT_EQ(blind.last_probe_ms.load(), 1u);
    EXPECT_FALSE(other.disconnected.load());
    // Puts the real clock back. It has to happen before the function returns, because the test
    // clock refers to the local now.
    set_mono_clock_for_tests({});
}

}  // namespace
}  // namespace qf
