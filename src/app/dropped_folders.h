// Folders dragged onto the window from other programs: the hint while something hovers, and
// the drop itself, scanned at once and remembered as recent folders, on every screen.
#pragma once

#include "platform/clock.h"

namespace qf {

struct App;

// After every panel and modal layer of the frame: paints the hint over the whole window while
// a drag hovers, has the items dropped since the last frame examined on workers (the hint says
// so, with a turning arc, until they answer), and then starts scans of the folders (in drop
// order, under their display paths joined with ", "); files and unreadable items only bring
// the notice "drop.not_files", items that did not answer in time "drop.unanswered".
void handle_dropped_folders(App& app, MonoTime now);

}  // namespace qf
