// What the home screen's cards ask for in one frame, and the parts of carrying it out that
// concern only scan management: ticks, recent folders, background cancels, the folder
// picker and the check of the stored recent folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/scan_types.h"
#include "home/home_effects.h"
#include "home/home_state.h"
#include "platform/clock.h"

namespace qf {

struct RepaintHandle;

// One field per request; a later card's request of a kind replaces an earlier one.
struct HomeRequests {
    bool add_folders = false;
    std::optional<std::pair<std::size_t, std::uint32_t>> open;  // scan index, node
    std::optional<ScanTarget> scan_again;
    std::string scan_again_label;
    std::optional<std::filesystem::path> cancel_background;
    std::optional<std::filesystem::path> remove_folder;
    std::optional<std::size_t> forget;
    bool scan_ticked = false;
    std::optional<std::size_t> review_queue;  // the cleanup card: confirm this scan's queue
    std::optional<std::size_t> clear_queue;   // the cleanup card: empty this scan's queue
};

// Ticked disks and folders that the scan button would scan: each root once, none that a
// background scan is busy with; a folder equal to a ticked disk's mount path counts as the disk.
struct TickedTargets {
    std::vector<ScanTarget> targets;
    std::vector<std::string> labels;
    std::uint64_t disks = 0;
    std::uint64_t folders = 0;
};
TickedTargets ticked_targets(const HomeState& home, const std::vector<std::filesystem::path>& recent_folders);

// Takes the ticked targets for one scan: the disks' ticks are cleared, the folders leave
// `ticked_folders`.
TickedTargets take_ticked_targets(HomeState& home, const std::vector<std::filesystem::path>& recent_folders);

// Sets the cancel flag of the first background scan of `root` (its first cancel time kept).
void cancel_background_scan(HomeState& home, const std::filesystem::path& root, MonoTime now);

// Removes every entry equal to `folder` from the recent folders, and its tick.
void remove_recent_folder(HomeState& home, std::vector<std::filesystem::path>& recent_folders,
                          const std::filesystem::path& folder);

// The picked folders, last first, each moved to the front of the recent folders; those that
// no open scan covers are ticked. Nothing chosen is dropped.
void add_picked_folders(HomeState& home, std::vector<std::filesystem::path>& recent_folders,
                        const std::vector<std::filesystem::path>& picked);

// Opens the folder picker on a "folder-picker" thread, over the window `parent_window` (the
// portal's identifier, or empty); nothing while one is open.
void start_folder_picker(HomeState& home, const RepaintHandle& repaint, std::string title, std::string parent_window);

// Once per frame: the picker's answer, when it came (an error becomes the notice).
HomeEffects receive_picked_folders(HomeState& home, std::vector<std::filesystem::path>& recent_folders);

// Checks the stored recent folders on a worker; `receive_recent_check` keeps those that
// still exist, in order (folders added meanwhile stay).
void start_recent_check(HomeState& home, const RepaintHandle& repaint, std::vector<std::filesystem::path> folders);
void receive_recent_check(HomeState& home, std::vector<std::filesystem::path>& recent_folders);

// Whether `path` is in `folders` (paths compared component by component).
bool contains_path(const std::vector<std::filesystem::path>& folders, const std::filesystem::path& path);

}  // namespace qf
