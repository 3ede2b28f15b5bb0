#include "app/window_mode.h"

#include <imgui.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "app/app.h"
#include "app/app_save.h"
#include "app/app_update.h"
#include "app/command_line_folders.h"
#include "app/create_app.h"
#include "app/window_start.h"
#include "app/workers_at_close.h"
#include "core/display_path.h"
#include "app/toolbar_icons_mode.h"
#include "app/window_icon.h"
#include "platform/clock.h"
#include "platform/storage_file.h"
#include "platform/thread.h"
#include "ui/icon_textures.h"
#include "ui/window.h"

namespace qf {

int run_window_mode(const std::vector<std::string>& args) {
    // The command line's folders are scanned while the window and its GL context are made.
    RepaintHandle repaint;
    WindowStart start = begin_window_start(args, repaint);

    WindowOptions options;
    options.title = "Quenfarl";
    options.app_id = "app.quenfarl.Quenfarl";
    options.width = 1360;
    options.height = 860;
    options.min_width = 820;
    options.min_height = 520;
    options.clear_color = {8 / 255.0f, 8 / 255.0f, 8 / 255.0f, 180 / 255.0f};
    options.icon = [] {
        auto icon = window_icon();
        return icon ? std::move(icon->rgba) : std::vector<std::uint8_t>{};
    };
    options.icon_size = WINDOW_ICON_SIZE;

    std::unique_ptr<App> app;
    WindowHooks hooks;
    hooks.create = [&](float scale) {
        app = create_app({args, std::nullopt, scale, repaint, default_storage_path(), std::move(start.early_scans)});
        app->ui.icons.upload = upload_gl_texture;
        app->ui.icons.draw_set = draw_toolbar_icons_elsewhere;
        app->ui.icons.repaint = repaint;
    };
    hooks.keys = [&]() -> KeyInput& { return app->ui.keys; };
    hooks.scale_changed = [&](float scale) { app->ui.display_scale = scale; };
    hooks.drops = [&]() -> XdndWatch& { return app->ui.drops; };
    hooks.save = [&](bool closing) { return save_when_due(*app, save_clock_now(), closing); };
    hooks.before_frame = [&] { return app_prepare_frame(*app); };
    int frames = 0;
    hooks.frame = [&] {
        if (++frames == 2) end_window_start(start);
        return app_update(*app, ImGui::GetTime());
    };
    hooks.closing = [&] {
        if (app) stop_workers_at_close(*app);
    };
    const auto result = run_window(options, repaint, hooks);
    // The process's end tears down what a scan still running would read: the cancelled scans
    // stop at their next folder, and a scan stuck on a disk that does not answer is not waited
    // for long.
    (void)wait_for_held_workers(std::chrono::seconds(2));
    if (!result) {
        std::fprintf(stderr, "Error: %s\n", result.error().c_str());
        return 1;
    }
    return 0;
}

}  // namespace qf
