// A desktop session without a session bus that nothing could start: the libraries that look
// for one then fail at once instead of forking the process to try.
#pragma once

namespace qf {

// When the environment names no session bus, the user's runtime folder holds none and no
// dbus-launch exists to start one, names an address that fails without a fork in
// DBUS_SESSION_BUS_ADDRESS (the bus library otherwise forks the whole process to look for
// dbus-launch, in vain) and returns true. Call it before any other thread runs: it changes
// the environment.
bool mark_session_bus_absent();

// Takes the address set by mark_session_bus_absent out of the environment again, so that
// the programs started later look for a bus as they would have.
void clear_session_bus_mark();

}  // namespace qf
