// The view's size tables asked for and taken once their worker has made them, as the frames
// after a filter change or a removal do.
#pragma once

#include <chrono>
#include <thread>
#include <vector>

#include "platform/repaint.h"
#include "rings/view_state.h"

namespace qf::test {

inline void refilter_and_take(ViewState& view, const std::vector<ScanRecord>& scans, const Settings& settings,
                              const Filter& filter, double now) {
    const RepaintHandle repaint;
    refilter_sizes(view, scans, settings, filter, now, repaint);
    // A generous bound, so that a worker that never answers fails the test instead of hanging it.
    for (int i = 0; i < 30000 && view.sizes_job; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        refilter_sizes(view, scans, settings, filter, now, repaint);
    }
}

}  // namespace qf::test
