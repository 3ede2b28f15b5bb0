/*
 * Checks how items without a usable Trash are found before a move. trash_risk_with takes a whole
 * queue and a time limit and returns just the risky items, while start_trash_risk_check_with hands
 * back a Receiver and sends one answer for each item as it becomes known. Tests pass in their own
 * check or probe, and a promise holds one of them up to play a drive that hangs. Either way, an
 * item still without an answer has to count as risky.
 */
#include "cleanup/trash_risk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "cleanup_fixture.h"
#include "core/path_compare.h"

namespace qf {
namespace {

namespace fs = std::filesystem;
using test::CleanupFixture;

TEST(TrashRisk, AFileSystemThatDoesNotAnswerInTimeKeepsItsItemsWhereTheyAre) {
    CleanupFixture f;
    // The first item's file system hangs, so no answer can arrive for any item.
    const std::vector<std::uint32_t> queue = {f.node("b.txt"), f.node("a.txt")};
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    const auto b = f.root / "b.txt";
    // Captured by copy, because this check can still be waiting after trash_risk_with has given up
    // at 50 ms. References to the test's locals could then outlive them.
    TrashCheck check = [=](const std::filesystem::path& path) -> std::optional<TrashUnavailable> {
        if (path == b) released.wait();
        return std::nullopt;
    };
    const auto risky = trash_risk_with(queue, f.scans[0], check, std::chrono::milliseconds(50));
    release->set_value();  // the late answers go nowhere
    ASSERT_EQ(risky.size(), 2u);
    EXPECT_EQ(risky[0].node, queue[0]);
    EXPECT_EQ(risky[0].reason,
              "the drive didn't answer in time, so no usable Trash could be confirmed and it stays where it is");
    EXPECT_EQ(risky[1].node, queue[1]);
    EXPECT_EQ(risky[1].reason, risky[0].reason);
}

TEST(TrashRisk, AnswersArePlacedByItemWhateverTheirReason) {
    CleanupFixture f;
    const std::vector<std::uint32_t> queue = {f.node("a.txt"), f.node("b.txt"), f.node("c.txt")};
    const auto a = f.root / "a.txt";
    const auto c = f.root / "c.txt";
    TrashCheck check = [=](const std::filesystem::path& path) -> std::optional<TrashUnavailable> {
        if (path == a) return TrashUnavailable::Network;
        return path == c ? std::optional(TrashUnavailable::NoTrash) : std::nullopt;
    };
    // b.txt is answered without a problem and drops out, so risky[1] must carry queue[2]. The
    // limit has to be generous: an item not answered in time would be listed as well, b.txt
    // included.
    const auto risky = trash_risk_with(queue, f.scans[0], check, test::PATIENT_RISK_CHECK);
    ASSERT_EQ(risky.size(), 2u);
    EXPECT_EQ(risky[0].node, queue[0]);
    EXPECT_EQ(risky[0].reason, "on a network drive that has no usable Trash, so it stays where it is");
    EXPECT_EQ(risky[1].node, queue[2]);
    EXPECT_EQ(risky[1].reason,
              "no Trash can be used or made on this drive (read-only or not permitted), so it stays where it is");
}

TEST(TrashRisk, ItemsOnTheHomeTrashsFileSystemAreSafe) {
    CleanupFixture f;
    const std::vector<std::uint32_t> queue = {f.node("a.txt"), f.node("docs")};
    EXPECT_TRUE(trash_risk(queue, f.scans[0], f.setup, test::PATIENT_RISK_CHECK).empty());
}

// Takes what has already arrived without waiting. try_recv fails both when nothing is there yet
// and when the sender is gone; `closed` tells the two apart and is true only for the second.
std::vector<RiskCheckAnswer> drain(Receiver<RiskCheckAnswer>& answers, bool& closed) {
    std::vector<RiskCheckAnswer> out;
    closed = false;
    while (true) {
        auto got = answers.try_recv();
        if (got) {
            out.push_back(std::move(*got));
            continue;
        }
        closed = got.error() == RecvError::Disconnected;
        return out;
    }
}

TEST(TrashRiskCheck, AnswersArriveItemByItemAndAHangingOneHoldsOnlyWhatFollows) {
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    auto first_answered = std::make_shared<std::promise<void>>();
    std::vector<ScannedItem> items;
    for (const char* name : {"one", "hangs", "three"}) items.push_back(ScannedItem{fs::path("/q") / name, "/q", std::nullopt, name, false});
    RiskProbe probe = [=](const ScannedItem& item) {
        const fs::path& path = item.path;
        RiskCheckAnswer answer;
        if (path == "/q/hangs") {
            // A promise takes a value only once, so the probe must not run twice for this item. It
            // fires on entering the second item, and by then the first answer must already have
            // been sent, since the drain below expects to find it.
            first_answered->set_value();
            released.wait();
            answer.reason = "late";
        }
        answer.identity = FileIdentity{1, path.string().size(), FileKind::File};
        return answer;
    };
    // Atomic because the callback may run on the thread that sends the answers while the test
    // reads the count.
    std::atomic<int> repaints = 0;
    RepaintHandle repaint;
    repaint.connect([&] { ++repaints; });
    auto answers = start_trash_risk_check_with(items, probe, repaint);
    first_answered->get_future().wait();  // the caller never waits like this; the test does
    bool closed = true;
    auto early = drain(answers, closed);
    ASSERT_EQ(early.size(), 1u);
    EXPECT_EQ(early[0].index, 0u);
    EXPECT_FALSE(early[0].reason);
    EXPECT_FALSE(closed);  // the rest stays unanswered, and so risky, for as long as it hangs

    release->set_value();
    std::vector<RiskCheckAnswer> rest;
    // `closed` is still false from the drain above, so the loop runs. A timeout just waits again;
    // only Disconnected ends it.
    while (!closed) {
        auto got = answers.recv_for(std::chrono::minutes(5));
        if (!got) {
            closed = got.error() == RecvError::Disconnected;
            continue;
        }
        rest.push_back(std::move(*got));
    }
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].index, 1u);
    EXPECT_EQ(rest[0].reason, "late");
    EXPECT_EQ(rest[1].index, 2u);
    // The callback refers to the local counter, so it is cut off before the count is read. Three
    // answers must bring at least three repaints; more are allowed.
    repaint.disconnect();
    EXPECT_GE(repaints, 3);
}

TEST(TrashRiskCheck, ItemsAreAnsweredWithTheirIdentityAndTheirCloudPlace) {
    CleanupFixture f;
    const auto cloud_file = f.dir.write_file("home/Dropbox/photos/p.jpg", "jpeg");
    // Each reached from the folder the fixture's tree lives in, as a scan of it would reach it.
    const auto below = [&](const fs::path& path, bool folder) {
        // The result of path_below is dereferenced at once, so each path given here has to lie
        // below the fixture's folder.
        return ScannedItem{path, f.dir.path, std::nullopt, *path_below(path, f.dir.path), folder};
    };
    const std::vector<ScannedItem> items = {below(f.root / "a.txt", false), below(f.root / "docs", true),
                                            below(cloud_file, false), below(f.root / "missing", false)};
    auto answers = start_trash_risk_check(items, f.setup, {});
    std::vector<RiskCheckAnswer> got;
    while (true) {
        auto answer = answers.recv_for(std::chrono::minutes(5));
        if (!answer) break;
        got.push_back(std::move(*answer));
    }
    // The missing file gets an answer too, so four items give four answers. Only index 2, the file
    // inside Dropbox, may be marked as cloud.
    ASSERT_EQ(got.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].index, i);
        EXPECT_FALSE(got[i].reason) << items[i].path;
        EXPECT_EQ(got[i].identity, *file_identity(items[i].path)) << items[i].path;
        EXPECT_EQ(got[i].cloud, i == 2) << items[i].path;
    }
    // Nothing there: nothing that could be confirmed, and the dialog says it is gone.
    EXPECT_FALSE(got[3].identity);
    EXPECT_EQ(got[3].reason, "it no longer exists");
}

}  // namespace
}  // namespace qf
