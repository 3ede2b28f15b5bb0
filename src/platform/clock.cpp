/*
 * Each reading first tries a replacement function held in a function-local static and uses the
 * system clock while that function is empty.
 */
#include "platform/clock.h"

#include <utility>

namespace qf {
namespace {
std::function<MonoTime()>& mono_override() {
    static std::function<MonoTime()> f;
    return f;
}
std::function<std::int64_t()>& wall_override() {
    static std::function<std::int64_t()> f;
    return f;
}
}  // namespace

MonoTime mono_now() {
    if (auto& f = mono_override()) return f();
    return MonoClock::now();
}

std::int64_t wall_now_secs() {
    if (auto& f = wall_override()) return f();
    using namespace std::chrono;
    // The cast drops the fraction: 12.9 seconds after the epoch reads as 12.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void set_mono_clock_for_tests(std::function<MonoTime()> now) { mono_override() = std::move(now); }
void set_wall_clock_for_tests(std::function<std::int64_t()> now) { wall_override() = std::move(now); }

}  // namespace qf
