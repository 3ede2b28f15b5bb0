#include "app/side_panel_slot.h"

#include "app/app.h"
#include "ui/side_panel_host.h"

namespace qf {

float draw_side_panel(App& app, float top, double now) {
    (void)now;
    const float left = begin_side_panel(top, app.ui.pixels_per_point);
    end_side_panel();
    return left;
}

}  // namespace qf
