// The cleanup subsystem's part of the application state: the undo stack, the move in
// flight, the put-back in flight and the confirmation dialog's state between frames.
// The application embeds one of these; the cleanup functions take it with the open scans.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cleanup/protection_check.h"
#include "cleanup/scanned_item.h"
#include "cleanup/trash_records.h"
#include "cleanup/undo_entry.h"
#include "platform/channel.h"
#include "platform/file_identity.h"

namespace qf {

// A queued item that no Trash can take, with the translated reason.
struct RiskyItem {
    std::uint32_t node = 0;
    std::string reason;
};

// The dialog's Trash risk check in flight (confirm_risk.h).
struct RiskCheck;

// What the dialog shows of one queued item, computed once per queue snapshot.
struct ConfirmRow {
    std::uint32_t node = 0;
    std::uint64_t size = 0;
    std::uint64_t files = 0;        // file count of a folder (0 for a file)
    std::string label;              // the node's name
    std::string files_text;         // "· 3 files" for a folder with files, else empty
    std::string path;               // the whole path, empty for nodes without one
    std::uint8_t icon = 0;          // SmallIcon of the node's kind
    bool caution = false;
    bool cloud = false;
};

struct ConfirmRows {
    bool built = false;
    std::uint64_t queue_revision = 0;  // the revision of the queue these rows were made for
    std::vector<ConfirmRow> rows;
    std::uint64_t files = 0;
    std::uint64_t size = 0;
    bool any_caution = false;
    bool any_cloud = false;
    std::size_t marks_applied = 0;     // the risk check's marks already put on these rows
};

// A caution the risk check found on the item it reached (a cloud mount, a system place).
struct RowMark {
    std::uint32_t node = 0;
    bool caution = false;
    bool cloud = false;
};

// The rows of a queue, and what the Trash check is to be asked about them: the items with a
// path, in queue order. Made once per queue, on a worker for a long one.
struct ConfirmListing {
    ConfirmRows rows;
    std::vector<std::uint32_t> asked;
    std::vector<ScannedItem> items;  // one per asked node, reached from the scan's root
};

// A queued item as the risk check saw it before the user confirmed: the move takes it only
// while it is still exactly this item.
struct ConfirmedItem {
    std::uint32_t node = 0;
    FileIdentity identity;
};

// The dialog's way from a row's node to its risk: (node, position in `risky`), sorted by node,
// made again only when `risky` changed.
struct RiskLookup {
    bool built = false;
    std::uint64_t risky_changes = 0;  // the count of changes it was made for
    std::vector<std::pair<std::uint32_t, std::uint32_t>> by_node;
};

// The open confirmation dialog. Keyed by the scan's id, so it can never be applied to
// another scan that took the same position in the list.
struct ConfirmState {
    std::vector<std::uint32_t> queue_snapshot;  // the queue `risky` was computed for
    std::uint64_t queue_revision = 0;           // that queue's revision
    std::vector<RiskyItem> risky;               // answered risky, and unanswered ones once the check gave up; queue order
    std::uint64_t risky_changes = 0;            // raised whenever `risky` changes
    RiskLookup risk_lookup;
    std::vector<ConfirmedItem> confirmed;       // identities the risk check answered, by node
    std::vector<RowMark> marks;                 // cautions the risk check answered, by node
    std::uint64_t scan_id = 0;
    bool acknowledged = false;
    std::shared_ptr<RiskCheck> check;           // present until every asked item has an answer
    std::optional<Receiver<ConfirmListing>> listing;  // the rows being made on a worker; no check yet
    ConfirmRows rows;
    float chrome_px = 0;                        // the dialog's height besides its list, as last drawn
};

// What one frame of the dialog reports.
struct ConfirmAnswer {
    std::optional<std::uint64_t> remove_index;
    bool confirmed = false;
};

// The move in flight.
struct CleanupJob {
    Receiver<TrashOutcome> results;
    std::vector<std::uint32_t> risky_nodes;  // nodes of the tree as it was at confirmation
    std::shared_ptr<std::atomic<std::uint64_t>> done;
    std::uint64_t scan_id = 0;
    std::uint64_t total = 0;
    std::shared_ptr<std::atomic<bool>> stop;  // set only when the program closes
    std::vector<TrashJobItem> items;          // what was handed to the worker, to place its answer by path
    std::shared_ptr<TrashProgress> progress;  // the worker's moved items as they come
    // Moved items already taken in: placed in the tree, off the queue and on the undo stack.
    std::size_t taken = 0;
    bool undo_open = false;                   // the top undo entry is this move's, and grows with it
    std::vector<std::uint32_t> found_nodes;   // taken items placed in the tree (current indices)
    std::uint64_t found_size = 0;             // their sizes, as far as the shown scan's table knew them
    std::size_t put_back = 0;                 // taken items an undo put back while the move ran
};

// What one put-back did.
struct PutBackOutcome {
    std::vector<MovedItem> not_put_back;            // in item order
    std::vector<std::filesystem::path> put_back;    // paths that are back, in item order
    std::vector<std::string> errors;
    std::vector<std::string> records_left;          // put back, but the Trash record stayed: why
    bool root_gone = false;                         // the scan's root no longer opens
};

// The put-back in flight.
struct PutBackJob {
    Receiver<PutBackOutcome> results;
    std::uint64_t scan_id = 0;
    std::shared_ptr<std::atomic<bool>> stop;  // set only when the program closes
};

// A queue edit the user made on the rings page, applied in order once the protection check
// ahead of it has answered (queue_requests.h).
enum class QueueEditKind : std::uint8_t { Add, Clear, Undo, Review };
struct QueueEdit {
    QueueEditKind kind = QueueEditKind::Add;
    std::uint64_t scan_id = 0;     // the scan shown when it was asked (not for Undo)
    std::uint64_t generation = 0;  // Add: the tree `node` belongs to
    std::uint32_t node = 0;        // Add
    ScannedItem item;              // Add: what the check judges
    bool asked = false;            // Add: handed to the running check
    bool answered = false;         // Add: the check is over (a verdict, or none when it failed)
    bool unanswered = false;       // Add: the check gave no answer in time; refused with that reason
    std::optional<std::optional<std::string>> verdict;  // Add: the protection answer
};

struct CleanupState {
    std::vector<UndoEntry> undo_stack;  // last entry undone first; not capped
    std::optional<CleanupJob> cleanup_job;
    std::optional<PutBackJob> put_back_job;
    bool confirm_open = false;
    std::optional<ConfirmState> confirm_state;
    std::deque<QueueEdit> queue_edits;                 // waiting behind a protection check, in order
    std::optional<Receiver<QueueVerdicts>> queue_check;  // the running check of the asked additions
    std::chrono::steady_clock::time_point queue_check_started;  // when the running check began
    ProtectionCheckStarter protection_starter;         // empty: the real check; a stand-in in tests
};

// What a cleanup step asks of the application afterwards.
struct CleanupEffects {
    std::optional<std::string> notice;         // replaces the notice when present
    bool sizes_dirty = false;                  // the shown scan's size tables must be recomputed
    bool repaint_soon = false;                 // ask for a repaint after CLEANUP_POLL_INTERVAL
    std::uint64_t refresh_scan_id = 0;         // refresh_path_in_scan(refresh_scan_id, path) for each
    std::vector<std::filesystem::path> refresh_paths;
};

}  // namespace qf
