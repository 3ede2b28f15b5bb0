#include "app/memory_release.h"

#include "platform/resident_pages.h"
#include "platform/thread.h"

namespace qf {

namespace {

// Frames after an event before its release: the first frames of a new view compile what
// llvmpipe needs for it.
constexpr int RELEASE_AFTER_FRAMES = 3;
// About a second of frames at the usual refresh rate.
constexpr int CODE_DROP_EVERY_FRAMES = 60;

void run_on_worker(void (*work)()) {
    if (!spawn_detached("release", work)) work();
}

}  // namespace

void schedule_memory_release(MemoryRelease& release) { release.frames_left = RELEASE_AFTER_FRAMES; }

void count_frame_for_release(MemoryRelease& release) {
    ++release.frames_since_code;
    if (release.frames_left > 0 && --release.frames_left == 0) {
        release.frames_since_code = 0;
        run_on_worker(release_unused_memory);
    } else if (release.frames_since_code >= CODE_DROP_EVERY_FRAMES) {
        release.frames_since_code = 0;
        run_on_worker(drop_set_up_code);
    }
}

void drop_set_up_code() {
    // The shader compiler (with its solver), the icons' rasteriser and what it draws with, the
    // font builders, and the update check's signature code: none runs in an ordinary frame.
    drop_library_code({"libLLVM", "libz3", "librsvg", "libcairo", "libpixman", "libxml2", "libicuuc", "libfontconfig",
                       "libfreetype", "libbotan", "libcrypto"});
}

void release_unused_memory() {
    trim_heap();
    drop_set_up_code();
}

}  // namespace qf
