#include "app/memory_release.h"

#include "platform/resident_pages.h"
#include "platform/thread.h"

namespace qf {

namespace {

// Frames after an event before its release: the first frames of a new view still allocate
// what they keep (llvmpipe compiles what it needs for them).
constexpr int RELEASE_AFTER_FRAMES = 3;

}  // namespace

void schedule_memory_release(MemoryRelease& release) { release.frames_left = RELEASE_AFTER_FRAMES; }

void count_frame_for_release(MemoryRelease& release) {
    if (release.frames_left > 0 && --release.frames_left == 0) {
        spawn_detached("release", trim_heap);
    }
}

}  // namespace qf
