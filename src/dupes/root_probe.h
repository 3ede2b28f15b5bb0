// The rate-limited probe that tells a file that fails from a disk that has gone away: every
// failed access of a search may ask, but the search root is looked at no more than once per
// PROBE_MIN_GAP across all workers.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/scan_context.h"
#include "dupes/dupe_records.h"
#include "platform/clock.h"

namespace qf {

inline constexpr std::chrono::milliseconds DUPE_PROBE_MIN_GAP = PROBE_MIN_GAP;

struct RootProbe {
    std::optional<FolderIdentity> root_identity;  // absent: no probe ever runs
    std::filesystem::path root;
    MonoTime started{};
    DupeProgress* progress = nullptr;  // not owned; outlives the probe
    std::atomic<std::uint64_t> last_probe_ms{0};  // ms since `started` plus one; 0 = none yet
};

// Sets up the probe of `root`, reading its identity now.
void init_root_probe(RootProbe& probe, std::filesystem::path root, DupeProgress& progress, MonoTime started);

// Probes the root unless the disk is already flagged gone or the last probe was less than
// DUPE_PROBE_MIN_GAP ago; a root that vanished or changed identity sets `disconnected`.
void probe_root(RootProbe& probe);

}  // namespace qf
