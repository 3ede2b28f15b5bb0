// Starting update checks and applying their answers to the updater's state (UI thread only).
#pragma once

#include <cstdint>

#include "platform/repaint.h"
#include "settings/settings.h"
#include "update/update_config.h"
#include "update/update_state.h"

namespace qf {

// Starts an "update-check" thread unless a check is in flight (then nothing changes, not even
// the status). A manual check shows "Checking…" at once; an automatic one leaves the status
// as it is. A thread that cannot be started ends the program.
void spawn_update_check(UpdateState& update, const RepaintHandle& repaint, bool manual,
                        const UpdateConfig& config = built_in_update_config());

// The start-up rule: only with `check_updates` on, a wall clock (`now_secs`) not before 1970,
// and at least UPDATE_CHECK_PERIOD since the last answered check (a check time in the future
// counts as no time elapsed).
bool update_check_due(const Settings& settings, std::uint64_t last_update_check, std::int64_t now_secs);

// Called once when the application is created, after the settings and the persisted record
// are loaded: starts the automatic check when it is due.
void start_update_check_if_due(UpdateState& update, const Settings& settings, const RepaintHandle& repaint,
                               std::int64_t now_secs, const UpdateConfig& config = built_in_update_config());

// Every frame: applies the check's answer once it has arrived. `now_secs` is the wall clock.
void poll_update_check(UpdateState& update, std::int64_t now_secs);

}  // namespace qf
