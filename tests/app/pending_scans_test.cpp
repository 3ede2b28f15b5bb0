// Disk scans that wait for a fresh disk listing. The listing is played by the test: it holds
// the listing channel, so it decides when a list arrives and what it holds; the disks are
// temporary folders, so the scans that start are real.
#include <gtest/gtest.h>

#include "app/worker_results.h"
#include "home/disk_list.h"
#include "home/pending_scans.h"
#include "app/rescan_fixture.h"
#include "app/scan_requests.h"
#include "home/scan_jobs.h"

namespace qf {
namespace {

using test::RescanFixture;

// Checks that scans requested while a disk listing is under way wait for it and then start with
// sizes worked out from the new list. Each test places its own channel in the app as the running
// listing, requests scans, then sends a list, withholds it or drops the sender. It hands
// `receive_disk_list` made-up times, so ages and waits are decided without a clock. A request that
// starts alone shows up in `scan_job`, two together in `background_scans`. The scans read real
// folders, so each test drains them with `finish_scans`.
struct Listing {
    Sender<std::vector<DiskInfo>> sender;
};

// A listing in flight since `started` whose answer the test sends.
Listing listing_in_flight(App& app, double started) {
    auto [sender, receiver] = make_channel<std::vector<DiskInfo>>();
    // Overwrites whatever listing the app had, which lets a test swap the one the program started
    // for its own.
    app.home.disk_list_job = DiskListJob{std::move(receiver), started};
    return {std::move(sender)};
}

DiskInfo disk(const std::filesystem::path& mount, const std::string& name, std::uint64_t total, std::uint64_t free) {
    DiskInfo d;
    d.name = name;
    d.mount_path = mount;
    d.total_bytes = total;
    d.free_bytes = free;
    return d;
}

// The tests pass 1 as the expected size, which no list here yields, so a figure such as 8000 seen
// later must have come from a list.
ScanTarget disk_target(const std::filesystem::path& root, std::uint64_t expected) {
    ScanTarget t;
    t.root = root;
    t.expected_bytes = expected;
    return t;
}

void finish_scans(App& app) {
    // Both places must be empty, since a lone scan and several scans are kept apart. The loop
    // itself has to take in the results, as no frames run here to do it.
    test::run_until([&] { return app.home.background_scans.empty() && !app.home.scan_job; },
                    [&] { (void)receive_scan_results(app); });
}

// A folder standing for a disk the app already lists as "Disk A", 3000 of 9000 bytes free.
std::filesystem::path known_disk_a(RescanFixture& f) {
    const auto a = f.dir.make_dir("disk-a");
    f.app.home.disks = {disk(a, "Disk A", 9000, 3000)};
    return a;
}

TEST(PendingScans, RequestsMadeBeforeTheListingArrivesStartInOrderWithItsFigures) {
    RescanFixture f;
    const auto a = f.dir.make_dir("disk-a");
    const auto b = f.dir.make_dir("disk-b");
    App& app = f.app;
    Listing listing = listing_in_flight(app, 10.0);
    queue_scan(app, disk_target(a, 1), "Disk A", 10.0);
    queue_scan(app, disk_target(b, 1), "Disk B", 10.5);
    // The trailing slash makes this a different path value from `a`, yet it must count as the same
    // disk, so two requests remain.
    queue_scan(app, disk_target(a / "", 1), "Disk A", 10.6);  // already waiting
    ASSERT_EQ(app.home.pending_scans.size(), 2u);
    // The time of the first request is kept; the later ones at 10.5 and 10.6 do not move it.
    EXPECT_EQ(app.home.pending_since, 10.0);

    // Cleared first, so the value checked below can only have been set by this receive.
    app.ui.repaint_in.reset();
    receive_disk_list(app, 11.0);
    EXPECT_EQ(app.home.pending_scans.size(), 2u) << "no list yet";
    EXPECT_EQ(app.ui.repaint_in, PENDING_SCAN_POLL_SECS);

    // Sent in the opposite order to the requests, to show that the start order follows the
    // requests and not the list.
    ASSERT_TRUE(listing.sender.send({disk(b, "Disk B", 5000, 1000), disk(a, "Disk A", 9000, 1000)}));
    receive_disk_list(app, 11.2);
    EXPECT_TRUE(app.home.pending_scans.empty());
    EXPECT_FALSE(app.home.disk_list_job);
    ASSERT_EQ(app.home.background_scans.size(), 2u);
    EXPECT_EQ(app.home.background_scans[0].target.root, a);
    // Used space is the expected size: 9000 total less 1000 free gives 8000.
    EXPECT_EQ(app.home.background_scans[0].target.expected_bytes, 8000u);
    EXPECT_EQ(app.home.background_scans[0].target.display_name, "Disk A");
    EXPECT_EQ(app.home.background_scans[1].target.root, b);
    EXPECT_EQ(app.home.background_scans[1].target.expected_bytes, 4000u);
    finish_scans(app);
    EXPECT_EQ(app.home.scans.size(), 2u);
}

TEST(PendingScans, ADiskNoLongerListedIsDroppedWithANotice) {
    RescanFixture f;
    const auto a = f.dir.make_dir("disk-a");
    const auto b = f.dir.make_dir("disk-b");
    App& app = f.app;
    Listing listing = listing_in_flight(app, 10.0);
    queue_scan(app, disk_target(a, 1), "Disk A", 10.0);
    queue_scan(app, disk_target(b, 1), "Disk B", 10.0);
    // Only B is in the list, so A's request has no disk to match and B's is left to start alone.
    ASSERT_TRUE(listing.sender.send({disk(b, "Disk B", 5000, 1000)}));
    receive_disk_list(app, 10.5);
    ASSERT_TRUE(app.home.scan_job) << "one disk left: the progress screen follows it";
    EXPECT_EQ(app.home.scan_label, "Disk B");
    EXPECT_EQ(f.toast(), "Couldn't open Disk A. Is the disk connected?");
    finish_scans(app);
}

TEST(PendingScans, AListingOlderThanTheFirstRequestIsFollowedByAnother) {
    RescanFixture f;
    const auto a = f.dir.make_dir("disk-a");
    App& app = f.app;
    // Started at 5.0, before the request at 10.0, so its answer cannot release the request.
    Listing older = listing_in_flight(app, 5.0);
    queue_scan(app, disk_target(a, 1), "Disk A", 10.0);
    ASSERT_TRUE(older.sender.send({disk(a, "Disk A", 9000, 1000)}));
    receive_disk_list(app, 10.5);
    EXPECT_EQ(app.home.pending_scans.size(), 1u) << "its figures may predate the request";
    ASSERT_TRUE(app.home.disk_list_job);
    // 10.5 is the time given to the receive above, which shows that this same call started the
    // next listing.
    EXPECT_EQ(app.home.disk_list_job->started, 10.5);

    // The fresh listing stands in for the one the program started.
    Listing fresh = listing_in_flight(app, 10.5);
    // 2000 free instead of 1000 tells the lists apart: 9000 - 2000 = 7000, where the older list
    // would have given 8000.
    ASSERT_TRUE(fresh.sender.send({disk(a, "Disk A", 9000, 2000)}));
    receive_disk_list(app, 10.7);
    ASSERT_TRUE(app.home.scan_job);
    EXPECT_EQ(app.home.target_rows.at(0).expected_bytes, 7000u);
    finish_scans(app);
}

TEST(PendingScans, AListingThatHangsLetsTheRequestsGoAfterTheLongestWait) {
    RescanFixture f;
    const auto a = known_disk_a(f);
    App& app = f.app;
    // The sender has to stay alive to the end of the test; if it were destroyed, the listing would
    // count as ended rather than hanging.
    Listing hanging = listing_in_flight(app, 10.0);
    queue_scan(app, disk_target(a, 1), "Disk A", 10.0);
    // A wait of exactly the limit still holds the request back; the next call, 0.1 later, is past
    // it.
    receive_disk_list(app, 10.0 + PENDING_SCAN_MAX_WAIT_SECS);
    EXPECT_EQ(app.home.pending_scans.size(), 1u) << "not more than the longest wait yet";
    receive_disk_list(app, 10.1 + PENDING_SCAN_MAX_WAIT_SECS);
    EXPECT_TRUE(app.home.pending_scans.empty());
    ASSERT_TRUE(app.home.scan_job);
    // 9000 - 3000 = 6000, from the entry `known_disk_a` put in the app's list.
    EXPECT_EQ(app.home.target_rows.at(0).expected_bytes, 6000u) << "the list at hand";
    EXPECT_TRUE(app.home.disk_list_job) << "the late listing only refreshes the disks";
    finish_scans(app);
}

TEST(PendingScans, AListingThatEndsWithoutAListReleasesTheRequests) {
    RescanFixture f;
    const auto a = known_disk_a(f);
    App& app = f.app;
    {
        // Leaving this block destroys the sender with nothing sent, so the receive below finds a
        // closed channel.
        Listing dying = listing_in_flight(app, 10.0);
        queue_scan(app, disk_target(a, 1), "Disk A", 10.0);
    }
    receive_disk_list(app, 10.2);
    EXPECT_FALSE(app.home.disk_list_job);
    EXPECT_TRUE(app.home.scan_job);
    finish_scans(app);
}

TEST(PendingScans, TheRootOfADiskScanWaitsForAFreshListing) {
    RescanFixture f;
    f.write("x.txt", 10);
    App& app = f.app;
    ScanTarget target = disk_target(f.root, 1);
    target.display_name = "Disk R";
    merge_scan_result(app, target, test::fresh_scan(f.root));
    app.view.current_scan = 0;
    // The scanned folder is also a listed disk's mount path, which is what makes this rescan wait
    // instead of starting at once.
    app.home.disks = {disk(f.root, "Disk R", 9000, 3000)};
    Listing listing = listing_in_flight(app, 20.0);
    request_rescan(app, 0, 20.0);
    ASSERT_EQ(app.home.pending_scans.size(), 1u);
    EXPECT_EQ(app.home.pending_scans[0].label, "Disk R");
    EXPECT_FALSE(app.home.scan_job);
    ASSERT_TRUE(listing.sender.send({disk(f.root, "Disk R", 9000, 4000)}));
    receive_disk_list(app, 20.1);
    ASSERT_TRUE(app.home.scan_job);
    finish_scans(app);
    EXPECT_EQ(app.home.scans.size(), 1u) << "the new scan replaced the old one";
}

}  // namespace
}  // namespace qf
