// A whole scan asked to be read again (the root's rescan: Ctrl+R, the refresh button) comes
// back as a new record with new node numbers. What the user was looking at is kept by path
// while it runs and found again in the new tree, as a folder rescan keeps it.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace qf {

struct App;
struct ScanRecord;
struct ViewState;

// The view of a scan by paths below its root (the root itself is the empty path).
struct RescanView {
    std::filesystem::path root;
    std::filesystem::path focus;
    std::optional<std::filesystem::path> selection;
    std::vector<std::filesystem::path> history;  // oldest first
};

// The view of `scan` as `view` shows it.
RescanView view_by_path(const ViewState& view, const ScanRecord& scan);

// After the rescanned record at `index` was shown from its root: when its root is the one
// `kept` names, its focus (when still a folder), selection and back history come back.
// Entries whose items are gone are dropped; repeats that follow each other collapse. False,
// and nothing changed, for another root.
bool restore_rescan_view(App& app, std::size_t index, const RescanView& kept, double now);

}  // namespace qf
