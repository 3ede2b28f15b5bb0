// The disconnected banner of the shown scan with its action: rescanning the whole scan.
#pragma once

namespace qf {

struct App;

// Draws the banner when the shown scan's disk went away during its scan; its button
// rescans the scan's root (a disk after a fresh listing). `now` is the frame's GUI time.
void draw_disconnected_banner(App& app, double now);

}  // namespace qf
