// The window's close stops the duplicate search's workers as it stops the scans': its threads
// ("duplicates" and the "dupes-N" pool) end at their next file instead of reading on.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/app_frame.h"
#include "app/workers_at_close.h"
#include "cleanup/protection.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using test::frames_until;
using test::headless_app;
using test::TempDir;

// This process's threads of the duplicate search.
int finder_threads() {
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "comm");
        std::string name;
        std::getline(in, name);
        n += name == "duplicates" || name.starts_with("dupes-");
    }
    return n;
}

TEST(WorkersAtClose, TheRunningDuplicateSearchStops) {
    TempDir dir;
    // Equal but for a byte deep inside: every file is read whole, which takes a while.
    std::string big(96u << 20, 'b');
    for (int i = 0; i < 6; ++i) {
        big[80u << 20] = static_cast<char>('a' + i);
        dir.write_file("big/part" + std::to_string(i) + ".bin", big);
    }
    test::HeadlessFrame frame;
    auto app = headless_app({dir.path.string()});
    ASSERT_TRUE(frames_until(*app, [&] { return app->view.showing_rings; }));
    const int before = finder_threads();
    start_duplicate_search(app->dupes, &app->home.scans[0], app->repaint, 0, is_system_path);
    ASSERT_TRUE(app->dupes.dupes_state && app->dupes.dupes_state->dupes_job);
    const std::shared_ptr<DupeProgress> progress = app->dupes.dupes_state->dupes_job->progress;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (finder_threads() <= before + 1 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(finder_threads(), before + 1) << "the search and its pool run";

    stop_workers_at_close(*app);
    EXPECT_TRUE(progress->cancel.load());
    EXPECT_FALSE(app->dupes.dupes_state);
    // Gone at their next file or read (a generous bound, not a measure).
    const auto stopped_by = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (finder_threads() > before && std::chrono::steady_clock::now() < stopped_by)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(finder_threads(), before);
}

}  // namespace
}  // namespace qf
