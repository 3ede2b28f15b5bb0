// What the cleanup views (the confirmation dialog, the cleanup panel, the home card) share:
// the look they are drawn in and the warning colours.
#pragma once

#include <optional>
#include <string>

#include "ui/color32.h"
#include "ui/fonts.h"
#include "ui/points.h"
#include "ui/theme.h"

struct ImFont;

namespace qf {

inline constexpr Color32 CAUTION_COLOR = rgb(225, 145, 45);
inline constexpr Color32 DANGER_COLOR = rgb(225, 75, 75);
inline constexpr Color32 DELETE_COLOR = rgb(200, 70, 70);

struct CleanupLook {
    float ppp = 1;
    const FontSet* fonts = nullptr;
    ThemeColors theme;
    std::string trash_name;  // "Trash"
    std::string ctrl_text;   // "Ctrl+"

    float pt(float points) const { return points_to_pixels(points, ppp); }
    ImFont* font(bool small) const;  // the small or the body face
};

}  // namespace qf
