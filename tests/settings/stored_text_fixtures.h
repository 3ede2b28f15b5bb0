// Shared by the stored-text tests: the default text and a comparison that treats two NaNs
// with the same sign as equal (the stored form keeps a NaN's sign, not its payload).
#pragma once

#include "settings/settings.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qf::test {

inline constexpr std::string_view DEFAULT_TEXT =
    "(settings:(rings:5,lump_files_over_dirs:4,show_top:true,top_n:3,top_mode:DirectItems,top_min_px:40.0,"
    "min_angle_deg:0.5,show_labels:true,anim_secs:0.55,theme:Dark,ui_scale:Auto,palette:Rainbow,show_hidden:true,"
    "check_updates:false,units:Auto,language:System),recent_folders:[],last_update_check:0,"
    "dismissed_update_version:None,fda_banner_dismissed:false)";

inline bool same_f32(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

inline bool same_record(const Persisted& a, const Persisted& b) {
    Settings x = a.settings;
    Settings y = b.settings;
    if (!same_f32(x.top_min_px, y.top_min_px) || !same_f32(x.min_angle_deg, y.min_angle_deg) ||
        !same_f32(x.anim_secs, y.anim_secs)) {
        return false;
    }
    x.top_min_px = y.top_min_px = x.min_angle_deg = y.min_angle_deg = x.anim_secs = y.anim_secs = 0.0f;
    if (a.recent_folders.size() != b.recent_folders.size()) return false;
    for (std::size_t i = 0; i < a.recent_folders.size(); ++i) {
        // Byte for byte: path equality would call "/a//b" and "/a/b" the same.
        if (a.recent_folders[i].native() != b.recent_folders[i].native()) return false;
    }
    return x == y && a.last_update_check == b.last_update_check &&
           a.dismissed_update_version == b.dismissed_update_version &&
           a.fda_banner_dismissed == b.fda_banner_dismissed;
}

}  // namespace qf::test
