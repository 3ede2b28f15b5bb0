#include "platform/session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace qf {
namespace {

constexpr const char* ADDRESS_VARIABLE = "DBUS_SESSION_BUS_ADDRESS";
// Not a transport the bus libraries know: connecting fails with no system call made.
constexpr const char* ABSENT_ADDRESS = "absent:";

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// dbus-launch where the bus library looks for it: its own install folder, then the search path.
bool launcher_exists() {
    if (::access("/usr/bin/dbus-launch", X_OK) == 0) return true;
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        const std::string candidate = std::string(folder.empty() ? "." : folder) + "/dbus-launch";
        if (::access(candidate.c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace

bool mark_session_bus_absent() {
    // Even an empty address is the environment's own, and what it leads to is left as it is.
    if (std::getenv(ADDRESS_VARIABLE)) return false;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && exists(std::string(runtime) + "/bus"))
        return false;
    if (launcher_exists()) return false;
    return ::setenv(ADDRESS_VARIABLE, ABSENT_ADDRESS, 0) == 0;
}

void clear_session_bus_mark() {
    const char* value = std::getenv(ADDRESS_VARIABLE);
    if (value && std::string_view(value) == ABSENT_ADDRESS) ::unsetenv(ADDRESS_VARIABLE);
}

}  // namespace qf
