#include "cleanup/trash_risk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "cleanup_fixture.h"

namespace qf {
namespace {

using test::CleanupFixture;

TEST(TrashRisk, AFileSystemThatDoesNotAnswerInTimeKeepsItsItemsWhereTheyAre) {
    CleanupFixture f;
    // The first item's file system hangs, so no answer can arrive for any item.
    const std::vector<std::uint32_t> queue = {f.node("b.txt"), f.node("a.txt")};
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    const auto b = f.root / "b.txt";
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
    const std::vector<std::filesystem::path> paths = {"/q/one", "/q/hangs", "/q/three"};
    RiskProbe probe = [=](const std::filesystem::path& path) {
        RiskCheckAnswer answer;
        if (path == "/q/hangs") {
            first_answered->set_value();
            released.wait();
            answer.reason = "late";
        }
        answer.identity = FileIdentity{1, path.string().size(), FileKind::File};
        return answer;
    };
    std::atomic<int> repaints = 0;
    RepaintHandle repaint;
    repaint.connect([&] { ++repaints; });
    auto answers = start_trash_risk_check_with(paths, probe, repaint);
    first_answered->get_future().wait();  // the caller never waits like this; the test does
    bool closed = true;
    auto early = drain(answers, closed);
    ASSERT_EQ(early.size(), 1u);
    EXPECT_EQ(early[0].index, 0u);
    EXPECT_FALSE(early[0].reason);
    EXPECT_FALSE(closed);  // the rest stays unanswered, and so risky, for as long as it hangs

    release->set_value();
    std::vector<RiskCheckAnswer> rest;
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
    repaint.disconnect();
    EXPECT_GE(repaints, 3);
}

TEST(TrashRiskCheck, ItemsAreAnsweredWithTheirIdentityAndTheirCloudPlace) {
    CleanupFixture f;
    const auto cloud_file = f.dir.write_file("home/Dropbox/photos/p.jpg", "jpeg");
    const std::vector<std::filesystem::path> paths = {f.root / "a.txt", f.root / "docs", cloud_file,
                                                      f.root / "missing"};
    auto answers = start_trash_risk_check(paths, f.setup, {});
    std::vector<RiskCheckAnswer> got;
    while (true) {
        auto answer = answers.recv_for(std::chrono::minutes(5));
        if (!answer) break;
        got.push_back(std::move(*answer));
    }
    ASSERT_EQ(got.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].index, i);
        EXPECT_FALSE(got[i].reason) << paths[i];
        EXPECT_EQ(got[i].identity, *file_identity(paths[i])) << paths[i];
        EXPECT_EQ(got[i].cloud, i == 2) << paths[i];
    }
    EXPECT_FALSE(got[3].identity);  // nothing there: nothing that could be confirmed
}

}  // namespace
}  // namespace qf
