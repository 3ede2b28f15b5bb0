// What the home and progress screens read and write in one frame, built by the shell from the
// application record: the scan management's own record, the window layer, the settings, the
// recent folders and the cleanup state the home screen's card reports.
#pragma once

#include <filesystem>
#include <vector>

namespace qf {

struct CleanupState;
struct HomeState;
struct RepaintHandle;
struct Settings;
struct UiState;

struct HomeContext {
    HomeState& home;
    UiState& ui;
    const Settings& settings;
    const std::vector<std::filesystem::path>& recent_folders;  // absolute, most recent first
    const CleanupState& cleanup;
    const RepaintHandle& repaint;  // handed to the disk listing's worker
};

}  // namespace qf
