// The updater's part of the application state. Only the UI thread touches it; the workers
// report through the channels whose receiving ends are the two job fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/channel.h"
#include "update/update_info.h"

namespace qf {

struct UpdateCheckJob {
    Receiver<UpdateCheckResult> receiver;
    bool manual = false;  // the user asked for this check
};

struct UpdateState {
    std::optional<UpdateCheckJob> update_check_job;
    std::optional<Receiver<UpdateInstallOutcome>> update_install_job;
    std::optional<UpdateInfo> available_update;
    std::optional<std::string> update_status;  // shown in the settings window; never cleared once set
    // Kept between runs: copied from and saved into Persisted.
    std::optional<std::string> dismissed_update_version;
    std::uint64_t last_update_check = 0;  // Unix seconds of the last answered check; 0: never
    // Whether this copy of the program may be replaced in place; looked at once on a worker.
    std::optional<Receiver<bool>> install_place_job;
    std::optional<bool> can_replace_program;
};

}  // namespace qf
