/*
 * Turns the queued nodes of a scan tree into the confirmation dialog's rows, and cuts rows out
 * again when the queue shrinks. One pass over the ids fills each row, adds up the totals and
 * gathers the items for the risk check. That pass runs in the caller or on a detached worker that
 * sends the finished listing through a channel. The queue revision stored with the rows tells
 * which queue they stand for.
 */
#include "cleanup/confirm_rows.h"

#include "cleanup/scanned_item.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cleanup/protection.h"
#include "core/path_compare.h"
#include "core/tree_query.h"
#include "platform/thread.h"
#include "settings/node_label.h"
#include "settings/text_lookup.h"
#include "ui/small_icon.h"

namespace qf {
namespace {

SmallIcon icon_of(NodeKind kind) {
    switch (kind) {
    case NodeKind::File: return SmallIcon::Page;
    case NodeKind::Lump: return SmallIcon::TwoPages;
    case NodeKind::Space: return SmallIcon::RingWithDot;
    case NodeKind::Locations:
    case NodeKind::Folder: break;
    }
    return SmallIcon::Folder;
}

}  // namespace

// With home /home/u, /home/u/Dropbox/a gives the parts "Dropbox" and "a", and the first is tested
// as a cloud name; /home/u/Dropbox alone gives one part and so false.
bool in_cloud_folder(const std::filesystem::path& path, const std::optional<std::filesystem::path>& home) {
    if (!home || home->empty()) return false;
    const auto below = path_below(path, *home);
    if (!below) return false;
    std::vector<std::string> parts;
    for (const auto& part : *below) {
        const std::string text = part.string();
        if (!text.empty() && text != "." && text != "/") parts.push_back(text);
    }
    if (parts.size() < 2) return false;
    const std::string first[] = {parts.front()};
    return is_cloud_folder_name(first);
}

ConfirmListing list_confirm_rows(const ScanTree& tree, std::span<const std::uint32_t> ids,
                                 std::span<const std::uint64_t> bytes, std::uint64_t revision,
                                 const std::optional<std::filesystem::path>& home) {
    const std::vector<TreeNode>& nodes = tree.nodes;
    ConfirmListing listing;
    ConfirmRows& out = listing.rows;
    out.built = true;
    out.queue_revision = revision;
    out.rows.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::uint32_t node = ids[i];
        // An id past the end of the tree gets no row, yet `i` still moves on, so later ids stay
        // paired with their own byte counts.
        if (node >= nodes.size()) continue;
        const TreeNode& n = nodes[node];
        ConfirmRow row;
        row.node = node;
        row.size = i < bytes.size() ? bytes[i] : 0;
        row.files = n.files;
        row.label = node_label(nodes, node);
        const bool folder = is_container(n.kind);
        if (folder && n.files != 0) row.files_text = "· " + tr_plural("scan.files", n.files);
        row.icon = static_cast<std::uint8_t>(icon_of(n.kind));
        if (auto path = node_path(nodes, node)) {
            row.path = path->string();
            row.cloud = in_cloud_folder(*path, home);
            row.caution = row.cloud || is_system_path_with_home(*path, home);
            if (auto item = scanned_item(tree, node)) {
                // `asked` and `items` grow together, so the same place in both means the same
                // item. A node without a path keeps its row but is not asked about.
                listing.asked.push_back(node);
                listing.items.push_back(std::move(*item));
            }
        }
        // The limit is inclusive and for containers only: a folder of exactly 10,000,000,000 bytes
        // is marked, a file of that size is not.
        if (!row.caution && folder && row.size >= LARGE_FOLDER_BYTES) row.caution = true;
        out.files += n.files;
        out.size += row.size;
        out.any_caution = out.any_caution || row.caution;
        out.any_cloud = out.any_cloud || row.cloud;
        out.rows.push_back(std::move(row));
    }
    return listing;
}

ConfirmListing list_confirm_rows(const ScanRecord& scan, const std::optional<std::filesystem::path>& home) {
    const CleanupQueue& queue = scan.cleanup_queue;
    return list_confirm_rows(*scan.tree, queue.ids(), queue.entry_bytes(), queue.revision(), home);
}

Receiver<ConfirmListing> start_confirm_listing(const ScanRecord& scan, std::optional<std::filesystem::path> home) {
    auto [sender, receiver] = make_channel<ConfirmListing>();
    const CleanupQueue& queue = scan.cleanup_queue;
    // The worker holds the tree and copies of the queue's lists; nothing of the scan's record.
    spawn_detached("confirm-rows", [tree = scan.tree, ids = queue.ids(), bytes = queue.entry_bytes(),
                                     revision = queue.revision(), home = std::move(home), sender] {
        sender.send(list_confirm_rows(*tree, ids, bytes, revision, home));
    });
    // A structured binding is not moved implicitly on return; without std::move this would ask for
    // a copy.
    return std::move(receiver);
}

// `gone` must be sorted for the binary search. The revision is taken over even when no row goes.
void drop_confirm_rows(ConfirmRows& rows, std::span<const std::uint32_t> gone, std::uint64_t queue_revision) {
    rows.queue_revision = queue_revision;
    if (gone.empty()) return;
    std::erase_if(rows.rows, [&](const ConfirmRow& row) {
        if (!std::binary_search(gone.begin(), gone.end(), row.node)) return false;
        rows.files -= row.files;
        rows.size -= row.size;
        return true;
    });
    // Totals can be reduced row by row, but a flag may have come from several rows, so both are
    // worked out again from those that stay.
    rows.any_caution = std::any_of(rows.rows.begin(), rows.rows.end(), [](const ConfirmRow& row) { return row.caution; });
    rows.any_cloud = std::any_of(rows.rows.begin(), rows.rows.end(), [](const ConfirmRow& row) { return row.cloud; });
}

}  // namespace qf
