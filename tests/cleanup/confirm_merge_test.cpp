// The dialog's state as frames bring the Trash check's answers and the user removes rows:
// the risks stay in queue order, removed rows leave without a new check or a rebuild of the
// other rows, and everything matches what a fresh dialog of the final queue would show.
#include "cleanup/confirm_risk.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <string>
#include <variant>
#include <vector>

#include "cleanup/cleanup_job.h"
#include "cleanup/confirm_rows.h"
#include "cleanup/protection.h"
#include "cleanup/queue_changes.h"
#include "cleanup_fixture.h"
#include "core/category.h"
#include "core/tree.h"

namespace qf {
namespace {

namespace fs = std::filesystem;
using test::CleanupFixture;

const std::vector<std::string> QUEUED = {"a.txt", "b.txt", "c.txt", "docs/x.txt", "docs/y.txt", "sub/deep/z.txt"};
// Which of the queued items the check finds risky, by their place in QUEUED.
const std::vector<bool> RISKY = {true, false, true, true, false, true};

struct Answer {
    std::vector<std::size_t> asked;  // answers sent before this frame, by place among the asked
};
struct Remove {
    std::size_t position;  // the row whose remove button is clicked in this frame
};
struct Expire {};  // this frame comes after the check's limit
using FrameStep = std::variant<Answer, Remove, Expire>;

struct Case {
    const char* name;
    std::vector<FrameStep> steps;
};

std::string reason_of(std::size_t asked) { return "no Trash for item " + std::to_string(asked); }

struct Dialog {
    CleanupFixture f;
    std::optional<Sender<RiskCheckAnswer>> answers;
    RiskCheckStarter starter;
    std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point now = t0;
    static constexpr std::chrono::milliseconds LIMIT{3000};

    Dialog() {
        for (const auto& path : QUEUED) queue_append(f.scans[0], f.node(path));
        starter = [this](std::vector<ScannedItem> items) {
            EXPECT_EQ(items.size(), QUEUED.size());
            auto [sender, receiver] = make_channel<RiskCheckAnswer>();
            answers = sender;
            return std::move(receiver);
        };
        f.state.confirm_open = true;
    }
    // One frame as the window runs it: the state held, the rows refreshed.
    ConfirmState* frame(std::optional<std::uint64_t> remove = std::nullopt) {
        ConfirmState* shown = hold_confirm_state(f.state, f.scans, 0, starter, now, LIMIT);
        if (!shown) return nullptr;
        if (remove) (void)apply_confirm_answer(f.state, f.scans, 0, ConfirmAnswer{remove, false}, false, {});
        return f.state.confirm_state ? &*f.state.confirm_state : nullptr;
    }
    void send(std::size_t asked) {
        RiskCheckAnswer answer;
        answer.index = asked;
        if (RISKY[asked]) answer.reason = reason_of(asked);
        answers->send(std::move(answer));
    }
};

TEST(ConfirmMerge, RisksAndRowsMatchAFreshDialogOfTheFinalQueue) {
    const std::vector<Case> cases = {
        {"answers in order", {Answer{{0, 1, 2, 3, 4, 5}}}},
        {"answers in reverse", {Answer{{5, 4, 3, 2, 1, 0}}}},
        {"answers over three frames, out of order", {Answer{{3, 5}}, Answer{{0}}, Answer{{4, 2, 1}}}},
        {"a row removed before any answer", {Remove{2}, Answer{{5, 2, 0, 1, 3, 4}}}},
        {"rows removed after every answer", {Answer{{1, 0, 5, 3, 4, 2}}, Remove{0}, Remove{3}}},
        {"a row removed between answers", {Answer{{5, 0}}, Remove{1}, Answer{{4, 3, 2, 1}}}},
        {"the last row removed while its answer waits", {Answer{{0, 1, 2, 3, 4}}, Remove{5}}},
        {"the check gives up, then a row goes", {Answer{{4, 1}}, Expire{}, Remove{0}}},
        {"a row goes, then the check gives up", {Answer{{3}}, Remove{4}, Expire{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog d;
        ConfirmState* shown = d.frame();
        ASSERT_TRUE(shown);
        // A planted mark on every row: a row made again would lose it.
        for (auto& row : shown->rows.rows) row.label += " (first build)";
        std::vector<bool> answered(QUEUED.size(), false);
        bool expired = false;
        std::vector<std::size_t> left = {0, 1, 2, 3, 4, 5};  // the queue, by place in QUEUED
        for (const FrameStep& step : c.steps) {
            std::optional<std::uint64_t> remove;
            if (const auto* a = std::get_if<Answer>(&step)) {
                for (const std::size_t i : a->asked) {
                    d.send(i);
                    answered[i] = true;
                }
            } else if (const auto* r = std::get_if<Remove>(&step)) {
                remove = r->position;
                left.erase(left.begin() + static_cast<std::ptrdiff_t>(r->position));
            } else {
                d.now = d.t0 + Dialog::LIMIT;
                expired = true;
            }
            shown = d.frame(remove);
            ASSERT_TRUE(shown);
        }
        shown = d.frame();  // the frame after the last step shows its outcome
        ASSERT_TRUE(shown);

        // The risks: the final queue's risky items in queue order, the silent ones once the
        // check gave up; each row finds its own.
        std::vector<std::pair<std::uint32_t, std::string>> want;
        for (const std::size_t i : left) {
            if (answered[i] && RISKY[i]) want.emplace_back(d.f.node(QUEUED[i]), reason_of(i));
            if (!answered[i] && expired) want.emplace_back(d.f.node(QUEUED[i]), "");
        }
        ASSERT_EQ(shown->risky.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_EQ(shown->risky[k].node, want[k].first) << k;
            if (!want[k].second.empty()) {
                EXPECT_EQ(shown->risky[k].reason, want[k].second) << k;
            }
        }
        for (const std::size_t i : left) {
            const RiskyItem* risk = risk_of(*shown, d.f.node(QUEUED[i]));
            const bool risky = (answered[i] && RISKY[i]) || (!answered[i] && expired);
            EXPECT_EQ(risk != nullptr, risky) << QUEUED[i];
            if (risk) {
                EXPECT_EQ(risk->node, d.f.node(QUEUED[i]));
            }
        }
        const bool all_answered = std::all_of(left.begin(), left.end(), [&](std::size_t i) { return answered[i]; });
        EXPECT_EQ(shown->check == nullptr, all_answered || expired);

        // The rows: those of a fresh dialog of the final queue, kept from the first build.
        const ConfirmRows fresh = list_confirm_rows(d.f.scans[0], home_dir()).rows;
        ASSERT_EQ(shown->rows.rows.size(), fresh.rows.size());
        for (std::size_t k = 0; k < fresh.rows.size(); ++k) {
            EXPECT_EQ(shown->rows.rows[k].node, fresh.rows[k].node) << k;
            EXPECT_EQ(shown->rows.rows[k].label, fresh.rows[k].label + " (first build)") << k;
            EXPECT_EQ(shown->rows.rows[k].size, fresh.rows[k].size) << k;
        }
        EXPECT_EQ(shown->rows.files, fresh.files);
        EXPECT_EQ(shown->rows.size, fresh.size);
        EXPECT_EQ(shown->queue_snapshot, d.f.scans[0].cleanup_queue.ids());
    }
}

// A queue too long for one frame: the first frame only starts making the rows; nothing can be
// confirmed until they are there and the check has answered; then the rows are all there and
// the check asks about every item.
TEST(ConfirmMerge, ALongQueueIsListedOnAWorkerAndNothingStartsMeanwhile) {
    std::vector<ScanEntry> files;
    for (std::size_t i = 0; i < ROWS_IN_FRAME + 200; ++i) files.push_back(category_of("f" + std::to_string(i), 4096 + i, 0));
    std::vector<ScanRecord> scans(1);
    ScanRecord& scan = scans[0];
    scan.target.root = "/nowhere/root";
    scan.tree = std::make_shared<ScanTree>(build_tree(make_folder_entry("/nowhere/root", std::move(files)), 0));
    scan.scan_id = 3;
    for (std::uint32_t n = 1; n < scan.tree->nodes.size(); ++n) queue_append(scan, n);
    const std::size_t count = scan.cleanup_queue.size();

    std::optional<Sender<RiskCheckAnswer>> answers;
    std::size_t asked = 0;
    const RiskCheckStarter starter = [&](std::vector<ScannedItem> items) {
        auto [sender, receiver] = make_channel<RiskCheckAnswer>();
        answers = sender;
        asked = items.size();
        return std::move(receiver);
    };
    CleanupState state;
    state.confirm_open = true;
    const auto now = std::chrono::steady_clock::now();
    ConfirmState* shown = hold_confirm_state(state, scans, 0, starter, now, std::chrono::hours(1));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->listing);
    EXPECT_FALSE(shown->check);
    EXPECT_FALSE(shown->rows.built);
    const auto confirm = [&] {
        (void)apply_confirm_answer(state, scans, 0, ConfirmAnswer{std::nullopt, true}, false, {});
        EXPECT_FALSE(state.cleanup_job);
        EXPECT_TRUE(state.confirm_state) << "the dialog stays open";
    };
    confirm();
    for (int i = 0; i < 60'000 && shown && !shown->check; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        shown = hold_confirm_state(state, scans, 0, starter, now, std::chrono::hours(1));
    }
    ASSERT_TRUE(shown && shown->check) << "the rows never arrived";
    EXPECT_FALSE(shown->listing);
    EXPECT_EQ(shown->rows.rows.size(), count);
    EXPECT_EQ(shown->rows.size, scan.cleanup_queue.bytes());
    EXPECT_EQ(asked, count);
    confirm();  // the check has not answered yet
    for (std::size_t i = 0; i < asked; ++i) {
        RiskCheckAnswer answer;
        answer.index = i;
        answers->send(std::move(answer));
    }
    shown = hold_confirm_state(state, scans, 0, starter, now, std::chrono::hours(1));
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->check);
    EXPECT_TRUE(shown->risky.empty());
}

}  // namespace
}  // namespace qf
