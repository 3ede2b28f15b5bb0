#include "app/startup.h"

#include <unistd.h>

#include "platform/process_path.h"

namespace qf {

void remove_leftover_update_copy() {
    const auto exe = current_exe_path();
    if (!exe) return;
    const std::string old = exe->native() + ".old";
    // unlink, not a recursive removal: only the file the updater left is ours to delete.
    (void)::unlink(old.c_str());
}

}  // namespace qf
