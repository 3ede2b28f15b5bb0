#include "app/memory_release.h"

#include "platform/resident_pages.h"
#include "platform/thread.h"

namespace qf {

namespace {
// Frames after an event before its release: the first frames of a new view compile what
// llvmpipe needs for it.
constexpr int RELEASE_AFTER_FRAMES = 3;
}  // namespace

void schedule_memory_release(MemoryRelease& release) { release.frames_left = RELEASE_AFTER_FRAMES; }

void count_frame_for_release(MemoryRelease& release) {
    if (release.frames_left == 0 || --release.frames_left > 0) return;
    if (!spawn_detached("release", release_unused_memory)) release_unused_memory();
}

void drop_set_up_code() {
    drop_library_code("libLLVM");
    drop_library_code("librsvg");
}

void release_unused_memory() {
    trim_heap();
    drop_set_up_code();
}

}  // namespace qf
