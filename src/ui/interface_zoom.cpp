/*
 * Turns the size setting and the screen's pixels per point into a zoom, and reports it only when
 * it differs from the one last applied.
 */
#include "ui/interface_zoom.h"

namespace qf {

float zoom_factor(UiScale scale, float ppp) {
    switch (scale) {
    case UiScale::Auto: return ppp < 1.2f ? 1.15f : 1.0f;
    case UiScale::Small: return 0.9f;
    case UiScale::Normal: return 1.0f;
    case UiScale::Large: return 1.15f;
    case UiScale::Larger: return 1.3f;
    }
    return 1.0f;
}

// Large at 1.6 pixels per point gives 1.84, on; Small at 1.75 gives 1.575, off.
bool high_density(float ppp, float zoom) { return ppp * zoom >= 1.75f; }

std::optional<ZoomChange> update_zoom(AppliedZoom& applied, UiScale scale, std::optional<float> native_ppp) {
    // With no scale reported, Auto gives 1.15, as 1.0 is below 1.2.
    const float ppp = native_ppp.value_or(1.0f);
    const float zoom = zoom_factor(scale, ppp);
    if (applied.set && applied.ppp == ppp && applied.zoom == zoom) return std::nullopt;
    applied = AppliedZoom{true, ppp, zoom};
    return ZoomChange{ppp, zoom, high_density(ppp, zoom)};
}

}  // namespace qf
