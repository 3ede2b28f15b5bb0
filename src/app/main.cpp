// Program entry: remove the copy an update left behind, then run a headless mode or the window.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/render_icon_mode.h"
#include "app/scan_mode.h"
#include "app/startup.h"
#include "app/window_mode.h"
#include "platform/open_file_limit.h"

int main(int argc, char** argv) {
    qf::remove_leftover_update_copy();
    qf::raise_open_file_limit();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--render-icon") return qf::run_render_icon_mode(args);
    if (!args.empty() && args[0] == "--scan") return qf::run_scan_mode(args);
    const int status = qf::run_window_mode(args);
    // Detached workers may still run: end without static destructors they could meet.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
