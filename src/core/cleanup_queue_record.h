// A scan's cleanup queue as every reader sees it: the queued node indices in queueing order,
// the revision of this content and the queued bytes. Only the cleanup subsystem edits a queue
// (cleanup/queue_changes.h); each edit gives it a revision no queue had before, so a view
// keys what it derives from the queue on the revision alone, and reads the totals instead of
// adding the queue up every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qf {

class CleanupQueue {
public:
    using const_iterator = std::vector<std::uint32_t>::const_iterator;

    const std::vector<std::uint32_t>& ids() const { return ids_; }
    std::size_t size() const { return ids_.size(); }
    bool empty() const { return ids_.empty(); }
    std::uint32_t operator[](std::size_t position) const { return ids_[position]; }
    // What each entry adds to bytes(), in queue order.
    const std::vector<std::uint64_t>& entry_bytes() const { return sizes_; }
    const std::uint32_t* data() const { return ids_.data(); }
    const_iterator begin() const { return ids_.begin(); }
    const_iterator end() const { return ids_.end(); }

    // Changes with every edit, never back to an earlier value: equal revisions, equal queues.
    std::uint64_t revision() const { return revision_; }
    // The queued nodes' sizes in the tree, less what went to the Trash below them.
    std::uint64_t bytes() const { return bytes_; }

private:
    friend struct CleanupQueueWriter;  // the cleanup subsystem's edits
    std::vector<std::uint32_t> ids_;
    std::vector<std::uint64_t> sizes_;  // per entry, what it added to bytes_
    std::uint64_t revision_ = 0;        // 0: the empty queue no edit has touched
    std::uint64_t bytes_ = 0;
};

}  // namespace qf
