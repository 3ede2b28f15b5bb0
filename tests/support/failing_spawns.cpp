#include "support/failing_spawns.h"

#include <atomic>

#include "platform/spawn_gate.h"

namespace qf {
namespace {

std::atomic<bool> g_fail_spawns{false};

}  // namespace

// Linked into every test executable as an object, so it replaces the program's definition.
bool thread_spawn_allowed() { return !g_fail_spawns.load(); }

namespace test {

void fail_thread_spawns(bool fail) { g_fail_spawns.store(fail); }

}  // namespace test
}  // namespace qf
