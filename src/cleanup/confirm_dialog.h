// The confirmation dialog drawn inside its modal layer: the queue of one scan listed with
// sizes and file counts, its totals, the caution, cloud and risk notes, the acknowledgement
// of items no Trash can take, and one explicit decision. It reports what was clicked; the
// cleanup job applies it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "cleanup/cleanup_state.h"
#include "core/scan_record.h"
#include "cleanup/cleanup_look.h"

namespace qf {

inline constexpr float CONFIRM_WIDTH = 520;      // points
inline constexpr float CONFIRM_LIST_MAX = 320;   // points, when the window has room for it
inline constexpr float CONFIRM_LIST_MIN = 40;    // points: a sliver of the list still scrolls
inline constexpr float CONFIRM_WINDOW_GAP = 8;   // points between the dialog and the window's edges

struct ConfirmFrame {
    ConfirmAnswer answer;
    bool close = false;  // the close button or Cancel
};

// One frame of the dialog's content inside the open layer window. `state.acknowledged`
// changes here; the rows come from `state.rows`, refreshed by the caller.
ConfirmFrame show_cleanup_confirm(ConfirmState& state, const CleanupLook& look);

// The primary button's text for these counts.
std::string confirm_button_text(std::size_t count, std::size_t risky_count, const std::string& trash_name);

}  // namespace qf
