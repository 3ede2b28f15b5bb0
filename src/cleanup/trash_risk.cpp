/*
 * Finds out which queued nodes have no usable Trash, in a streaming and a blocking form. The
 * streaming form examines each scanned item, tests it against the protection rules, asks for its
 * Trash and sends one answer per item through a channel. The blocking form asks only about paths
 * and gathers the replies until a deadline. Both ask on a detached thread that owns copies of its
 * input, so a caller can go on while a file system hangs. A failed send tells that thread that its
 * receiver is gone, and it stops.
 */
#include "cleanup/trash_risk.h"

#include <utility>

#include "core/tree_query.h"
#include "platform/channel.h"
#include "platform/thread.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

using Answer = std::pair<std::size_t, std::optional<TrashUnavailable>>;

// Any value other than Network gets the off-drive words.
std::string reason_text(TrashUnavailable why) {
    return tr(current_language(), why == TrashUnavailable::Network ? "risk.network" : "risk.off_drive");
}

}  // namespace

// Goes from reaching the item, over the protection rules, to the Trash question, and returns at
// the first refusal. An item that passes the rules but has no Trash therefore carries both an
// identity and a reason.
RiskCheckAnswer check_trash_risk(const ScannedItem& item, const TrashSetup& setup, const ProtectionContext& context) {
    RiskCheckAnswer answer;
    const ExaminedItem examined = examine_scanned_item(item);
    if (!examined.resolved) {
        // An unreachable item, or one with no change set, falls through to the unconfirmed text.
        const char* key = examined.change == ItemChange::Gone ? "trash.gone"
                          : examined.change == ItemChange::Changed ? "protect.changed"
                                                                   : "trash.unconfirmed";
        answer.reason = tr(current_language(), key);
        return answer;
    }
    // Refers into `examined`, which has to live until the Trash question below has used the parent
    // descriptor.
    const BeneathItem& at = *examined.resolved;
    ItemFacts facts{at.real, identity_of(at.item), at.mount_top, {}, false};
    // The scan stores mounts relative to its root: root /data with mount a/b becomes /data/a/b.
    for (const auto& mount : item.skipped_mounts) facts.skipped_mounts.push_back(item.root / mount);
    if (const auto reason = protection_of(facts, context)) {
        // Protected now (a mount placed inside it since it was queued, say): it stays.
        answer.reason = protection_text(*reason, facts, context);
        return answer;
    }
    answer.identity = facts.identity;
    answer.cloud = is_cloud_item(facts.canonical, context);
    answer.caution = is_system_path_for(facts.canonical, context);
    if (const auto why = trash_unavailable_at(at.parent.fd, at.real.parent_path(), at.name, setup))
        answer.reason = reason_text(*why);
    return answer;
}

Receiver<RiskCheckAnswer> start_trash_risk_check_with(std::vector<ScannedItem> items, RiskProbe probe,
                                                      RepaintHandle repaint) {
    auto [sender, receiver] = make_channel<RiskCheckAnswer>();
    auto body = [items = std::move(items), probe = std::move(probe), sender, repaint]() {
        for (std::size_t i = 0; i < items.size(); ++i) {
            RiskCheckAnswer answer = probe(items[i]);
            // Set here, so a probe need not know its item's position.
            answer.index = i;
            const bool delivered = sender.send(std::move(answer));
            // Requested after the send, so that the repaint it causes can already find the answer.
            repaint.request();
            if (!delivered) return;  // nobody waits any more
        }
    };
    spawn_detached("trash-risk", std::move(body));
    // A structured binding is not moved implicitly on return, hence the explicit move.
    return std::move(receiver);
}

Receiver<RiskCheckAnswer> start_trash_risk_check(std::vector<ScannedItem> items, TrashSetup setup,
                                                 RepaintHandle repaint) {
    // The context is read on the worker, once for the whole list.
    auto context = std::make_shared<std::optional<ProtectionContext>>();
    // The lambda's own captures are const when it is called, so the context sits behind a pointer
    // through which the first call can still fill it. An empty list never reads it.
    RiskProbe probe = [setup = std::move(setup), context](const ScannedItem& item) {
        if (!*context) *context = read_protection_context();
        return check_trash_risk(item, setup, **context);
    };
    return start_trash_risk_check_with(std::move(items), std::move(probe), std::move(repaint));
}

std::vector<RiskyItem> trash_risk_with(std::span<const std::uint32_t> queue, const ScanRecord& scan,
                                       TrashCheck check, std::chrono::milliseconds limit) {
    // Kept in step with `paths`: if the queue is 4, 9, 12 and 9 has no path, index 1 means node 12
    // in both.
    std::vector<std::uint32_t> nodes;
    std::vector<std::filesystem::path> paths;
    for (const std::uint32_t node : queue) {
        if (auto path = node_path(scan.tree->nodes, node)) {
            nodes.push_back(node);
            paths.push_back(std::move(*path));
        }
    }
    // An item not answered for before the limit has no Trash anyone confirmed, so it is risky
    // too; its reason says so rather than guessing why the file system was silent.
    std::vector<bool> answered(paths.size(), false);
    // An empty entry means that a Trash takes the item, which is why `answered` has to tell it
    // apart from silence.
    std::vector<std::optional<TrashUnavailable>> answers(paths.size());
    auto [sender, receiver] = make_channel<Answer>();
    // Copies the paths, since the thread may still be stuck in a check after this function has
    // returned.
    auto body = [paths, check, sender = std::move(sender)]() {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (!sender.send(Answer{i, check(paths[i])})) return;  // nobody waits any more
        }
    };
    spawn_detached("trash-risk", std::move(body));
    // One deadline for the whole list, not one per item: with a limit of 3000 ms and a third item
    // that hangs, the wait ends at 3000 ms with the first two answers kept.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (std::size_t got = 0; got < paths.size(); ++got) {
        auto answer = receiver.recv_until(deadline);
        if (!answer) break;
        answered[answer->first] = true;
        answers[answer->first] = answer->second;
    }

    std::vector<RiskyItem> out;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Only an answer that names no obstacle clears an item.
        if (answered[i] && !answers[i]) continue;
        out.push_back(RiskyItem{nodes[i], answered[i] ? reason_text(*answers[i])
                                                      : tr(current_language(), "risk.unanswered")});
    }
    return out;
}

std::vector<RiskyItem> trash_risk(std::span<const std::uint32_t> queue, const ScanRecord& scan,
                                  const TrashSetup& setup, std::chrono::milliseconds limit) {
    // The setup is captured by value because the check can outlast this call when the limit runs
    // out.
    return trash_risk_with(
        queue, scan, [setup](const std::filesystem::path& path) { return trash_unavailable(path, setup); }, limit);
}

}  // namespace qf
