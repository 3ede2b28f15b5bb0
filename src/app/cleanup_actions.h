// The application's side of the cleanup engine: the per-frame polls of the move to the Trash
// and of the put-back, the user's queue edits and undo, and applying what each step asks
// of the window afterwards (notice, size tables, repaint, refreshing items put back).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "cleanup/cleanup_state.h"

namespace qf {

struct App;
struct CleanupPanelRequests;

// How long closing the window waits for a running move or put-back to finish its item.
inline constexpr std::chrono::milliseconds CLEANUP_EXIT_WAIT{2000};

void apply_cleanup_effects(App& app, CleanupEffects effects);

// Once per frame, among the worker results: a finished move or put-back is applied. A
// confirmation state of a scan that is no longer the shown one is forgotten.
void poll_cleanup_jobs(App& app);

// Asks for `node` of the shown scan to be queued: at once with a protection verdict already
// known (`known`, the chart's menu), else once a check on a worker has answered. A refusal
// says why in the notice (silent only when no scan is shown).
void queue_node_for_cleanup(App& app, std::uint32_t node, std::optional<std::optional<std::string>> known = std::nullopt);

// What the cleanup panel asked for, after it was drawn: a dropped node queued, the queue
// cleared, the dialog asked for, the last move put back.
void carry_out_panel_requests(App& app, const CleanupPanelRequests& requests);

// Takes back the last cleanup step (behind additions still being checked).
void undo_last_step(App& app);

// The window closes: a running move or put-back stops after its current item.
void finish_cleanup_at_close(App& app);

}  // namespace qf
