// A finished scan of the same root replaced an open scan under a new id: whatever of the
// cleanup named the old id follows it.
#pragma once

#include <cstdint>

#include "cleanup/cleanup_state.h"

namespace qf {

// Queue edits of `old_id` go (their node indices named the old tree); its moves, and a move
// or put-back that is still running, now belong to `new_id`, so their outcome lands in the
// new scan and the moved items can still be put back.
void follow_replaced_scan(CleanupState& state, std::uint64_t old_id, std::uint64_t new_id);

}  // namespace qf
