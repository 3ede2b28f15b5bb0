// Entry of the window module (see main.cpp): the icon drawing modes and the window.
#include <string>
#include <vector>

#include "app/render_icon_mode.h"
#include "app/toolbar_icons_mode.h"
#include "app/window_mode.h"

extern "C" __attribute__((visibility("default"))) int quenfarl_window_main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--render-icon") return qf::run_render_icon_mode(args);
    if (!args.empty() && args[0] == "--toolbar-icons") return qf::run_toolbar_icons_mode(args);
    return qf::run_window_mode(args);
}
