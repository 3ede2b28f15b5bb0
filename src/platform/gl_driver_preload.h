// Loading the system's OpenGL driver ahead of the window. Mesa's driver and the compiler it
// links are the largest libraries the window loads, and the loader maps and relocates them
// when the window asks for its GL visual; loaded on a worker while the window starts, they
// are already there when it does.
#pragma once

namespace qf {

// Starts loading the driver on a detached worker and returns at once. Nothing happens when the
// driver is not where Mesa keeps it: the window then loads whatever it uses, as before.
void preload_gl_driver();

}  // namespace qf
