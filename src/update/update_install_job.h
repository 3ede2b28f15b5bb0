// Starting an install and finishing it on the UI thread.
#pragma once

#include <functional>
#include <string>

#include "platform/repaint.h"
#include "update/update_config.h"
#include "update/update_state.h"

namespace qf {

// Starts an "update-install" thread for a copy of `available_update`, unless an install is in
// flight or nothing is offered (then nothing changes, not even the status). A thread that
// cannot be started ends the program.
void spawn_update_install(UpdateState& update, const RepaintHandle& repaint,
                          const UpdateConfig& config = built_in_update_config());

// What finishing an install asks of the window that owns the state.
struct InstallShell {
    std::function<void()> save;                              // write the persisted record now
    std::function<void()> close_window;                      // ask the window to close
    std::function<void(const std::string&)> show_notice;     // the transient notice
};

// Every frame, before the check's poll: once the install has reported, either saves, starts
// the new program and closes the window (in that order, so the new program reads the saved
// settings), or puts the failure text into the status and the notice; the offer stays.
void poll_update_install(UpdateState& update, const InstallShell& shell);

}  // namespace qf
