// What the cleanup views (the confirmation dialog, the cleanup panel, the home card) share:
// the look they are drawn in, the warning colours, and the button filled with a colour.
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

// A button of `size` pixels filled with `fill` (the theme's button colours when none), its
// text centred in `text_color` at the button size, corner radius `radius` pixels. Disabled
// unless `enabled`. True when clicked while enabled; ImGui's last item is the button.
bool filled_button(const CleanupLook& look, const char* id, const std::string& text, float width, float height,
                   std::optional<Color32> fill, Color32 text_color, float radius, bool enabled);

}  // namespace qf
