#include "platform/trash_step.h"

namespace qf {

// Alone in its file so that a test's own definition is taken instead of this one.
void trash_step_reached(TrashStep) {}

}  // namespace qf
