/*
 * Hands the undo stack, and a cleanup or put-back job that names the old scan id, over to the new
 * id; jobs of other scans stay untouched.
 */
#include "cleanup/replaced_scan.h"

#include "cleanup/undo_entry.h"

namespace qf {

void follow_replaced_scan(CleanupState& state, std::uint64_t old_id, std::uint64_t new_id) {
    repoint_undo_for_replaced_scan(state.undo_stack, old_id, new_id);
    if (state.cleanup_job && state.cleanup_job->scan_id == old_id) state.cleanup_job->scan_id = new_id;
    if (state.put_back_job && state.put_back_job->scan_id == old_id) state.put_back_job->scan_id = new_id;
}

}  // namespace qf
