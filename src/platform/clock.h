// The two clocks of the program. Logic that tests drive takes its time as a parameter;
// these are what the callers at the edge pass in. Tests may replace either clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace qf {

using MonoClock = std::chrono::steady_clock;
using MonoTime = MonoClock::time_point;

MonoTime mono_now();

// Wall-clock time in whole Unix seconds.
std::int64_t wall_now_secs();

// Replace a clock until reset with an empty function. Not for use while workers read the clock.
void set_mono_clock_for_tests(std::function<MonoTime()> now);
void set_wall_clock_for_tests(std::function<std::int64_t()> now);

}  // namespace qf
