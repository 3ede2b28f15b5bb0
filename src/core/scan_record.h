// One open scan as the lookups over open scans see it. The scan management owns the
// list of these and grows the record with its own fields (removed marks, cleanup queue,
// scan id, generation, ...).
#pragma once

#include <memory>

#include "core/scan_types.h"
#include "core/tree.h"

namespace qf {

struct ScanRecord {
    ScanTarget target;                      // what was scanned; lookups read its `root`
    std::shared_ptr<const ScanTree> tree;   // replaced whole, never edited in place
};

}  // namespace qf
