// Whether this copy of the program may be replaced in place by an update. Only where it can
// work and is allowed: the program file and its folder are writable by the user, the program
// does not live in the package manager's folders (/usr, /bin, /sbin, /lib*), and it does not
// run inside a Flatpak or Snap sandbox. Everywhere else an offer is only downloaded. Looking
// touches the disk, so it is done once, on a worker, and the answer kept.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/channel.h"
#include "platform/repaint.h"
#include "update/update_config.h"
#include "update/update_state.h"

namespace qf {

// What the rule looks at.
struct ProgramPlace {
    std::filesystem::path exe;  // absolute, links resolved
    bool sandboxed = false;     // Flatpak or Snap
    bool exe_writable = false;
    bool folder_writable = false;
};

// True under /usr, /bin, /sbin or /lib, /lib64, /lib32, /libx32 and the like.
bool under_package_folders(const std::filesystem::path& exe);

// The rule itself.
bool may_replace_program(const ProgramPlace& place);

// Looks at `exe` (empty: the running program) and the environment. Blocks on the disk.
ProgramPlace look_at_program(const std::filesystem::path& exe);

// Every frame: starts the look once on an "install-place" worker and keeps its answer in
// `update.can_replace_program`; no answer yet counts as "no".
void poll_install_place(UpdateState& update, const RepaintHandle& repaint,
                        const UpdateConfig& config = built_in_update_config());

// The offer can be installed in place here: it carries a package and checksum, and this
// copy of the program may be replaced.
bool offer_installable_here(const UpdateState& update);

}  // namespace qf
