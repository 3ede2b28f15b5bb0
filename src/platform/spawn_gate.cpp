#include "platform/spawn_gate.h"

namespace qf {

// Alone in its file so that a test's own definition is taken instead of this one.
bool thread_spawn_allowed() { return true; }

}  // namespace qf
