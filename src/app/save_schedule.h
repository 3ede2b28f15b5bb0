// When the window saves what must survive a restart, and the save itself: every 30 s while it
// runs and once when it closes, our stored text and Dear ImGui's own settings text go into the
// storage, which a worker writes to the disk only when its content changed.
#pragma once

#include <chrono>
#include <string_view>

namespace qf {

struct Persisted;
struct StorageFile;
struct StorageWriter;

// Seconds between two automatic saves.
inline constexpr double AUTO_SAVE_INTERVAL_SECS = 30.0;

// How long the window's close waits for the last write to reach the disk; a disk that takes
// longer does not hold the program open.
inline constexpr std::chrono::milliseconds FINAL_SAVE_WAIT{2000};

// The save timing on the monotonic clock, in seconds.
struct SaveSchedule {
    double next_save = AUTO_SAVE_INTERVAL_SECS;  // when the next automatic save is due
};

// A schedule whose first automatic save is one interval after `now` (the window opening).
SaveSchedule start_save_schedule(double now);

// Whether a save is due at `now`: always when the window is closing, else once the interval
// since the last save (or the start) is over.
bool save_due(const SaveSchedule& schedule, double now, bool closing);

// After a save at `now` (written, unchanged or failed alike: a failure is retried at the next
// interval and on close), the next one is one interval later.
void saved_at(SaveSchedule& schedule, double now);

// Seconds the event loop may sleep before the next save is due (0 when it is due), so that an
// idle window still saves on time.
double seconds_until_save(const SaveSchedule& schedule, double now);

// The save itself: `record`'s stored text under "quenfarl" and ImGui's settings text under its
// own key, then the storage handed to `writer` when it changed. Returns whether it was.
bool save_persisted(StorageFile& storage, StorageWriter& writer, const Persisted& record,
                    std::string_view imgui_settings);

}  // namespace qf
