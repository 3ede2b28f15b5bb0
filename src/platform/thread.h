// Named, detached worker threads. Workers are never joined: closing the window neither
// waits for nor cancels them, so a start that fails is the caller's to decide
// (end the program with its message, or do the work on the calling thread).
#pragma once

#include <functional>
#include <string_view>

namespace qf {

// Starts `body` on a new detached thread named `name` (at most 15 bytes are kept).
// Returns false, without running `body`, when the thread cannot be started.
[[nodiscard]] bool spawn_detached(std::string_view name, std::function<void()> body);

// A broken invariant: prints `message` to standard error and ends the process at once.
[[noreturn]] void die(std::string_view message);

}  // namespace qf
