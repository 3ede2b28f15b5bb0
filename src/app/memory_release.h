// When the window hands back memory it no longer uses: its heap's free pages (the scan's and
// the font build's temporary blocks; the window keeps freed memory otherwise) and the resident
// code of the renderer's shader compiler, which runs only when a frame first meets a new
// drawing state. Both are due a few frames after a tree arrives or the fonts are rebuilt, when
// those frames have compiled their shaders; the compiler's code also goes once a second while
// frames are drawn, so that what a screen compiled on its way is not still resident when the
// next tree arrives. The work runs on a worker: trimming a heap of millions of blocks takes a
// while.
#pragma once

namespace qf {

struct MemoryRelease {
    int frames_left = 3;         // frames to draw before the next full release; 0: none is due
    int frames_since_code = 0;   // frames drawn since the compiler's code last went
};

// Asks for a full release after the next few frames.
void schedule_memory_release(MemoryRelease& release);

// Counts a drawn frame; starts what is due.
void count_frame_for_release(MemoryRelease& release);

// The resident code of the libraries that run only at set-up and when something new is first
// drawn or built: the shader compiler, the icons' rasteriser, the font builders and the like.
void drop_set_up_code();

// The full release, on the calling thread.
void release_unused_memory();

}  // namespace qf
