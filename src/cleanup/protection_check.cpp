/*
 * Runs the protection rules over a batch on a detached thread and sends the verdicts back through
 * a channel, one per item and in the items' order.
 */
#include "cleanup/protection_check.h"

#include <utility>

#include "cleanup/protection.h"
#include "platform/thread.h"

namespace qf {

QueueVerdicts check_protection_batch(std::span<const ScannedItem> items) {
    QueueVerdicts verdicts;
    const ProtectionContext context = read_protection_context();
    verdicts.protection.reserve(items.size());
    for (const ScannedItem& item : items) verdicts.protection.push_back(protected_reason(item, context));
    return verdicts;
}

Receiver<QueueVerdicts> start_protection_check(std::vector<ScannedItem> items, const RepaintHandle& repaint) {
    auto [sender, receiver] = make_channel<QueueVerdicts>();
    spawn_detached("protect-check", [items = std::move(items), repaint, sender = std::move(sender)]() mutable {
        sender.send(check_protection_batch(items));
        // Asked for after the send, so the frame it wakes can already find the answer.
        repaint.request();
    });
    // A structured binding is not moved implicitly on return, so the move is spelled out.
    return std::move(receiver);
}

}  // namespace qf
