// The user settings and the record kept between runs, with their defaults. The field
// order is the stored order and the order of the field numbers of the reader.
#pragma once

#include "settings/settings_enums.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qf {

// A default-constructed Settings is the one source of the defaults: the reader fills
// absent fields from it, the load falls back to it, and "reset" in the settings window
// restores it. Numbers have no bounds of their own; any value of the type is kept.
struct Settings {
    std::uint32_t rings = 5;
    std::uint32_t lump_files_over_dirs = 4;
    bool show_top = true;
    std::uint32_t top_n = 3;
    TopMode top_mode = TopMode::DirectItems;
    float top_min_px = 40.0f;
    float min_angle_deg = 0.5f;
    bool show_labels = true;
    float anim_secs = 0.55f;  // the single-precision value nearest 0.55, bits 0x3F0CCCCD
    Theme theme = Theme::Dark;
    UiScale ui_scale = UiScale::Auto;
    Palette palette = Palette::Rainbow;
    bool show_hidden = true;
    bool check_updates = false;
    Units units = Units::Auto;
    Language language = Language::System;

    // Field by field; a NaN in a float field compares unequal, as floats do.
    bool operator==(const Settings&) const = default;
};

// What one save writes and one start-up reads: it lives only while being read or written.
struct Persisted {
    Settings settings;
    // Most recent first. Each path is the file system's exact bytes.
    std::vector<std::filesystem::path> recent_folders;
    std::uint64_t last_update_check = 0;  // Unix seconds; 0 means never
    std::optional<std::string> dismissed_update_version;
    bool fda_banner_dismissed = false;

    bool operator==(const Persisted&) const = default;
};

}  // namespace qf
