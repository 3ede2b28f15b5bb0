/*
 * Finds out whether the search root is still the folder it was when init_root_probe read its
 * identity. A failed comparison sets progress->disconnected, after which further calls return at
 * once. init_root_probe has to run first, because probe_root uses the progress pointer unchecked.
 */
#include "dupes/root_probe.h"

#include <utility>

namespace qf {

void init_root_probe(RootProbe& probe, std::filesystem::path root, DupeProgress& progress, MonoTime started) {
    auto identity = dir_identity(root);
    probe.root_identity = identity ? std::optional<FolderIdentity>(*identity) : std::nullopt;
    probe.root = std::move(root);
    probe.started = started;
    probe.progress = &progress;
    probe.last_probe_ms.store(0, std::memory_order_relaxed);
}

void probe_root(RootProbe& probe) {
    if (probe.progress->disconnected.load(std::memory_order_relaxed)) return;
    const auto elapsed = mono_now() - probe.started;
    // The added one keeps 0 free for "none yet": a probe at 0 ms stores 1.
    const std::uint64_t now =
        elapsed.count() < 0
            ? 1
            : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) + 1;
    const std::uint64_t last = probe.last_probe_ms.load(std::memory_order_relaxed);
    if (last != 0) {
        // Another worker may have stored a later time; the gap is then 0 instead of wrapping
        // around.
        const std::uint64_t gap = now > last ? now - last : 0;
        if (gap < static_cast<std::uint64_t>(DUPE_PROBE_MIN_GAP.count())) return;
    }
    // Stored before the disk is touched, so workers arriving during a slow probe see it.
    probe.last_probe_ms.store(now, std::memory_order_relaxed);
    if (probe.root_identity && !probe_folder(*probe.root_identity, probe.root))
        probe.progress->disconnected.store(true, std::memory_order_relaxed);
}

}  // namespace qf
