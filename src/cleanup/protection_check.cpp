#include "cleanup/protection_check.h"

#include <utility>

#include "cleanup/protection.h"
#include "platform/thread.h"

namespace qf {

QueueVerdicts check_protection_batch(std::span<const std::filesystem::path> paths) {
    QueueVerdicts verdicts;
    const ProtectionContext context = read_protection_context();
    verdicts.protection.reserve(paths.size());
    for (const std::filesystem::path& path : paths) verdicts.protection.push_back(protected_reason(path, context));
    return verdicts;
}

Receiver<QueueVerdicts> start_protection_check(std::vector<std::filesystem::path> paths, const RepaintHandle& repaint) {
    auto [sender, receiver] = make_channel<QueueVerdicts>();
    spawn_detached("protect-check", [paths = std::move(paths), repaint, sender = std::move(sender)]() mutable {
        sender.send(check_protection_batch(paths));
        repaint.request();
    });
    return std::move(receiver);
}

}  // namespace qf
