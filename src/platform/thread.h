// Named, detached worker threads. Workers are never joined; the process's end waits briefly
// only for those that hold it open (hold_process_open). Two broken invariants end the program
// here, with its own message, for every worker alike: a thread that cannot be started, and a
// worker that lets an exception out (failures are values; a throw is a fault).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qf {

// Starts `body` on a new detached thread named `name` (at most 15 bytes are kept). When no
// thread can be started the program ends with "spawn <name> thread" (the hyphens of the name
// read as spaces; "failed to spawn thread" for an unnamed one). Whatever `body` throws ends
// the program with "<name> thread failed: " and the exception's text.
void spawn_detached(std::string_view name, std::function<void()> body);

// The messages of those two ends, for a thread named `name`.
std::string failed_start_message(std::string_view name);
std::string thrown_message(std::string_view name, std::string_view what);

// Held by a worker for as long as its work must finish before the process ends: a scan runs
// the parallel pool's work and the libraries' shared state, which the process's end tears
// down under a thread still using it. Taken where the worker is started, so a worker that has
// not begun yet counts too; let go when the worker's body is over.
std::shared_ptr<void> hold_process_open();

// Waits until no worker holds the process open, at most `limit`; false when one still does.
bool wait_for_held_workers(std::chrono::milliseconds limit);

// A broken invariant: prints `message` to standard error and ends the process at once.
[[noreturn]] void die(std::string_view message);

}  // namespace qf
