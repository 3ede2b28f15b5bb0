// Closing an open scan from the home screen.
#pragma once

#include <cstddef>

namespace qf {

struct App;

// Removes the scan at `index` (ignored when out of range): it is freed in the background,
// the rings page lets go of it (or follows its own scan down one place), its folder rescans
// go, and so do its queue edits on the undo stack. Its moves to the Trash stay on the stack:
// they are the only way back for the items. The notice becomes "scan.forgot".
void forget_scan(App& app, std::size_t index);

}  // namespace qf
