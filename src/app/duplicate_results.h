// The duplicate search's result as the frame loop takes it in.
#pragma once

namespace qf {

struct App;

// Receives the running search's result without waiting; a search that grafted copies it listed
// on disk into a rebuilt tree installs that tree into the scan that was searched.
void receive_duplicate_search(App& app);

}  // namespace qf
