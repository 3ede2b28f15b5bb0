// The rings page's pure parts: which crumbs the breadcrumb shows, the rows the arrow keys walk,
// and the disk whose size the centre disc compares a scan with.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "chart/header_breadcrumb.h"
#include "chart/page_shortcuts.h"
#include "chart/scan_disk.h"
#include "core/disks.h"

namespace qf {
namespace {

// Feeds three free functions small hand-written values and compares the results, with no ImGui
// frame, scan or shared state. The breadcrumb cases lie on both sides of the length where crumbs
// start to drop out, and each disk total is a distinct number that tells which mount was picked.
TEST(Breadcrumb, TheRootAndTheLastFiveShowTheRestIsOneEllipsis) {
    using S = CrumbSlot;
    EXPECT_TRUE(breadcrumb_slots(0).empty());
    EXPECT_EQ(breadcrumb_slots(1), (std::vector<S>{{0, false, false}}));
    EXPECT_EQ(breadcrumb_slots(6),
              (std::vector<S>{{0, false, false}, {1, false, true}, {2, false, true}, {3, false, true},
                              {4, false, true}, {5, false, true}}));
    // With seven crumbs the last five start at 7 - 5 = 2, so crumb 1 is hidden. The gap is flagged
    // on slot 2 itself and takes no slot of its own.
    EXPECT_EQ(breadcrumb_slots(7), (std::vector<S>{{0, false, false}, {2, true, true}, {3, false, true},
                                                   {4, false, true}, {5, false, true}, {6, false, true}}));
    const auto long_path = breadcrumb_slots(40);
    ASSERT_EQ(long_path.size(), 6u);
    EXPECT_EQ(long_path[1], (S{35, true, true}));
    EXPECT_EQ(long_path.back().index, 39u);
}

TEST(CollectChildIds, KeepsNodeEntriesInOrderAndSkipsGroupedFiles) {
    // Node 7 stands before node 2, so sorting by id would fail the test.
    std::vector<RingEntry> entries{{SegmentKind::Node, 7, 0, 50}, {SegmentKind::Files, 3, 4, 40},
                                   {SegmentKind::Node, 2, 0, 10}};
    EXPECT_EQ(collect_child_ids(std::move(entries)), (std::vector<std::uint32_t>{7, 2}));
}

TEST(ScanDisk, TheDeepestListedMountHoldingTheRootGivesTheTotal) {
    const auto disk = [](const char* mount, std::uint64_t total) {
        DiskInfo d;
        d.mount_path = mount;
        d.total_bytes = total;
        return d;
    };
    // One mount is listed twice, with and without a trailing slash; the cases expect 4, the total
    // of the slashed entry. The empty mount path must match nothing, or "relative/path" would get
    // 5.
    const std::vector<DiskInfo> disks = {disk("/", 1), disk("/media/usb", 2), disk("/media/usb/inner", 3),
                                         disk("/media/usb/", 4), disk("", 5)};
    struct Case {
        const char* root;
        std::optional<std::uint64_t> total;
    };
    // A mount matches whole path components: "/media/usbstick" starts with "/media/usb" as text
    // but belongs to "/", total 1.
    const Case cases[] = {{"/home/me", 1},          {"/media/usb/photos", 4}, {"/media/usb", 4},
                          {"/media/usb/inner/x", 3}, {"/media/usbstick", 1}, {"relative/path", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(scan_disk_total(disks, c.root), c.total) << c.root;
    EXPECT_EQ(scan_disk_total({}, "/home"), std::nullopt);
}

}  // namespace
}  // namespace qf
