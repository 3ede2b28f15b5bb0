// Queueing in tests that do not run frames: the protection check answers on the calling
// thread, so a queue request is carried out before it returns.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/app.h"
#include "app/cleanup_actions.h"
#include "cleanup/protection_check.h"

namespace qf::test {

inline void check_protection_at_once(App& app) {
    app.cleanup.protection_starter = [](std::vector<ScannedItem> items) {
        auto [sender, receiver] = make_channel<QueueVerdicts>();
        sender.send(check_protection_batch(items));
        return std::move(receiver);
    };
}

// True when `node` is in the shown scan's queue afterwards.
inline bool queue_at_once(App& app, std::uint32_t node) {
    check_protection_at_once(app);
    queue_node_for_cleanup(app, node);
    const auto shown = app.view.current_scan;
    if (!shown || *shown >= app.home.scans.size()) return false;
    const auto& queue = app.home.scans[*shown].cleanup_queue;
    return std::ranges::find(queue, node) != queue.end();
}

}  // namespace qf::test
