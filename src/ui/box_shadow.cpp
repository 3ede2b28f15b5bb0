#include "ui/box_shadow.h"

#include <cmath>

namespace qf {
namespace {

constexpr int SHADOW_LAYERS = 8;

}  // namespace

std::vector<ShadowLayer> box_shadow(float min_x, float min_y, float max_x, float max_y, ShadowShape shape) {
    // Together the layers fade from the full alpha at the box's edge to nothing half the blur
    // width outside it.
    const double per_layer = 1.0 - std::pow(1.0 - shape.alpha / 255.0, 1.0 / SHADOW_LAYERS);
    const auto alpha = static_cast<std::uint8_t>(std::lround(per_layer * 255.0));
    std::vector<ShadowLayer> layers;
    if (alpha == 0) return layers;
    for (int i = 0; i < SHADOW_LAYERS; ++i) {
        const float grow = shape.blur / 2 * static_cast<float>(i + 1) / SHADOW_LAYERS;
        layers.push_back({min_x - grow, min_y + shape.offset_y - grow, max_x + grow, max_y + shape.offset_y + grow,
                          shape.radius + grow, Color32{0, 0, 0, alpha}});
    }
    return layers;
}

}  // namespace qf
