#include "update/update_check_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "settings/text_lookup.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using test::EnvGuard;
using test::TempDir;

TEST(UpdateCheckDue, OnlyWhenEnabledAndADayHasPassed) {
    Settings on;
    on.check_updates = true;
    const Settings off;
    const std::int64_t now = 1'800'000'000;
    struct Case {
        const Settings* settings;
        std::uint64_t last;
        std::int64_t now;
        bool due;
    };
    const Case cases[] = {
        {&on, 0, now, true},
        {&on, now - 86'400, now, true},
        {&on, now - 86'399, now, false},
        {&on, now + 5, now, false},  // a check time in the future: no time has elapsed
        {&on, 0, -1, false},         // a clock before 1970
        {&off, 0, now, false},
    };
    for (const auto& c : cases) EXPECT_EQ(update_check_due(*c.settings, c.last, c.now), c.due) << c.last;
}

UpdateState with_answer(UpdateCheckResult answer, bool manual) {
    auto [sender, receiver] = make_channel<UpdateCheckResult>();
    sender.send(std::move(answer));
    UpdateState state;
    state.update_check_job = UpdateCheckJob{std::move(receiver), manual};
    return state;
}

UpdateCheckResult available(const std::string& version) {
    UpdateCheckResult result;
    result.kind = UpdateCheckResult::Kind::Available;
    result.info.version = version;
    return result;
}

TEST(PollUpdateCheck, AppliesEachAnswer) {
    CURRENT_LANGUAGE = Language::En;
    {  // up to date: the offer goes, the time is stored
        auto state = with_answer({}, false);
        state.available_update = UpdateInfo{"9", {}, {}, "https://d", {}, {}};
        poll_update_check(state, 1000);
        EXPECT_FALSE(state.update_check_job);
        EXPECT_FALSE(state.available_update);
        EXPECT_EQ(state.last_update_check, 1000u);
        EXPECT_EQ(state.update_status, "Up to date (v0.5.5)");
    }
    for (const bool manual : {false, true}) {  // only a manual check shows a dismissed version again
        auto state = with_answer(available("1.0.0"), manual);
        state.dismissed_update_version = "1.0.0";
        poll_update_check(state, 1000);
        EXPECT_EQ(state.available_update->version, "1.0.0");
        EXPECT_EQ(state.update_status, "v1.0.0 available");
        EXPECT_EQ(state.dismissed_update_version.has_value(), !manual);
    }
    for (const bool manual : {false, true}) {  // a failure changes only a manual check's status
        UpdateCheckResult failed;
        failed.kind = UpdateCheckResult::Kind::Failed;
        failed.text = "curl: (6) nope";
        auto state = with_answer(failed, manual);
        state.last_update_check = 5;
        state.update_status = "before";
        state.available_update = UpdateInfo{"9", {}, {}, "https://d", {}, {}};
        poll_update_check(state, 1000);
        EXPECT_EQ(state.update_status, manual ? "curl: (6) nope" : "before");
        EXPECT_EQ(state.last_update_check, 5u);
        EXPECT_TRUE(state.available_update);
    }
    {  // nothing yet: the job stays
        auto [sender, receiver] = make_channel<UpdateCheckResult>();
        UpdateState state;
        state.update_check_job = UpdateCheckJob{std::move(receiver), true};
        poll_update_check(state, 1000);
        EXPECT_TRUE(state.update_check_job);
        EXPECT_EQ(state.last_update_check, 0u);
    }
}

void poll_until_answered(UpdateState& state) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (state.update_check_job && std::chrono::steady_clock::now() < deadline) {
        poll_update_check(state, 2000);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST(SpawnUpdateCheck, RunsOneCheckAtATimeAndWakesTheWindow) {
    CURRENT_LANGUAGE = Language::En;
    TempDir bin;
    const EnvGuard path("PATH", (bin.path.string() + ":/usr/bin:/bin").c_str());
    // The stand-in waits for the test to let it answer, so the second request meets a check in flight.
    const auto go = bin.path / "go";
    test::write_stand_in_program(bin.path, "curl",
                                 "while [ ! -e '" + go.string() + "' ]; do sleep 0.01; done\n"
                                 "echo '{\"version\": \"0.6.0\"}'");
    UpdateState state;
    std::atomic<int> wakes = 0;
    RepaintHandle repaint;
    repaint.connect([&] { ++wakes; });
    Settings settings;
    settings.check_updates = true;
    UpdateConfig config;
    config.manifest_url = "https://updates.invalid/latest.json";  // the stand-in answers for it
    start_update_check_if_due(state, settings, repaint, 1'800'000'000, config);
    ASSERT_TRUE(state.update_check_job);
    EXPECT_FALSE(state.update_check_job->manual);
    EXPECT_EQ(state.update_status, std::nullopt);  // an automatic check shows nothing yet
    state.update_status = "earlier";
    spawn_update_check(state, repaint, true, config);  // ignored while the first runs
    EXPECT_EQ(state.update_status, "earlier");
    EXPECT_FALSE(state.update_check_job->manual);
    bin.write_file("go");
    poll_until_answered(state);
    ASSERT_FALSE(state.update_check_job);
    EXPECT_EQ(state.available_update->version, "0.6.0");
    EXPECT_EQ(state.last_update_check, 2000u);
    // The worker asks for the repaint right after sending, so it may land a moment later.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (wakes.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    repaint.disconnect();
    EXPECT_EQ(wakes.load(), 1);

    spawn_update_check(state, repaint, true, config);
    EXPECT_EQ(state.update_status, "Checking…");
    EXPECT_TRUE(state.update_check_job->manual);
    poll_until_answered(state);

    settings.check_updates = false;
    start_update_check_if_due(state, settings, repaint, 1'900'000'000, config);
    EXPECT_FALSE(state.update_check_job);
}

// A build made without an update address (the default) has nothing to ask: no check starts and
// curl never runs; a check asked for by hand says why instead of showing curl's failure.
TEST(SpawnUpdateCheck, ABuildWithoutAnUpdateAddressNeverRunsCurl) {
    CURRENT_LANGUAGE = Language::En;
    TempDir bin;
    const EnvGuard path("PATH", (bin.path.string() + ":/usr/bin:/bin").c_str());
    const auto ran = bin.path / "ran";
    test::write_stand_in_program(bin.path, "curl", "touch '" + ran.string() + "'; exit 6");
    const UpdateConfig no_address;
    Settings settings;
    settings.check_updates = true;
    UpdateState state;
    start_update_check_if_due(state, settings, RepaintHandle{}, 1'800'000'000, no_address);
    EXPECT_FALSE(state.update_check_job);
    EXPECT_EQ(state.update_status, std::nullopt);  // an automatic check says nothing
    spawn_update_check(state, RepaintHandle{}, true, no_address);
    EXPECT_FALSE(state.update_check_job);
    EXPECT_EQ(state.update_status, "This build has no update address; your distribution updates it");
    EXPECT_EQ(built_in_update_config().manifest_url, "") << "the default build has no address";
    spawn_update_check(state, RepaintHandle{}, true);
    EXPECT_FALSE(state.update_check_job);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(ran));
}

}  // namespace
}  // namespace qf
