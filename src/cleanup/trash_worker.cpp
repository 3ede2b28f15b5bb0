#include "cleanup/trash_worker.h"

#include <utility>

#include "cleanup/protection.h"
#include "cleanup/scanned_item.h"
#include "core/path_compare.h"
#include "core/scan_context.h"
#include "core/tree_query.h"
#include "platform/bounded_call.h"
#include "platform/thread.h"
#include "settings/node_label.h"
#include "settings/text_lookup.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

}  // namespace

std::optional<TrashJobItem> next_trash_job_item(QueueCursor& cursor, const ScanRecord& scan) {
    while (cursor.next < cursor.list.size()) {
        const std::uint32_t node = cursor.list[cursor.next++];
        auto path = node_path(scan.tree->nodes, node);
        if (!path) continue;
        return TrashJobItem{std::move(*path), node_label(scan.tree->nodes, node), node, std::nullopt};
    }
    return std::nullopt;
}

std::vector<TrashJobItem> collect_trash_job_items(const ScanRecord& scan, std::span<const ConfirmedItem> confirmed) {
    std::vector<TrashJobItem> items;
    QueueCursor cursor{scan.cleanup_queue};
    while (auto item = next_trash_job_item(cursor, scan)) {
        for (const auto& c : confirmed) {
            if (c.node == item->node) item->confirmed = c.identity;
        }
        items.push_back(std::move(*item));
    }
    return items;
}

std::vector<ConfirmedItem> identities_of_queue(const ScanRecord& scan) {
    std::vector<ConfirmedItem> out;
    for (const std::uint32_t node : scan.cleanup_queue) {
        const auto item = scanned_item(scan, node);
        if (!item) continue;
        const ExaminedItem examined = examine_scanned_item(*item);
        if (examined.resolved) out.push_back(ConfirmedItem{node, identity_of(examined.resolved->item)});
    }
    return out;
}

namespace {

// The job's item as the scan saw it: below the job's root, of the kind the user confirmed.
ScannedItem scanned_job_item(const TrashWorkerInput& input, const TrashJobItem& item) {
    ScannedItem scanned;
    scanned.path = item.path;
    scanned.root = input.root;
    scanned.root_identity = input.root_identity;
    scanned.relative = path_below(item.path, input.root).value_or(fs::path());
    scanned.folder = item.confirmed && item.confirmed->kind == FileKind::Folder;
    for (const std::string& mount : input.skipped_mounts) {
        if (path_below(mount, scanned.relative)) scanned.skipped_mounts.emplace_back(mount);
    }
    return scanned;
}

// The words for an item that could not be reached as the scan saw it.
std::string unreached_text(const TrashJobItem& item, const ExaminedItem& examined) {
    switch (examined.change.value_or(ItemChange::Unreachable)) {
    case ItemChange::Changed: return item.name + ": " + tr(current_language(), "trash.changed");
    case ItemChange::Gone: return item.name + ": " + tr(current_language(), "trash.gone");
    case ItemChange::Unreachable: break;
    }
    return item.name + ": " + examined.error;
}

struct NotMoved {
    std::string text;               // the item's name and why
    bool disk_may_be_gone = false;  // the failure could be the disk's going away
};

// One item: reached from the scan's root with no link followed, checked (`check`, with the
// scan's skipped mounts inside the item in `mounts`), and moved through the folder that
// holds it.
std::expected<TrashEntry, NotMoved> move_item(const TrashWorkerInput& input, const TrashJobItem& item,
                                              const TrashItemCheck& check, std::vector<fs::path>& mounts) {
    const ScannedItem scanned = scanned_job_item(input, item);
    const ExaminedItem examined = examine_scanned_item(scanned);
    if (!item.confirmed) {
        // Nothing the user did not confirm is moved; one that is gone or changed says so.
        const char* key = examined.change == ItemChange::Gone      ? "trash.gone"
                          : examined.change == ItemChange::Changed ? "protect.changed"
                                                                   : "trash.unconfirmed";
        return std::unexpected(NotMoved{item.name + ": " + tr(current_language(), key), false});
    }
    if (!examined.resolved)
        return std::unexpected(NotMoved{unreached_text(item, examined), examined.change == ItemChange::Unreachable});
    mounts.clear();
    for (const auto& mount : scanned.skipped_mounts) mounts.push_back(input.root / mount);
    const BeneathItem& at = *examined.resolved;
    auto entry = trash_move_at(at.parent.fd, at.real.parent_path(), at.name, input.setup, check);
    if (!entry) return std::unexpected(NotMoved{item.name + ": " + entry.error().text, true});
    return std::move(*entry);
}

}  // namespace

bool root_is_gone(const fs::path& root) {
    const auto identity = dir_identity(root);
    return !identity && identity.error().kind != ErrorKind::PermissionDenied;
}

TrashOutcome run_trash_job(TrashWorkerInput& input) {
    TrashOutcome outcome;
    if (input.before_first_move && !input.items.empty()) {
        if (auto refusal = input.before_first_move()) {
            outcome.refused = std::move(refusal);
            for (const TrashJobItem& item : input.items) outcome.failed.push_back(item.node);
            if (input.done) input.done->store(input.items.size());
            return outcome;
        }
    }
    // Read once for the job. It stats no mount point: a dead network or FUSE mount elsewhere
    // on the machine cannot hold the move up; mount tops are told by the mount table's paths
    // and by the item's own device against its parent's. The home folder and the scan's root
    // are asked with a time limit: one that does not answer counts as gone.
    const auto read = call_within<ProtectionContext>("trash-probe", TRASH_PROBE_LIMIT, read_protection_context);
    if (!read) {
        // Without the home folder's places nothing can be checked: nothing is moved.
        outcome.errors.push_back(tr(current_language(), "risk.unanswered"));
        for (const auto& item : input.items) outcome.failed.push_back(item.node);
        if (input.done) input.done->store(input.items.size());
        return outcome;
    }
    const ProtectionContext& context = *read;
    // Checked again here, off the UI thread and right before each move: the item as it is
    // now, reached from the scan's root with no link followed, by its place and its identity.
    // The item must still be the one the user confirmed: the identity is read through the
    // same parent descriptor the move then renames from.
    const TrashJobItem* current = nullptr;
    std::vector<fs::path> current_mounts;  // the scan's skipped mounts inside the current item
    const TrashItemCheck check = [&](const fs::path& canonical, const FileIdentity& identity,
                                     bool mount_top) -> std::optional<Error> {
        if (!current->confirmed || identity != *current->confirmed)
            return make_error(ErrorKind::Other, tr(current_language(), "trash.changed"));
        const ItemFacts facts{canonical, identity, mount_top, current_mounts, false};
        if (const auto reason = protection_of(facts, context))
            return make_error(ErrorKind::PermissionDenied, protection_text(*reason, facts, context));
        return std::nullopt;
    };

    const auto root_gone = [&] {
        return call_within<bool>("trash-probe", TRASH_PROBE_LIMIT, [root = input.root] { return root_is_gone(root); })
            .value_or(true);
    };
    bool gone = root_gone();
    if (gone) outcome.errors.push_back(tr(current_language(), "trash.disk_gone"));
    bool stopped = false;
    const auto publish = [&](std::size_t index, const MovedItem* moved) {
        if (!input.progress) return;
        std::lock_guard held(input.progress->lock);
        if (moved) input.progress->moved.push_back(*moved);
        input.progress->current = index;
        input.progress->current_since =
            index < input.items.size() ? std::optional(std::chrono::steady_clock::now()) : std::nullopt;
    };
    for (std::size_t i = 0; i < input.items.size(); ++i) {
        const TrashJobItem& item = input.items[i];
        current = &item;
        publish(i, nullptr);
        if (gone || stopped) {
            outcome.failed.push_back(item.node);
        } else if (auto entry = move_item(input, item, check, current_mounts)) {
            outcome.moved.push_back(MovedItem{item.node, item.path, std::move(*entry)});
            publish(i + 1, &outcome.moved.back());
        } else {
            outcome.failed.push_back(item.node);
            if (entry.error().disk_may_be_gone && root_gone()) {
                gone = true;
                outcome.errors.push_back(tr(current_language(), "trash.disk_gone"));
            } else {
                outcome.errors.push_back(std::move(entry.error().text));
            }
        }
        if (input.done) input.done->store(i + 1);
        input.repaint.request();
        if (!stopped && !gone && input.stop && input.stop->load() && i + 1 < input.items.size()) {
            stopped = true;
            outcome.errors.push_back(
                tr_args(current_language(), "trash.stopped", {{"trash", trash_display_name()}}));
        }
    }
    return outcome;
}

void trash_thread_body(TrashWorkerInput input) {
    TrashOutcome outcome = run_trash_job(input);
    input.sender.send(std::move(outcome));
    input.repaint.request();
}

}  // namespace qf
