// Named, detached worker threads. Workers are never joined, so a start that fails is the
// caller's to decide (end the program with its message, or do the work on the calling thread);
// the process's end waits briefly only for those that hold it open (hold_process_open).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

namespace qf {

// Starts `body` on a new detached thread named `name` (at most 15 bytes are kept).
// Returns false, without running `body`, when the thread cannot be started.
[[nodiscard]] bool spawn_detached(std::string_view name, std::function<void()> body);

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
