// The drag watch against a real X server: a private Xvfb, a small SDL window, and a test X
// client on a connection of its own that plays the dragging program's part of the protocol.
#include "ui/xdnd_watch.h"

#include "ui/drop_overlay.h"
#include "ui/theme.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "support/fixture_tree.h"
#include "support/temp_dir.h"

// After the test headers: X11's macros (None, Bool, Status) would break them.
#include <SDL.h>
#include <SDL_opengl.h>
#include <X11/Xatom.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <X11/Xlib.h>
#include "support/xdnd_drag_source.h"
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

extern char** environ;

// SDL's video start-up on X11 opens the session bus through libdbus and leaves one error text
// of libdbus's unfreed when there is no bus (as in CI). We never call libdbus ourselves, so
// leaks allocated inside it are not ours to find.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace qf {
namespace {

// An Xvfb of this test alone (-noreset: it keeps its state between clients), stopped at the end.
// While it lives, DISPLAY names it and SDL is told to use X11.
struct PrivateXServer {
    pid_t pid = -1;
    std::string display;
    std::unique_ptr<test::EnvGuard> display_env, driver_env;

    PrivateXServer() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-noreset", "-nolisten", "tcp", "-screen", "0", "640x480x24",
                              nullptr};
        const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            pid = -1;
            ::close(fds[0]);
            return;
        }
        // Xvfb writes its display number once it accepts connections.
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) return;
        display = ":" + number;
        display_env = std::make_unique<test::EnvGuard>("DISPLAY", display.c_str());
        driver_env = std::make_unique<test::EnvGuard>("SDL_VIDEODRIVER", "x11");
    }
    ~PrivateXServer() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// One X server with SDL's video on it for the whole test program. Like the program itself,
// which ends without shutting SDL down, the tests never call SDL_Quit: tearing down SDL and
// the GL driver only reports leaks inside the system's libraries. The server stops at exit.
struct XSession {
    PrivateXServer server;
    bool ready = false;
    XSession() { ready = !server.display.empty() && SDL_Init(SDL_INIT_VIDEO) == 0; }
};

const XSession& x_session() {
    static XSession session;
    return session;
}

// Events the watch said changed it, counted by pump_until.
int changes = 0;

// Runs SDL's event loop into the watch until `done` holds; false when it never does within a
// minute (a guard against a hang, not a timing requirement).
bool pump_until(XdndWatch& watch, const std::function<bool()>& done, const std::function<void()>& between = {}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) changes += xdnd_watch_event(watch, event) ? 1 : 0;
        if (done()) return true;
        if (between) between();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Starts the watch and lets the window's first events (mapping, exposure) pass.
bool start_and_settle(XdndWatch& watch, SDL_Window* window) {
    if (!start_xdnd_watch(watch, window)) return false;
    pump_until(watch, [] { return true; });
    return true;
}

struct SdlWindow {
    SDL_Window* window = nullptr;
    SdlWindow() {
        window = SDL_CreateWindow("drag target", 40, 30, 320, 240, SDL_WINDOW_SHOWN);
    }
    ~SdlWindow() {
        if (window) SDL_DestroyWindow(window);
    }
};

TEST(XdndWatch, HoverFromTheProtocolMessagesAndARealDrop) {
    const XSession& session = x_session();
    ASSERT_TRUE(session.ready) << "Xvfb or SDL did not start: " << SDL_GetError();
    SdlWindow sdl;
    ASSERT_NE(sdl.window, nullptr) << SDL_GetError();

    XdndWatch watch;
    ASSERT_TRUE(start_and_settle(watch, sdl.window));
    ASSERT_NE(watch.window, 0u);

    test::DragSource drag(watch.window);
    ASSERT_NE(drag.display, nullptr);
    const auto [ox, oy] = drag.target_origin();

    // Enter: hovering. Position: the pointer in window pixels. Leave: over, nothing dropped.
    // Only messages that change something ask for a frame.
    changes = 0;
    drag.send_enter();
    ASSERT_TRUE(pump_until(watch, [&] { return watch.hovering; }));
    EXPECT_EQ(changes, 1);
    drag.send_position(ox + 100, oy + 50);
    ASSERT_TRUE(pump_until(watch, [&] { return watch.x == 100 && watch.y == 50; }));
    EXPECT_TRUE(watch.hovering);
    EXPECT_EQ(changes, 2);
    // The same position again and a repeated enter change nothing; the leave behind them does.
    drag.send_position(ox + 100, oy + 50);
    drag.send_enter();
    drag.send(drag.leave, 0, 0, 0, 0);
    ASSERT_TRUE(pump_until(watch, [&] { return !watch.hovering; }));
    EXPECT_EQ(changes, 3);
    drag.send_enter();
    drag.send_position(ox + 7, oy + 200);
    ASSERT_TRUE(pump_until(watch, [&] { return watch.x == 7 && watch.y == 200; }));
    drag.send(drag.leave, 0, 0, 0, 0);
    ASSERT_TRUE(pump_until(watch, [&] { return !watch.hovering; }));
    EXPECT_TRUE(take_dropped_paths(watch).empty());

    // A real drop: the source owns the drag selection and hands over a URI list when SDL asks.
    test::TempDir dir;
    const std::string folder = dir.make_dir("my photos").string();
    const std::string file = dir.write_file("notes.txt", "x").string();
    std::string encoded_folder;
    for (char c : folder) encoded_folder += c == ' ' ? std::string("%20") : std::string(1, c);
    const std::string uris = "file://" + encoded_folder + "\r\nfile://" + file + "\r\n";
    XSetSelectionOwner(drag.display, drag.selection, drag.source, CurrentTime);
    drag.send_enter();
    drag.send_position(ox + 20, oy + 20);
    ASSERT_TRUE(pump_until(watch, [&] { return watch.hovering && watch.x == 20; }));
    drag.send(drag.drop, 0, CurrentTime, 0, 0);
    bool finished = false;
    ASSERT_TRUE(pump_until(
        watch, [&] { return watch.dropped.size() == 2 && !watch.hovering; },
        [&] { drag.serve(uris, finished); }));
    EXPECT_EQ(take_dropped_paths(watch), (std::vector<std::string>{folder, file}));
    EXPECT_TRUE(take_dropped_paths(watch).empty());
    // SDL tells the source the drop is finished.
    EXPECT_TRUE(pump_until(watch, [&] { return finished; }, [&] { drag.serve(uris, finished); }));
}

// The real window: SDL with OpenGL 3.3 and Dear ImGui's back ends, the page drawn under the hint.
struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    ImGuiContext* imgui = nullptr;
    GlWindow() {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window = SDL_CreateWindow("Quenfarl", 0, 0, 480, 320, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (!window) return;
        gl = SDL_GL_CreateContext(window);
        if (!gl) return;
        imgui = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui_ImplSDL2_InitForOpenGL(window, gl);
        ImGui_ImplOpenGL3_Init("#version 330 core");
    }
    ~GlWindow() {
        if (imgui) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext(imgui);
        }
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
    }
    void frame(bool hint) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::TextUnformatted("the page under the hint");
        ImGui::End();
        if (hint) paint_drop_overlay("Drop folders to scan", dark_theme(), 1.0f);
        ImGui::Render();
        glViewport(0, 0, 480, 320);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
    // The pixel at (x, y) from the top left of the frame just drawn.
    std::array<int, 3> pixel(int x, int y) {
        unsigned char rgba[4] = {};
        glReadPixels(x, 320 - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }
};

TEST(XdndWatch, HintShowsInTheWindowWhileSomethingHovers) {
    const XSession& session = x_session();
    ASSERT_TRUE(session.ready) << "Xvfb or SDL did not start: " << SDL_GetError();
    GlWindow w;
    ASSERT_NE(w.imgui, nullptr) << SDL_GetError();
    XdndWatch watch;
    ASSERT_TRUE(start_and_settle(watch, w.window));
    w.frame(watch.hovering);
    const auto page = w.pixel(240, 200);

    test::DragSource drag(watch.window);
    ASSERT_NE(drag.display, nullptr);
    const auto [ox, oy] = drag.target_origin();
    drag.send_enter();
    drag.send_position(ox + 200, oy + 100);
    ASSERT_TRUE(pump_until(watch, [&] { return watch.hovering && watch.x == 200; }));
    w.frame(watch.hovering);
    // The accent outline 12 points in from the left edge, the dimmed fill inside it.
    const auto outline = w.pixel(12, 160);
    EXPECT_GT(outline[0], 150);
    EXPECT_LT(outline[1], 100);
    const auto inside = w.pixel(240, 200);
    const Color32 fill = drop_overlay_fill(dark_theme().panel_bg);
    EXPECT_NEAR(inside[0], fill.r + page[0] * (255 - fill.a) / 255, 3);
    SDL_GL_SwapWindow(w.window);
    const char* artifacts = std::getenv("QUENFARL_TEST_ARTIFACTS");
    const std::string shot = std::string(artifacts ? artifacts : ".") + "/drop_hint_window.png";
    test::run_command("import -display " + session.server.display + " -window root " + test::shell_quote(shot) +
                      " 2>/dev/null");

    drag.send(drag.leave, 0, 0, 0, 0);
    ASSERT_TRUE(pump_until(watch, [&] { return !watch.hovering; }));
    w.frame(watch.hovering);
    EXPECT_LT(w.pixel(12, 160)[0], 100);
}

TEST(XdndWatch, DroppedTextIsFreedAndDroppedFilesAreKept) {
    // The leak checker of the sanitizer build reports the text if it is not freed.
    XdndWatch watch;
    SDL_Event text{};
    text.type = SDL_DROPTEXT;
    text.drop.file = SDL_strdup("some dragged words");
    EXPECT_FALSE(xdnd_watch_event(watch, text));
    SDL_Event file{};
    file.type = SDL_DROPFILE;
    file.drop.file = SDL_strdup("/tmp/folder");
    EXPECT_TRUE(xdnd_watch_event(watch, file));
    EXPECT_EQ(take_dropped_paths(watch), std::vector<std::string>{"/tmp/folder"});
}

}  // namespace
}  // namespace qf
