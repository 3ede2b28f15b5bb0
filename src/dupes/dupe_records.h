// The records every step of a duplicate search shares: the progress block the window reads
// while the search runs, the finished outcome with its groups and copies, and one member of
// a group after the names of one file were folded together.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace qf {

// Index into the candidate list of one search.
using CandidateIndex = std::uint32_t;

// Stage codes of DupeProgress::stage.
inline constexpr std::uint8_t STAGE_LISTING = 0;    // listing, then reading file details
inline constexpr std::uint8_t STAGE_COMPARING = 1;  // partial hashes
inline constexpr std::uint8_t STAGE_VERIFYING = 2;  // full hashes
inline constexpr std::uint8_t STAGE_FINISHING = 3;  // building the groups

// Shared by the window, the "duplicates" thread and its pool; relaxed atomics throughout.
struct DupeProgress {
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
    std::atomic<std::uint64_t> bytes_done{0};
    std::atomic<std::uint64_t> bytes_total{0};
    std::atomic<std::uint8_t> stage{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> disconnected{false};
};

// True when the search is to stop taking new work (cancelled or its disk gone).
inline bool search_stopping(const DupeProgress& p) {
    return p.cancel.load(std::memory_order_relaxed) || p.disconnected.load(std::memory_order_relaxed);
}

struct DuplicateCopy {
    std::filesystem::path path;
    std::vector<std::filesystem::path> other_names;  // hard links found by the search, path order
    std::int64_t modified_secs = 0;
    std::uint64_t reclaim_bytes = 0;
    bool listed_from_disk = false;
    // The file as the search read it: a copy kept on the strength of the search must still
    // be this file, unrewritten (times in nanoseconds since 1970).
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t modified_ns = 0;
    std::uint64_t changed_ns = 0;
};

struct DuplicateGroup {
    std::vector<DuplicateCopy> copies;  // at least two, path order
    std::uint64_t size = 0;
    std::size_t keep = 0;
};

struct DupeOutcome {
    std::vector<DuplicateGroup> groups;
    std::uint64_t compared = 0;
    std::uint64_t bytes_read = 0;
    std::uint64_t cloud_skipped = 0;
    std::uint64_t changed = 0;
    std::uint64_t unreadable = 0;
    std::uint64_t hard_links = 0;
    double secs = 0.0;
    bool disconnected = false;
};

// One file of a group after hard-link folding: its first name in path order is the one read.
struct DupeMember {
    std::vector<CandidateIndex> other_names;
    CandidateIndex candidate = 0;
    std::uint64_t link_count = 1;
};

using MemberGroup = std::vector<DupeMember>;

}  // namespace qf
