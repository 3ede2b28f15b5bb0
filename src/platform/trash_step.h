// The points of a move into the Trash at which a test may stop the process. The program's
// own definition does nothing; a test executable that defines this function replaces it
// at link time.
#pragma once

namespace qf {

enum class TrashStep { InfoWritten, Moved };

void trash_step_reached(TrashStep step);

}  // namespace qf
