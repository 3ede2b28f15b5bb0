// Runs one frame of the application the way the window does, on a headless context.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/app.h"
#include "app/app_update.h"
#include "app/create_app.h"
#include "support/headless_frame.h"

namespace qf::test {

inline FrameOutcome app_frame(App& app, double now) {
    ImGuiIO& io = ImGui::GetIO();
    hide_consumed_keys(app.ui.keys, io);
    if (app_prepare_frame(app)) HeadlessFrame::build_atlas();
    ImGui::NewFrame();
    FrameOutcome outcome = app_update(app, now);
    ImGui::Render();
    begin_key_frame(app.ui.keys, io);
    return outcome;
}

// An application made as the window makes it (fonts built into the current context), with
// the storage file at `storage` when one is given.
inline std::unique_ptr<App> headless_app(std::vector<std::string> args = {},
                                         std::optional<std::filesystem::path> storage = std::nullopt) {
    auto app = create_app({std::move(args), std::nullopt, 1.0f, RepaintHandle{}, std::move(storage)});
    HeadlessFrame::build_atlas();
    return app;
}

// Frames until `done` holds, with real workers running; gives up after a generous bound so a
// broken scan fails the test instead of hanging it.
template <class Done>
bool frames_until(App& app, Done done) {
    double now = 0;
    for (int i = 0; i < 3000; ++i) {
        app_frame(app, now += 1.0 / 60.0);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace qf::test
