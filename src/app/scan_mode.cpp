#include "app/scan_mode.h"

#include <cstdio>

namespace qf {

int run_scan_mode(const std::vector<std::string>&) {
    std::fputs("Quenfarl: --scan is not available in this build yet\n", stderr);
    return 2;
}

}  // namespace qf
