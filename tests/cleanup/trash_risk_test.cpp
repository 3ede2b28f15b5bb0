#include "cleanup/trash_risk.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qf
