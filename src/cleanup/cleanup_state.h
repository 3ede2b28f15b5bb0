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
#include <vector>

#include "cleanup/protection_check.h"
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
    std::vector<std::uint32_t> queue;  // the snapshot these rows were made for
    std::uint64_t generation = 0;
    std::size_t sizes_count = 0;       // entries of the size table they were summed from
    std::vector<ConfirmRow> rows;
    std::uint64_t files = 0;
    std::uint64_t size = 0;
    bool any_caution = false;
    bool any_cloud = false;
};

// A queued item as the risk check saw it before the user confirmed: the move takes it only
// while it is still exactly this item.
struct ConfirmedItem {
    std::uint32_t node = 0;
    FileIdentity identity;
};

// The open confirmation dialog. Keyed by the scan's id, so it can never be applied to
// another scan that took the same position in the list.
struct ConfirmState {
    std::vector<std::uint32_t> queue_snapshot;  // the queue `risky` was computed for
    std::vector<RiskyItem> risky;               // answered risky, and unanswered ones once the check gave up
    std::vector<ConfirmedItem> confirmed;       // identities the risk check answered, by node
    std::uint64_t scan_id = 0;
    bool acknowledged = false;
    std::shared_ptr<RiskCheck> check;           // present until every asked item has an answer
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
    std::filesystem::path path;    // Add: what the check judges
    bool asked = false;            // Add: handed to the running check
    bool answered = false;         // Add: the check is over (a verdict, or none when it failed)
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
