// The interface size: the zoom factor of the user's setting at the screen's pixels per point,
// re-applied only when either changes.
#pragma once

#include <optional>

#include "settings/settings_enums.h"

namespace qf {

// The zoom factor of a setting: Auto is 1.15 on low-density screens (below 1.2 pixels per
// point) and 1.0 otherwise; Small 0.9, Normal 1.0, Large 1.15, Larger 1.3.
float zoom_factor(UiScale scale, float ppp);

// Whether the style's high-density option is on: at 1.75 pixels per point or more after zoom.
bool high_density(float ppp, float zoom);

// The pixels per point and zoom last applied; unset until the first frame.
struct AppliedZoom {
    bool set = false;
    float ppp = 0;
    float zoom = 0;
};

// What a frame must apply: the new values when the setting or the screen's scale changed
// since the last application (or nothing was applied yet), none when nothing changed.
// `native_ppp` is none when the screen reports no scale (1.0 is used). Updates `applied`.
struct ZoomChange {
    float ppp;
    float zoom;
    bool high_density;
};
std::optional<ZoomChange> update_zoom(AppliedZoom& applied, UiScale scale, std::optional<float> native_ppp);

}  // namespace qf
