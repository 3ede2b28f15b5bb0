// bench_startup [FOLDER]: start to first frame of the window with the full font chain, and to
// the first frame that shows the folder's rings, with FOLDER (default an empty folder) as the
// command-line folder. Run under an X server (xvfb-run bench_startup). Each run is a fresh
// process, timed from just before it is started on the system-wide monotonic clock: to the
// end of its first frame's interface code, and to the end of the drawn frame in which the
// rings page first shows (the window closes then). Beside them, the scan's own time (its walk
// and tree build, as the scanner measured it): the rings cannot show before the scan ends.
// Runs alternate between the scan started before the window is made (as the program does) and
// started once the application record exists (as it did before); prints every run and the
// medians of each, beside the goal. A third kind of run (the scan started early) keeps the window
// open while the rings grow in and prints the longest time between two frames in their first
// 0.8 s after the frame that first shows them: what the user sees as a stall of the animation. With STARTUP_BEFORE naming another build of this program,
// that build's runs alternate with this one's. The window's icon comes from the icon files
// carried as the program carries them, and its toolbar icons are drawn as the program draws
// them, by another copy of this program ("--toolbar-icons").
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
#include "app/toolbar_icons_mode.h"
#include "app/window_start.h"
#include "core/display_path.h"
#include "app/window_icon.h"
#include "home/scan_jobs.h"
#include "ui/icon_textures.h"
#include "ui/window.h"

extern char** environ;

namespace {

double mono_secs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// How long the "settle" runs watch the rings grow in (the grow-in takes 0.9 s).
constexpr double GROW_IN_WATCHED_SECS = 0.8;

// The window as the program opens it, closed at the frame that first shows the rings, or
// (`settle`) once they have grown in for a while.
int child(const std::string& folder, bool early, bool settle) {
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
        // The toolbar's icons as the program draws them: in another copy of this program.
        app->ui.icons.upload = qf::upload_gl_texture;
        app->ui.icons.draw_set = qf::draw_toolbar_icons_elsewhere;
        app->ui.icons.repaint = repaint;
    };
    hooks.keys = [&]() -> qf::KeyInput& { return app->ui.keys; };
    // The first frame shows the scan starting; the folder's (empty) rings follow once the
    // scanner's message wakes the window.
    double first_frame = 0, rings_shown = 0, frame_started = 0, longest_gap = 0;
    hooks.before_frame = [&] {
        const double now = mono_secs();
        // From the frame after the one that first shows the rings: that one may also be the
        // window's first frame, whose drawing is the start's cost (measured above).
        if (rings_shown > 0 && frame_started > rings_shown && frame_started - rings_shown < GROW_IN_WATCHED_SECS)
            longest_gap = std::max(longest_gap, now - frame_started);
        frame_started = now;
        return qf::app_prepare_frame(*app);
    };
    int frames = 0;
    hooks.frame = [&] {
        if (++frames == 2) qf::end_window_start(start);
        qf::FrameOutcome outcome = qf::app_update(*app, ImGui::GetTime());
        if (first_frame == 0) first_frame = mono_secs();
        if (rings_shown == 0 && app->view.showing_rings) rings_shown = frame_started;
        outcome.close = app->view.showing_rings && (!settle || frame_started - rings_shown >= GROW_IN_WATCHED_SECS);
        return outcome;
    };
    hooks.closing = [&] {
        const double closed = mono_secs();
        double scan_secs = 0;
        if (const auto shown = app->view.current_scan; shown && *shown < app->home.scans.size())
            if (const auto& tree = app->home.scans[*shown].tree) scan_secs = tree->secs;
        std::printf("%.6f %.6f %.6f %.6f\n", first_frame, closed, scan_secs, longest_gap);
    };
    if (!qf::run_window(options, repaint, hooks)) return 1;
    std::fflush(stdout);
    std::_Exit(0);
}

// One build's child processes and their figures, per mode.
struct Build {
    std::string exe;
    const char* name = "";
    std::vector<double> times[2], rings_times[2], scan_times[2];
    std::vector<double> longest_gaps;  // the settle runs'
};

constexpr int LATE = 0, EARLY = 1, SETTLE = 2;

// Runs one child of `build` and records its figures; false when it showed no window.
bool run_child(Build& build, const std::string& folder, int mode, int run) {
    const char* modes[3] = {"late", "early", "settle"};
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    char* child_argv[] = {const_cast<char*>(build.exe.c_str()), const_cast<char*>("--child"),
                          const_cast<char*>(modes[mode]), const_cast<char*>(folder.c_str()), nullptr};
    const double start = mono_secs();
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, build.exe.c_str(), &actions, nullptr, child_argv, environ) == 0;
    close(pipe_fds[1]);
    std::string out;
    char buf[128];
    for (ssize_t n; spawned && (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    if (spawned) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    if (out.empty()) return false;
    char* rest = nullptr;
    if (mode == SETTLE) {
        for (int skipped = 0; skipped < 3; ++skipped) (void)std::strtod(skipped == 0 ? out.c_str() : rest, &rest);
        char* end = nullptr;
        const double gap = std::strtod(rest, &end);
        if (end == rest) return true;  // an older build closes at the rings
        build.longest_gaps.push_back(gap);
        std::printf("%s, run %d: longest time between two frames while the rings grow in %.0f ms\n", build.name,
                    run + 1, gap * 1000);
        return true;
    }
    build.times[mode].push_back(std::strtod(out.c_str(), &rest) - start);
    build.rings_times[mode].push_back(std::strtod(rest, &rest) - start);
    // An older build prints no scan time.
    char* end = nullptr;
    const double scan = std::strtod(rest, &end);
    if (end != rest) build.scan_times[mode].push_back(scan);
    std::printf("%s, run %d, scan started %s: start to first frame %.0f ms, to the rings %.0f ms", build.name,
                run + 1, modes[mode], build.times[mode].back() * 1000, build.rings_times[mode].back() * 1000);
    if (end != rest) std::printf(" (scan %.0f ms)", scan * 1000);
    std::printf("\n");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--child")
        return child(argv[3], std::string(argv[2]) != "late", std::string(argv[2]) == "settle");
    if (argc >= 2 && std::string(argv[1]) == "--toolbar-icons")
        return qf::run_toolbar_icons_mode(std::vector<std::string>(argv + 1, argv + argc));
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "quenfarl-bench-empty";
    if (argc == 2) {
        folder = std::filesystem::absolute(argv[1]);
    } else {
        std::filesystem::create_directories(folder);
    }
    // STARTUP_BEFORE names another build of this benchmark: its runs alternate with this
    // build's, one after the other, so that a change of the machine's load hits both alike.
    std::vector<Build> builds;
    const auto add = [&builds](std::string exe, const char* name) {
        builds.emplace_back();
        builds.back().exe = std::move(exe);
        builds.back().name = name;
    };
    if (const char* before = std::getenv("STARTUP_BEFORE"); before && *before) add(before, "before");
    add("/proc/self/exe", builds.empty() ? "this build" : "after");
    const std::string folder_text = folder.string();
    for (int round = 0; round < 21; ++round) {
        for (Build& build : builds) {
            if (!run_child(build, folder_text, round % 3, round / 3)) {
                std::fprintf(stderr, "%s: the window did not start (is there an X server?)\n", build.exe.c_str());
                return 1;
            }
        }
    }
    const auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2] * 1000;
    };
    const char* modes[2] = {"late", "early"};
    for (Build& build : builds) {
        for (int mode = 0; mode < 2; ++mode) {
            std::printf("%s, scan started %s: median start to first frame %.0f ms (goal 500 ms), to the first frame "
                        "showing the rings of %s %.0f ms (goal 300 ms)",
                        build.name, modes[mode], median(build.times[mode]), folder.c_str(),
                        median(build.rings_times[mode]));
            if (!build.scan_times[mode].empty()) std::printf(", of the scan itself %.0f ms", median(build.scan_times[mode]));
            std::printf("\n");
        }
        if (!build.longest_gaps.empty())
            std::printf("%s: median of the longest time between two frames while the rings grow in %.0f ms\n",
                        build.name, median(build.longest_gaps));
    }
    return 0;
}
