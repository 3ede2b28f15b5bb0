// bench_startup [FOLDER]: start to first frame of the window with the full font chain, and to
// the first frame that shows the folder's rings, with FOLDER (default an empty folder) as the
// command-line folder. Run under an X server (xvfb-run bench_startup). Each run is a fresh
// process, timed from just before it is started on the system-wide monotonic clock: to the
// end of its first frame's interface code, and to the end of the drawn frame in which the
// rings page first shows (the window closes then). Beside them, the scan's own time (its walk
// and tree build, as the scanner measured it): the rings cannot show before the scan ends.
// Runs alternate between the scan started before the window is made (as the program does) and
// started once the application record exists (as it did before); prints every run and the
// medians of each, beside the goal. The window's icon comes from the icon files carried as the
// program carries them.
#include <imgui.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_update.h"
#include "app/create_app.h"
#include "app/window_start.h"
#include "core/display_path.h"
#include "app/window_icon.h"
#include "home/scan_jobs.h"
#include "ui/window.h"

extern char** environ;

namespace {

double mono_secs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The window as the program opens it, closed after its first frame.
int child(const std::string& folder, bool early) {
    qf::RepaintHandle repaint;
    qf::WindowStart start = qf::begin_window_start({folder}, repaint, early);
    qf::WindowOptions options;
    options.title = "Quenfarl";
    options.width = 1360;
    options.height = 860;
    options.min_width = 820;
    options.min_height = 520;
    options.icon = [] {
        auto icon = qf::window_icon();
        return icon ? std::move(icon->rgba) : std::vector<std::uint8_t>{};
    };
    options.icon_size = qf::WINDOW_ICON_SIZE;
    std::unique_ptr<qf::App> app;
    qf::WindowHooks hooks;
    hooks.create = [&](float scale) {
        app = qf::create_app({{folder}, std::nullopt, scale, repaint, std::nullopt, std::move(start.early_scans)});
    };
    hooks.keys = [&]() -> qf::KeyInput& { return app->ui.keys; };
    hooks.before_frame = [&] { return qf::app_prepare_frame(*app); };
    // The first frame shows the scan starting; the folder's (empty) rings follow once the
    // scanner's message wakes the window.
    double first_frame = 0;
    int frames = 0;
    hooks.frame = [&] {
        if (++frames == 2) qf::end_window_start(start);
        qf::FrameOutcome outcome = qf::app_update(*app, ImGui::GetTime());
        if (first_frame == 0) first_frame = mono_secs();
        outcome.close = app->view.showing_rings;
        return outcome;
    };
    hooks.closing = [&] {
        const double closed = mono_secs();
        double scan_secs = 0;
        if (const auto shown = app->view.current_scan; shown && *shown < app->home.scans.size())
            if (const auto& tree = app->home.scans[*shown].tree) scan_secs = tree->secs;
        std::printf("%.6f %.6f %.6f\n", first_frame, closed, scan_secs);
    };
    if (!qf::run_window(options, repaint, hooks)) return 1;
    std::fflush(stdout);
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--child") return child(argv[3], std::string(argv[2]) == "early");
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "quenfarl-bench-empty";
    if (argc == 2) {
        folder = std::filesystem::absolute(argv[1]);
    } else {
        std::filesystem::create_directories(folder);
    }
    std::vector<double> times[2], rings_times[2], scan_times[2];
    const char* modes[2] = {"late", "early"};
    for (int round = 0; round < 14; ++round) {
        const int run = round / 2, mode = round % 2;
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return 1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        const std::string folder_text = folder.string();
        char* child_argv[] = {argv[0], const_cast<char*>("--child"), const_cast<char*>(modes[mode]),
                              const_cast<char*>(folder_text.c_str()), nullptr};
        const double start = mono_secs();
        pid_t pid = 0;
        if (posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, child_argv, environ) != 0) return 1;
        close(pipe_fds[1]);
        std::string out;
        char buf[128];
        for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
        close(pipe_fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        if (out.empty()) {
            std::fprintf(stderr, "the window did not start (is there an X server?)\n");
            return 1;
        }
        char* rest = nullptr;
        times[mode].push_back(std::strtod(out.c_str(), &rest) - start);
        rings_times[mode].push_back(std::strtod(rest, &rest) - start);
        scan_times[mode].push_back(std::strtod(rest, nullptr));
        std::printf("run %d, scan started %s: start to first frame %.0f ms, to the rings %.0f ms (scan %.0f ms)\n",
                    run + 1, modes[mode], times[mode].back() * 1000, rings_times[mode].back() * 1000,
                    scan_times[mode].back() * 1000);
    }
    const auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2] * 1000;
    };
    for (int mode = 0; mode < 2; ++mode) {
        std::printf("scan started %s: median start to first frame %.0f ms (goal 500 ms), to the first frame "
                    "showing the rings of %s %.0f ms (goal 300 ms), of the scan itself %.0f ms\n",
                    modes[mode], median(times[mode]), folder.c_str(), median(rings_times[mode]),
                    median(scan_times[mode]));
    }
    return 0;
}
