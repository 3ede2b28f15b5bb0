// What the window's close does to the workers still running, after the final save: a move to
// the Trash winds down (briefly), and every scan and the duplicate search are cancelled so
// their threads stop at their next folder or file instead of reading on while the process ends.
#pragma once

namespace qf {

struct App;

void stop_workers_at_close(App& app);

}  // namespace qf
