// Making the application record once the window exists.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "home/scan_jobs.h"
#include "platform/repaint.h"

namespace qf {

struct App;

struct CreateAppInput {
    std::vector<std::string> args;      // the process arguments after the program's name
    std::optional<std::string> stored;  // the stored record's text, when storage holds one
    float display_scale = 1.0f;         // the screen's pixels per point
    RepaintHandle repaint;
    // The storage file to load and save; none: nothing is loaded or saved. Its stored record
    // is used unless `stored` is given.
    std::optional<std::filesystem::path> storage_path = std::nullopt;
    // Scanners of the command line's folders started before the window (start_early_scans).
    std::vector<EarlyScan> early_scans = {};
};

// Needs a current ImGui context (fonts and style are set in it). Never fails: whatever is
// missing or unreadable falls back to its default.
std::unique_ptr<App> create_app(CreateAppInput input);

}  // namespace qf
