#include "platform/session_bus.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace qf {
namespace {

std::optional<std::string> bus_address() {
    const char* value = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// What the bus library could still find decides whether the address is set: each case is run
// with an empty runtime folder and a search path of one empty folder, changed by one thing.
TEST(SessionBus, AddressIsSetOnlyWhenNoBusCanBeFound) {
    if (::access("/usr/bin/dbus-launch", X_OK) == 0) GTEST_SKIP() << "this system has dbus-launch";
    struct Case {
        const char* name;
        const char* address;  // in the environment before
        bool runtime_bus;     // a "bus" in the runtime folder
        bool launcher;        // dbus-launch on the search path
        bool marked;
    };
    const Case cases[] = {
        {"nothing to find", nullptr, false, false, true},
        {"an empty address is the environment's own", "", false, false, false},
        {"address named", "unix:path=/run/user/0/bus", false, false, false},
        {"runtime folder's bus", nullptr, true, false, false},
        {"dbus-launch can start one", nullptr, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir runtime, bin;
        if (c.runtime_bus) runtime.write_file("bus");
        if (c.launcher) test::write_stand_in_program(bin.path, "dbus-launch", "exit 1");
        test::EnvGuard address("DBUS_SESSION_BUS_ADDRESS", c.address);
        test::EnvGuard runtime_dir("XDG_RUNTIME_DIR", runtime.path.c_str());
        test::EnvGuard path("PATH", bin.path.c_str());
        const std::optional<std::string> before = bus_address();
        EXPECT_EQ(mark_session_bus_absent(), c.marked);
        if (c.marked) {
            ASSERT_TRUE(bus_address().has_value());
            EXPECT_NE(*bus_address(), "");
            clear_session_bus_mark();
            EXPECT_EQ(bus_address(), std::nullopt);
        } else {
            EXPECT_EQ(bus_address(), before);
            clear_session_bus_mark();
            EXPECT_EQ(bus_address(), before);
        }
    }
}

}  // namespace
}  // namespace qf
