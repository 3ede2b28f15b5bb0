// Makes every following spawn_detached fail (true) or work again (false), through the
// link-time replacement of the program's spawn gate in every test executable.
#pragma once

namespace qf::test {

void fail_thread_spawns(bool fail);

}  // namespace qf::test
