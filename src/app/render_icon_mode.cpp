#include "app/render_icon_mode.h"

#include <cstdio>

namespace qf {

int run_render_icon_mode(const std::vector<std::string>&) {
    std::fputs("Quenfarl: --render-icon is not available in this build yet\n", stderr);
    return 2;
}

}  // namespace qf
