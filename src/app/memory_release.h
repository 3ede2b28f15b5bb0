// When the window hands back memory it no longer uses: its heap's free pages (the scan's and
// the font build's temporary blocks; the window keeps freed memory otherwise) and the resident
// code of the renderer's shader compiler, which runs only when a frame first meets a new
// drawing state. Due a few frames after the window opens, after a tree arrives and after a
// font build, when those frames have compiled their shaders; done on a worker, as trimming a
// heap of millions of blocks takes a while.
#pragma once

namespace qf {

struct MemoryRelease {
    int frames_left = 3;  // frames to draw before the next release; 0: none is due
};

// Asks for a release after the next few frames.
void schedule_memory_release(MemoryRelease& release);

// Counts a drawn frame; starts the release when it is due.
void count_frame_for_release(MemoryRelease& release);

// The resident code of the libraries that run only at set-up and when something new is first
// drawn: the shader compiler and the icons' rasteriser.
void drop_set_up_code();

// The release itself, on the calling thread.
void release_unused_memory();

}  // namespace qf
