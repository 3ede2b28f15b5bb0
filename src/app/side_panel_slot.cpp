#include "app/side_panel_slot.h"

#include <imgui.h>

#include "app/app.h"
#include "core/display_path.h"
#include "app/notice.h"
#include "core/shell_actions.h"
#include "core/filter.h"
#include "core/unicode_text.h"
#include "dupes/finder_page.h"
#include "panels/side_panel.h"
#include "settings/text_lookup.h"
#include "ui/side_panel_host.h"

namespace qf {
namespace {

// The path goes to the clipboard through SDL as UTF-8; bytes that are not valid UTF-8 would
// paste as another path, so such a path is not copied and the notice says why.
void copy_path_to_clipboard(App& app, const std::filesystem::path& path) {
    const std::string& bytes = path.native();
    if (!is_valid_utf8(bytes)) {
        show_toast(app, tr_current("details.copy_not_text"));
        return;
    }
    ImGui::SetClipboardText(bytes.c_str());
}

void apply_panel_effects(App& app, const PanelEffects& fx) {
    if (fx.reveal) spawn_reveal(*fx.reveal);
    if (fx.copy_path) copy_path_to_clipboard(app, *fx.copy_path);
    if (fx.dupes_request && app.view.current_scan && *app.view.current_scan < app.home.scans.size())
        find_duplicates_action(app.dupes, &app.home.scans[*app.view.current_scan], app.repaint, *fx.dupes_request);
}

// The duplicate finder's page in place of the details while it is open for the shown scan.
void draw_dupes_page(App& app) {
    GroupListLook look{app.ui.pixels_per_point, app.ui.fonts.small, app.ui.fonts.body,
                       [](const std::filesystem::path& p) { return display_path(p); }, app.ui.theme};
    DupesPageEffects fx = dupes_page(app.dupes, app.cleanup, app.home.scans, app.view.current_scan, look, app.repaint);
    if (fx.notice) show_toast(app, std::move(*fx.notice));
    if (fx.reveal_path) spawn_reveal(*fx.reveal_path);
}

}  // namespace

PanelContext panel_context(App& app) {
    return PanelContext{app.panels, app.view, app.home.scans, app.settings, app.ui, app.repaint, true};
}

float draw_side_panel(App& app, float top, double now) {
    const float left = begin_side_panel(top, app.ui.pixels_per_point, app.ui.side_panel_points);
    PanelContext c = panel_context(app);
    prepare_side_panel(c, now);
    if (app.view.current_scan) {
        // One face per frame: the duplicate finder's page first, while it is open for the
        // shown scan and no query is entered.
        const ScanRecord* shown = *app.view.current_scan < app.home.scans.size()
                                      ? &app.home.scans[*app.view.current_scan]
                                      : nullptr;
        if (dupes_page_shown(app.dupes, shown, query_entered(app.panels.search))) {
            draw_dupes_page(app);
        } else {
            const PanelFace face = choose_panel_face(app.panels.search);
            apply_panel_effects(app, draw_panel_face(c, face, now, is_active(app.filter)));
        }
    }
    end_side_panel();
    return left;
}

}  // namespace qf
