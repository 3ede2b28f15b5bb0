// Program entry: remove the copy an update left behind, then run the headless scan here, write
// a carried icon size (carried_icons.h) here, or load the window part this program carries
// inside itself (platform/embedded_module.h) and hand it everything else. The headless modes
// so never load the window's libraries.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/carried_icons.h"
#include "app/icon_request.h"
#include "app/scan_mode.h"
#include "app/startup.h"
#include "platform/embedded_module.h"
#include "platform/open_file_limit.h"

// The window module's bytes, placed by window_module.S.
extern "C" const unsigned char quenfarl_window_module[];
extern "C" const unsigned char quenfarl_window_module_end[];
// The carried icon files, placed by carried_icons.S.
extern "C" const unsigned char quenfarl_carried_icons[];
extern "C" const unsigned char quenfarl_carried_icons_end[];

int main(int argc, char** argv) {
    qf::remove_leftover_update_copy();
    qf::raise_open_file_limit();
    if (argc > 1 && std::strcmp(argv[1], "--scan") == 0) {
        const std::vector<std::string> args(argv + 1, argv + argc);
        return qf::run_scan_mode(args);
    }
    if (argc > 1 && std::strcmp(argv[1], "--render-icon") == 0) {
        const qf::IconRequest request = qf::icon_request(std::vector<std::string>(argv + 1, argv + argc));
        const std::span<const unsigned char> carried(quenfarl_carried_icons,
                                                     quenfarl_carried_icons_end - quenfarl_carried_icons);
        if (const auto png = qf::find_carried_icon(carried, request.size)) return qf::write_icon_file(request.out, *png);
    }
    const std::span<const unsigned char> module(quenfarl_window_module,
                                                quenfarl_window_module_end - quenfarl_window_module);
    const auto entry = qf::load_embedded_module(module, "quenfarl-window", "quenfarl_window_main");
    if (!entry) {
        std::fprintf(stderr, "Error: cannot load the window part of the program: %s\n", entry.error().text.c_str());
        return 1;
    }
    const int status = reinterpret_cast<int (*)(int, char**)>(*entry)(argc, argv);
    // Detached workers may still run: end without static destructors they could meet.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
