// The stat and identity stages: listed entries become candidates (regular files of at least
// the minimum size) and the candidates that share a size get the identity that tells two
// names of one file (hard links) apart from two files.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dupes/candidate_listing.h"
#include "dupes/dupe_pool.h"
#include "dupes/dupe_records.h"
#include "dupes/root_probe.h"

namespace qf {

// Which file on which volume, and how many names it has: (device, inode, links) on Linux.
struct DupeIdentity {
    std::uint64_t volume_serial = 0;
    std::uint64_t file_index = 0;
    std::uint64_t link_count = 1;
};

struct DupeCandidate {
    std::string path;  // native bytes
    std::uint64_t modified_ns = 0;
    std::uint64_t size = 0;
    std::uint64_t alloc_size = 0;  // the stat stage sets it to `size`
    // What the stat stage saw besides: the status change time and inode tell a file rewritten
    // with its size and modified time put back from the one that was read; device, inode and
    // the number of names are the file's identity.
    std::uint64_t changed_ns = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t names = 1;
    std::uint8_t listed_from_disk = 0;
};

// The counters the stages add to; the pipeline reports them in the outcome.
struct SearchCounters {
    std::atomic<std::uint64_t> unreadable{0};  // stat and hash stages
    std::atomic<std::uint64_t> cloud{0};
    std::atomic<std::uint64_t> bytes_read{0};
    std::atomic<std::uint64_t> changed{0};
};

// Consumes `entries`; returns the candidates in entry order. Only regular files of at least
// `min_size` bytes (and above 0) go on.
std::vector<DupeCandidate> stat_dupe_candidates(std::vector<DupeListEntry> entries, std::uint64_t min_size,
                                                DupeProgress& progress, SearchCounters& counters, RootProbe& probe,
                                                DupePool& pool);

// The identity of a candidate. The stat stage's metadata read already gave it (device,
// inode, number of names), so no file is examined a second time for it.
inline DupeIdentity identity_of(const DupeCandidate& c) { return DupeIdentity{c.device, c.inode, c.names}; }

}  // namespace qf
