// The view's size tables and their making off the window's thread. A new filter, the hidden
// space shown or hidden, or items moved to the Trash each ask for both tables again: a walk
// of every node, tens of milliseconds on a disk's tree, so on the tree the view already shows
// the walk runs on a worker while the chart keeps drawing the old tables.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/filter.h"
#include "core/shared_sizes.h"
#include "platform/channel.h"
#include "platform/repaint.h"

namespace qf {

struct ScanTree;

// Each node's size under the filter (what the chart shows), and its total with no filter and
// without hidden space, left empty while the two are equal.
struct ViewSizes {
    SharedSizes filtered;
    std::vector<std::uint64_t> unfiltered;
};

// What the tables are made from, held by value: the tree shared, the removed marks and the
// filter copied, so the window may change its own meanwhile.
struct ViewSizesInput {
    std::shared_ptr<const ScanTree> tree;
    std::vector<std::uint8_t> removed;
    Filter filter;
    bool show_hidden = false;
};

ViewSizes compute_view_sizes(const ViewSizesInput& input);

// Tables being made on a worker for one state of one scan record.
struct SizesJob {
    Receiver<ViewSizes> answer;
    std::weak_ptr<const ScanTree> tree;
    std::uint64_t scan_id = 0;
    std::uint64_t generation = 0;
};

// Starts the worker; it asks `repaint` for a frame once the tables are in. Dropping the job
// drops its answer.
SizesJob start_view_sizes(ViewSizesInput input, std::uint64_t scan_id, std::uint64_t generation,
                          const RepaintHandle& repaint);

}  // namespace qf
