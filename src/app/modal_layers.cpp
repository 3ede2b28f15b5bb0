#include "app/modal_layers.h"

#include "app/app.h"
#include "app/confirm_layer.h"
#include "ui/modal_stack.h"

namespace qf {

void draw_modal_layers(App& app, double now) {
    (void)now;
    const float ppp = app.ui.pixels_per_point;
    ModalStack& stack = app.modals;
    begin_modal_frame(stack);
    // The cleanup confirmation lies below the settings window.
    const std::optional<ConfirmFrame> confirm = draw_confirm_layer(app);
    const bool show_hidden = app.settings.show_hidden;
    if (app.settings_open) {
        begin_modal_layer(stack, static_cast<std::uint32_t>(ModalLayer::Settings), ppp);
        end_modal_layer();
    }
    const auto closing = end_modal_frame(stack);
    if (closing == static_cast<std::uint32_t>(ModalLayer::Settings)) app.settings_open = false;
    finish_confirm_layer(app, confirm, closing == static_cast<std::uint32_t>(ModalLayer::CleanupConfirm));
    // The next size refresh counts or drops the hidden-space nodes.
    if (app.settings.show_hidden != show_hidden) app.view.sizes_dirty = true;
}

}  // namespace qf
