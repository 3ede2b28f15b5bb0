// Whether spawn_detached may start a thread now. The program's own definition always
// allows it; a test executable that defines this function replaces it at link time, to
// show what callers do when no thread can be started.
#pragma once

namespace qf {

bool thread_spawn_allowed();

}  // namespace qf
