// When the window hands back the heap's free pages (the scan's and the font build's temporary
// blocks; the window keeps freed memory otherwise, see ui/window.cpp): a few frames after a tree
// arrives or the fonts are rebuilt, when those frames have made what they need. The trim runs
// on a worker: trimming a heap of millions of blocks takes a while.
#pragma once

namespace qf {

struct MemoryRelease {
    int frames_left = 3;  // frames to draw before the next release; 0: none is due
};

// Asks for a release after the next few frames.
void schedule_memory_release(MemoryRelease& release);

// Counts a drawn frame; starts the release when it is due.
void count_frame_for_release(MemoryRelease& release);

}  // namespace qf
