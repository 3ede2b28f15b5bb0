// What survives a restart: the persisted record built from the application and Dear ImGui's
// own settings text (the side panel's width), put into the storage and written to its file by
// a worker every 30 s and when the window closes, only when the content changed.
#pragma once

namespace qf {

struct App;
struct Persisted;

// The record as the application holds it now (a copy; the application keeps its values).
Persisted persisted_of(const App& app);

// Saves now, whatever the schedule says: the text is made here and written by a worker.
// Without a storage it does nothing. A failure to write goes to stderr; the old file stays
// and the next save tries again.
void app_save(App& app);

// Saves when the schedule says so (always when `closing`), at monotonic time `now` in
// seconds. When closing, waits for the write to reach the disk, at most FINAL_SAVE_WAIT.
// Returns the seconds until the next save is due, for the event loop's wait.
double save_when_due(App& app, double now, bool closing);

// The monotonic clock in seconds, the save schedule's clock.
double save_clock_now();

}  // namespace qf
