// Folders dragged onto the window from other programs: the hint while something hovers, and
// the drop itself, scanned at once and remembered as recent folders, on every screen.
#pragma once

namespace qf {

struct App;

// After every panel and modal layer of the frame: paints the hint over the whole window while
// a drag hovers, and starts scans of the folders dropped since the last frame (in drop order,
// under their display paths joined with ", "); files and unreadable items only bring the
// notice "drop.not_files".
void handle_dropped_folders(App& app);

}  // namespace qf
