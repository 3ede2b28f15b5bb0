/*
 * Tests how folders are read and walked when the disk is slow, silent or gone. The first test
 * scans real files and the last drives probes by a fake clock; the others use a made-up share,
 * where a scripted net_reader sends a listing and a probe says whether the share still answers.
 * read_dir_entries reads one folder, scan_dir_recursive does a whole walk, and ScanProgress
 * collects the counts and the cancel and disk_gone flags. The scripts can run on other threads, so
 * their counters are atomic and held by shared pointers.
 */
#include "core/dir_reading.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <memory>

#include "core/folder_walker.h"
#include "core/name_store.h"
#include "core/root_scan.h"
#include "core/walk_records.h"
#include "platform/clock.h"
#include "support/fixture_tree.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using namespace std::chrono_literals;

// A slice or probe wait no test run reaches, however busy the machine: tests that count
// probes use it so that only the event they are about (an answer, an error, a vanished
// reader) can start a probe, never a thread that was merely slow to run.
constexpr std::chrono::milliseconds UNREACHED_WAIT = 24h;

// Shared with detached reader and probe threads, which may outlive a test's locals.
struct NetScript {
    std::atomic<int> probes{0};
    std::atomic<int> reads{0};
    // A second set_value throws, so a test must release the readers exactly once. The promise is
    // declared before `released` because members are initialised in that order and `released`
    // takes its future from it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
};

// Keeps a plain pointer to `progress`, which therefore has to outlive the context. The 20 ms slice
// runs out quickly, so a slow reader soon leads to a probe; tests where that must not happen set
// the slice to UNREACHED_WAIT.
std::unique_ptr<ScanContext> network_context(ScanProgress& progress, const std::string& root) {
    auto context = std::make_unique<ScanContext>();
    context->progress = &progress;
    context->root = root;
    context->root_identity = FolderIdentity{1, 2};
    context->network_slice = 20ms;
    context->probe_timeout = UNREACHED_WAIT;
    context->base_depth = path_depth(root);
    context->names = std::make_shared<NameStore>();
    context->records = std::make_shared<RecordStore>();
    return context;
}

ListedEntry listed_file(std::string name, std::uint64_t length) {
    ListedEntry entry;
    entry.name = std::move(name);
    entry.length = length;
    entry.mtime = 1'700'000'000;
    return entry;
}

ListedEntry listed_folder(std::string name) {
    ListedEntry entry;
    entry.name = std::move(name);
    entry.is_folder = true;
    return entry;
}

ListedEntry listed_error(ErrorKind kind) {
    ListedEntry entry;
    entry.is_error = true;
    entry.error = make_error(kind, "entry failed");
    return entry;
}

StdListing listing_of(std::vector<ListedEntry> entries) { return StdListing{nullptr, std::move(entries)}; }

// The standard listing (the reader of network folders, and the fallback when statx is refused)
// counts what the batch reader counts: blocks on disk, and a file with many links once.
TEST(StandardListing, CountsBlocksOnDiskAndEveryLinkedFileOnce) {
    test::TempDir dir;
    {
        const int fd = ::open((dir.path / "sparse.img").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 1LL << 33), 0);
        // The file is 8 GiB long but holds one byte, written at 4 GiB, so it takes up very few
        // blocks. Adding up lengths instead of blocks would show at once in the size.
        ASSERT_EQ(::pwrite(fd, "x", 1, 1LL << 32), 1);
        ::close(fd);
    }
    dir.write_file("links/target.bin", std::string(100000, 't'));
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(::link((dir.path / "links/target.bin").c_str(),
                         (dir.path / ("links/l" + std::to_string(i))).c_str()), 0);
    ScanProgress progress;
    const std::vector<MountEntry> no_mounts;
    auto context = root_exclusions(dir.path, progress, &no_mounts);
    context->network_slice = 5000ms;  // every folder is read the standard way, on its own thread
    const ScanEntry root = scan_dir_recursive(dir.path.string(), dir.path.string(), context->base_depth, *context,
                                              nullptr);
    EXPECT_EQ(root.size, test::du_file_bytes(dir.path));
    // The limit is 1 MiB. Counting the 100,000-byte file once stays far below it, while counting
    // it for its 1,001 names would give about 100 MB. The file count does go by names: 1,001 plus
    // the sparse file makes 1,002.
    EXPECT_LT(root.size, 1u << 20);
    EXPECT_EQ(progress.files.load(), 1002u);
    EXPECT_EQ(progress.unreadable.load(), 0u);
}

TEST(NetworkReading, SlowReaderIsWaitedForThroughSlicesWithAProbeBetweenThem) {
    ScanProgress progress;
    auto script = std::make_shared<NetScript>();
    auto context = network_context(progress, "/net/share");
    context->probe = [script](const FolderIdentity&, const std::filesystem::path&) {
        // The reader is held until the second probe, so the read succeeds only if it goes on
        // waiting past two slices. Testing for exactly 2 keeps a third probe from setting the
        // promise again.
        if (++script->probes == 2) script->release.set_value();
        return true;  // the share still answers
    };
    context->net_reader = [script](NetReadRequest request, Sender<Result<StdListing>> answer) {
        ++script->reads;
        if (request.path == "/net/share") {
            script->released.wait();
            answer.send(listing_of({listed_file("a.mkv", 4096), listed_file("b.txt", 10), listed_folder("sub")}));
        } else {
            answer.send(listing_of({listed_file("c", 7)}));
        }
    };
    const ScanEntry root = scan_dir_recursive("/net/share", "/net/share", context->base_depth, *context, nullptr);
    EXPECT_GE(script->probes.load(), 2);
    EXPECT_EQ(root.category, 0);
    ASSERT_EQ(root.children.size(), 3u);
    EXPECT_EQ(root.size, 4096u + 10u + 7u);  // listed lengths on network folders
    EXPECT_EQ(root.children[2].name, "sub");
    EXPECT_EQ(progress.unreadable.load(), 0u);
    EXPECT_FALSE(progress.disk_gone.load());
}

TEST(NetworkReading, SilentReaderEndsTheFolderWhenCancelledOrTheDiskIsGone) {
    struct Case {
        bool probe_answers;  // false: the share is gone
        bool cancel_in_probe;
        bool disk_gone;
    };
    // In the first case the share answers but the probe sets cancel; in the second the probe says
    // the share is gone. Both end with the same error, and disk_gone is what tells them apart.
    for (const Case c : {Case{true, true, false}, Case{false, false, true}}) {
        ScanProgress progress;
        auto script = std::make_shared<NetScript>();
        auto context = network_context(progress, "/net/share");
        ScanProgress* watched = &progress;
        context->probe = [script, c, watched](const FolderIdentity&, const std::filesystem::path&) {
            ++script->probes;
            if (c.cancel_in_probe) watched->cancel = true;
            return c.probe_answers;
        };
        context->net_reader = [script](NetReadRequest, Sender<Result<StdListing>> answer) {
            script->released.wait();  // silent until the test is over
            answer.send(listing_of({}));
        };
        std::vector<WalkRecord> files;
        std::vector<PendingFolder> pending;
        std::uint64_t bytes = 0;
        const auto read = read_dir_entries(DirLocation{nullptr, "/net/share"}, "/net/share", context->base_depth + 1,
                                           *context, files, pending, bytes);
        // Lets the waiting reader thread finish. The read has already returned, so the answer sent
        // now no longer affects it.
        script->release.set_value();
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().kind, ErrorKind::TimedOut);
        EXPECT_EQ(read.error().text, "the disk stopped responding");
        EXPECT_EQ(script->probes.load(), 1);
        EXPECT_EQ(progress.disk_gone.load(), c.disk_gone);
    }
}

TEST(NetworkReading, VanishedReaderMakesTheFolderUnreadable) {
    ScanProgress progress;
    auto script = std::make_shared<NetScript>();
    auto context = network_context(progress, "/net/share");
    context->probe = [script](const FolderIdentity&, const std::filesystem::path&) {
        ++script->probes;
        return true;
    };
    context->net_reader = [](NetReadRequest, Sender<Result<StdListing>>) {};  // ends without a word
    // Whenever the reader thread gets to run, its end is what the read waits for.
    context->network_slice = UNREACHED_WAIT;
    std::vector<WalkRecord> files;
    std::vector<PendingFolder> pending;
    std::uint64_t bytes = 0;
    const auto read = read_dir_entries(DirLocation{nullptr, "/net/share"}, "/net/share", context->base_depth + 1,
                                       *context, files, pending, bytes);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind, ErrorKind::Other);
    EXPECT_EQ(read.error().text, "folder reader stopped unexpectedly");

    const ScanEntry root = scan_dir_recursive("/net/share", "/net/share", context->base_depth, *context, nullptr);
    EXPECT_EQ(root.category, UNREADABLE_MARK);
    // This count and the probe count below cover the direct read and the scan together, so the two
    // calls add up to one of each.
    EXPECT_EQ(progress.unreadable.load(), 1u);
    EXPECT_EQ(script->probes.load(), 1);  // an error other than permission denied takes a probe
}

TEST(NetworkReading, EntryErrorsAreCountedAndEndTheReadOnlyWhenTheDiskIsGone) {
    struct Case {
        ErrorKind kind;
        bool probe_answers;
        bool read_ok;
        int probes;
    };
    // Permission denied doesn't suggest a lost disk, so it takes no probe. The other error takes
    // one, and the read goes on if the share answers and fails if it doesn't.
    const Case cases[] = {{ErrorKind::PermissionDenied, true, true, 0},
                          {ErrorKind::Other, true, true, 1},
                          {ErrorKind::Other, false, false, 1}};
    for (const Case& c : cases) {
        ScanProgress progress;
        auto script = std::make_shared<NetScript>();
        auto context = network_context(progress, "/net/share");
        // Only the entry errors may probe: a slow machine must not see a slice run out first.
        context->network_slice = UNREACHED_WAIT;
        context->probe = [script, c](const FolderIdentity&, const std::filesystem::path&) {
            ++script->probes;
            return c.probe_answers;
        };
        context->net_reader = [c](NetReadRequest, Sender<Result<StdListing>> answer) {
            // The file comes before the error, so it has been stored by the time the read may end.
            // That is why the checks on files and bytes hold in the failing case too.
            answer.send(listing_of({listed_file("kept", 100), listed_error(c.kind)}));
        };
        std::vector<WalkRecord> files;
        std::vector<PendingFolder> pending;
        std::uint64_t bytes = 0;
        const auto read = read_dir_entries(DirLocation{nullptr, "/net/share"}, "/net/share", context->base_depth + 1,
                                           *context, files, pending, bytes);
        EXPECT_EQ(read.has_value(), c.read_ok);
        EXPECT_EQ(progress.unreadable.load(), 1u);
        EXPECT_EQ(script->probes.load(), c.probes);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(packed_view(files[0].name), "kept");
        EXPECT_EQ(bytes, 100u);
    }
}

TEST(NetworkReading, CancelDuringALargeWalkStopsItAndStillGivesATree) {
    ScanProgress progress;
    auto context = network_context(progress, "/net/share");
    context->network_slice = UNREACHED_WAIT;  // no probe of the made-up share between answers
    auto reads = std::make_shared<std::atomic<int>>(0);
    ScanProgress* watched = &progress;
    context->net_reader = [reads, watched](NetReadRequest request, Sender<Result<StdListing>> answer) {
        // Cancels on the 60th read. Uncancelled, the walk would go through 4 + 16 + 64 + 256 +
        // 1,024 + 4,096 = 5,460 sub-folders; the limit of 400 below leaves room for reads already
        // under way when the flag is set.
        if (++*reads == 60) watched->cancel = true;
        std::vector<ListedEntry> entries{listed_file("x", 1), listed_file("y", 2), listed_file("z", 3)};
        // Six levels of four sub-folders: thousands of folders when nothing stops the walk.
        if (path_depth(request.path) < 8)
            for (const char* name : {"d0", "d1", "d2", "d3"}) entries.push_back(listed_folder(name));
        answer.send(listing_of(std::move(entries)));
    };
    const ScanEntry root = scan_dir_recursive("/net/share", "/net/share", context->base_depth, *context, nullptr);
    EXPECT_TRUE(progress.cancel.load());
    EXPECT_LT(progress.folders.load(), 400u);
    EXPECT_EQ(root.name, "/net/share");
    const ScanTree tree = build_tree(ScanEntry(root), 16);
    EXPECT_GE(tree.nodes.size(), 1u);
}

TEST(ProbeGap, ProbesAfterErrorsAreAtLeastFiftyMillisecondsApart) {
    ScanProgress progress;
    ScanContext context;
    context.progress = &progress;
    context.root_identity = FolderIdentity{1, 2};
    auto probes = std::make_shared<std::atomic<int>>(0);
    context.probe = [probes](const FolderIdentity&, const std::filesystem::path&) {
        ++*probes;
        return true;
    };
    const MonoTime start = MonoTime{} + 1h;
    context.started = start;
    MonoTime now = start + 100ms;
    // Captures `now` by reference, so changing the variable moves the clock. The clock has to be
    // reset before the test returns, or it would read a variable that no longer exists.
    set_mono_clock_for_tests([&now] { return now; });
    probe_after_error(context);
    now = start + 130ms;
    probe_after_error(context);
    now = start + 160ms;
    // The first probe is made at 100 ms. At 130 ms the gap is 30 ms, so there is none; at 160 ms
    // it is 60 ms since that first probe, so a second one follows. The skipped error doesn't
    // restart the gap, or the total would be 1.
    probe_after_error(context);
    set_mono_clock_for_tests({});
    EXPECT_EQ(probes->load(), 2);
    EXPECT_FALSE(progress.disk_gone.load());
}

}  // namespace
}  // namespace qf
