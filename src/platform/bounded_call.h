// Asking something of a file system that may never answer (a dead network or FUSE mount)
// without waiting for ever: the question runs on a detached thread, the asker waits a while.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/channel.h"
#include "platform/thread.h"

namespace qf {

// Runs `work` on a detached thread named `name` and waits at most `limit` for its answer.
// Nothing when it has not answered by then (the thread is left to finish on its own and its
// late answer is dropped).
template <class T>
std::optional<T> call_within(std::string_view name, std::chrono::milliseconds limit, std::function<T()> work) {
    auto [sender, receiver] = make_channel<T>();
    spawn_detached(name, [work, sender = std::move(sender)] { (void)sender.send(work()); });
    auto answer = receiver.recv_for(limit);
    if (answer) return std::move(*answer);
    return std::nullopt;
}

}  // namespace qf
