#include "ui/window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <locale.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <future>
#include <thread>
#include <utility>

#include "platform/gl_driver_preload.h"
#include "ui/display_scale.h"
#include "ui/font_texture.h"
#include "ui/frame_canvas.h"
#include "ui/resource_watch.h"
#include "ui/window_fit.h"

namespace qf {
namespace {

KeyMods mods_of(std::uint16_t mod) {
    return {(mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_GUI) != 0};
}

std::string sdl_error(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// The time between two frames the display shows: its refresh rate, 60 a second where it
// does not say.
std::chrono::nanoseconds frame_gap(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int hz = SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    return std::chrono::nanoseconds(1'000'000'000 / hz);
}

// The window's icon and the interface (settings, style, and the font atlas, the longest part)
// made on a worker while SDL starts and makes the window and its GL context on this thread.
struct InterfaceBuild {
    std::thread worker;
    std::exception_ptr error;
    std::vector<std::uint8_t> icon_rgba;
};

void start_interface_build(InterfaceBuild& build, const WindowOptions& options, const std::function<void(float)>& create,
                           std::shared_future<float> scale) {
    build.worker = std::thread([&build, &options, &create, scale] {
        // SDL's start sets the process's locale to the user's while it opens the input method;
        // the settings, ImGui's own and the font set-up read numbers in the locale they had
        // before SDL started, the C one.
        const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", nullptr);
        if (c_locale) ::uselocale(c_locale);
        try {
            if (options.icon) build.icon_rgba = options.icon();
            if (create) create(scale.get());
        } catch (...) {
            build.error = std::current_exception();
        }
        if (c_locale) {
            ::uselocale(LC_GLOBAL_LOCALE);
            ::freelocale(c_locale);
        }
    });
}

// Waits for the interface; what it threw comes out here, on the window's thread.
void finish_interface_build(InterfaceBuild& build) {
    if (build.worker.joinable()) build.worker.join();
    if (build.error) std::rethrow_exception(std::exchange(build.error, nullptr));
}

}  // namespace

std::expected<void, std::string> run_window(const WindowOptions& options, const RepaintHandle& repaint,
                                            WindowHooks& hooks) {
    // The renderer's vertex buffers are large and freed every frame: keep them in the heap
    // instead of handing them back to the system each time (thousands of page faults).
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);

    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Only a desktop's display: without one SDL would fall back to drivers (the console's
    // frame buffer, an off-screen surface) on which the window can hang unseen instead of
    // failing. SDL_VIDEODRIVER in the environment still decides when set.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    if (!options.app_id.empty()) SDL_setenv("SDL_VIDEO_X11_WMCLASS", options.app_id.c_str(), 1);
    // The interface (and its font atlas, the longest part) is made on a worker while SDL starts
    // and makes the window and its GL context here; the GL driver loads meanwhile on another
    // worker (preload_gl_driver). Nothing on this thread touches ImGui until the interface is
    // made. Both workers start before the driver's loading begins: while the loader maps and
    // relocates it (100 ms and more) no thread can start, and this one would wait, not SDL.
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // panel sizes are the program's own, not ImGui's file
    std::promise<float> scale_read;
    InterfaceBuild interface;
    start_interface_build(interface, options, hooks.create, scale_read.get_future().share());
    // SDL's start first loads its bus library, which would wait for the driver's loading to end
    // (and the display connection and input method behind it); loaded now, it is already there.
    SDL_Init(0);
    preload_gl_driver();
    const float scale = read_display_scale();
    scale_read.set_value(scale);
    const auto fail = [&interface](std::string error) {
        finish_interface_build(interface);
        ImGui::DestroyContext();
        return std::unexpected(std::move(error));
    };
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::string error = sdl_error("SDL_Init");
        SDL_Quit();
        return fail(error);
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The interface is flat, drawn in order: no depth or stencil buffer (SDL asks for depth by
    // default, and a software renderer gives it 24 bits and stencil, 4.7 MB at the first size).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    // Never larger than the desktop leaves free: at 144 dpi the scaled size outgrows a laptop's
    // screen and the top bar would open off it.
    SDL_Rect bounds{};
    const bool known = SDL_GetDisplayUsableBounds(0, &bounds) == 0;
    const ScreenArea usable{bounds.x, bounds.y, bounds.w, bounds.h};
    const WindowPlacement place = fit_window(options.width, options.height, options.min_width, options.min_height,
                                             scale, known ? &usable : nullptr);
    const int at_x = known ? place.frame.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int at_y = known ? place.frame.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), at_x, at_y, place.frame.w, place.frame.h,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window) {
        std::string error = sdl_error("SDL_CreateWindow");
        SDL_Quit();
        return fail(error);
    }
    SDL_SetWindowMinimumSize(window, place.min_w, place.min_h);
    float minimum_ppp = scale;  // the scale the minimum size was made for
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::string error = sdl_error("SDL_GL_CreateContext");
        SDL_DestroyWindow(window);
        SDL_Quit();
        return fail(error);
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(1);

    finish_interface_build(interface);
    const auto icon_bytes = static_cast<std::size_t>(options.icon_size) * static_cast<std::size_t>(options.icon_size) * 4;
    if (options.icon_size > 0 && interface.icon_rgba.size() == icon_bytes) {
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(interface.icon_rgba.data(), options.icon_size,
                                                               options.icon_size, 32, options.icon_size * 4,
                                                               SDL_PIXELFORMAT_RGBA32);
        if (icon) {
            SDL_SetWindowIcon(window, icon);
            SDL_FreeSurface(icon);
        }
    }
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    ImGui_ImplOpenGL3_Init("#version 330 core");

    // Repaint requests from any thread become one user event that wakes the loop.
    const Uint32 wake_event = SDL_RegisterEvents(1);
    repaint.connect([wake_event] {
        SDL_Event event{};
        event.type = wake_event;
        SDL_PushEvent(&event);
    });

    KeyInput fallback_keys;
    KeyInput& keys = hooks.keys ? hooks.keys() : fallback_keys;
    wrap_box_clipboard(io, keys);
    XdndWatch fallback_drops;
    XdndWatch& drops = hooks.drops ? hooks.drops() : fallback_drops;
    start_xdnd_watch(drops, window);
    watch_root_resources(window);
    float shown_scale = scale;
    FrameCanvas canvas;
    GLuint font_texture = 0;
    // A window shown again, uncovered or resized needs its picture although nothing in it changed.
    bool window_changed = true;

    bool running = true;
    int frames_wanted = 2;  // ImGui settles layout over a frame or two
    std::optional<Uint64> deadline_ms;
    std::chrono::steady_clock::time_point next_frame_at{};
    auto handle = [&](const SDL_Event& event) {
        if (event.type == SDL_QUIT) {
            running = false;
            return;
        }
        if (event.type == wake_event) {
            frames_wanted = std::max(frames_wanted, 1);
            return;
        }
        // Every X event arrives as a window-manager event once the drag watch enables them;
        // only the drag-and-drop ones (and SDL's drop events) ask for a frame.
        if (root_resources_changed(event)) {
            // Fonts and style follow the new scale in the next frame, before it draws.
            const float now_scale = read_display_scale();
            if (now_scale != shown_scale && hooks.scale_changed) {
                shown_scale = now_scale;
                hooks.scale_changed(now_scale);
                frames_wanted = std::max(frames_wanted, 1);
            }
            return;
        }
        if (event.type == SDL_SYSWMEVENT || event.type == SDL_DROPBEGIN || event.type == SDL_DROPFILE ||
            event.type == SDL_DROPTEXT || event.type == SDL_DROPCOMPLETE) {
            if (xdnd_watch_event(drops, event)) frames_wanted = std::max(frames_wanted, 1);
            return;
        }
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
            feed_input(keys, io,
                       InputEvent{event.key.keysym.scancode, event.type == SDL_KEYDOWN, event.key.repeat != 0,
                                  mods_of(event.key.keysym.mod), {}});
        } else if (event.type == SDL_TEXTINPUT) {
            feed_input(keys, io, InputEvent{0, false, false, {}, event.text.text});
        } else {
            ImGui_ImplSDL2_ProcessEvent(&event);
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) running = false;
        if (event.type == SDL_WINDOWEVENT) window_changed = true;
        frames_wanted = std::max(frames_wanted, 2);
    };

    const auto save_deadline = [&](bool closing) -> std::optional<Uint64> {
        if (!hooks.save) return std::nullopt;
        return SDL_GetTicks64() + static_cast<Uint64>(std::ceil(hooks.save(closing) * 1000.0));
    };
    while (running) {
        // Saves run between frames; an idle window still saves on time, as the wait ends at
        // the next save as well.
        const std::optional<Uint64> save_at = save_deadline(false);
        if (frames_wanted == 0) {
            SDL_Event event;
            int got = 0;
            std::optional<Uint64> wake_at = deadline_ms;
            if (save_at && (!wake_at || *save_at < *wake_at)) wake_at = save_at;
            if (wake_at) {
                const Uint64 now = SDL_GetTicks64();
                got = now >= *wake_at ? 0 : SDL_WaitEventTimeout(&event, static_cast<int>(*wake_at - now));
            } else {
                got = SDL_WaitEvent(&event);
            }
            if (got) handle(event);
            if (deadline_ms && SDL_GetTicks64() >= *deadline_ms) frames_wanted = std::max(frames_wanted, 1);
        }
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(event);
        if (!running || frames_wanted == 0) continue;
        // Never more frames than the display shows: a frame asked for sooner waits for its
        // turn, taking in the events that arrive meanwhile (a moving pointer sends many).
        for (auto now = std::chrono::steady_clock::now(); running && now < next_frame_at;
             now = std::chrono::steady_clock::now()) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next_frame_at - now);
            if (SDL_WaitEventTimeout(&event, static_cast<int>(wait.count()))) handle(event);
        }
        if (!running) continue;
        next_frame_at = std::chrono::steady_clock::now() + frame_gap(window);
        --frames_wanted;

        hide_consumed_keys(keys, io);
        const bool new_fonts = hooks.before_frame && hooks.before_frame();
        if (new_fonts && font_texture) {
            glDeleteTextures(1, &font_texture);
            font_texture = 0;
            io.Fonts->SetTexID(nullptr);
        }
        if (font_texture == 0) {
            // The back end's first frame makes its own texture of the atlas, four bytes a pixel,
            // which ours replaces at once: it gets a one-pixel stand-in instead of a conversion
            // of the atlas (2 MB, and as much in the renderer, held until the heap's next trim).
            ImFontAtlas& atlas = *io.Fonts;
            static unsigned int white_pixel = 0xFFFFFFFFu;
            unsigned int* const pixels = std::exchange(atlas.TexPixelsRGBA32, &white_pixel);
            const int width = std::exchange(atlas.TexWidth, 1), height = std::exchange(atlas.TexHeight, 1);
            ImGui_ImplOpenGL3_NewFrame();
            atlas.TexPixelsRGBA32 = pixels;
            atlas.TexWidth = width;
            atlas.TexHeight = height;
        } else {
            ImGui_ImplOpenGL3_NewFrame();
        }
        // The back end's first frame uploads the atlas with four bytes a pixel: ours replaces it.
        const auto ours = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(font_texture));
        if (new_fonts || (io.Fonts->TexID && io.Fonts->TexID != ours)) {
            ImGui_ImplOpenGL3_DestroyFontsTexture();
            font_texture = upload_font_texture(*io.Fonts);
        }
        // The texture holds the glyphs now; nothing reads the atlas's own pixels again.
        io.Fonts->ClearTexData();
        ImGui_ImplSDL2_NewFrame();
        // The back end reads the pointer from SDL's global mouse state, which SDL's X11 driver
        // caches and does not refresh while a button is held: a drag (the side panel's edge)
        // would not move. SDL's own position from the window's motion events is always fresh.
        if (ImGui::IsMousePosValid(&io.MousePos)) {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            io.MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
        }
        ImGui::NewFrame();
        const FrameOutcome outcome = hooks.frame ? hooks.frame() : FrameOutcome{};
        ImGui::Render();
        paint_frame(canvas, window, *ImGui::GetDrawData(), options.clear_color, new_fonts, window_changed);
        window_changed = false;
        begin_key_frame(keys, io);
        // The key and text events that waited for this frame boundary go in now.
        if (!keys.waiting.empty()) feed_input(keys, io), frames_wanted = std::max(frames_wanted, 1);
        if (!keys.deferred_releases.empty()) frames_wanted = std::max(frames_wanted, 1);

        if (outcome.close) running = false;
        // The layout's needs in points at the scale now drawn at, after every change of the
        // display's density or the interface size.
        const float drawn_ppp = outcome.pixels_per_point > 0 ? outcome.pixels_per_point : shown_scale;
        if (drawn_ppp != minimum_ppp) {
            minimum_ppp = drawn_ppp;
            SDL_Rect area{};
            const int display = SDL_GetWindowDisplayIndex(window);
            const bool area_known = display >= 0 && SDL_GetDisplayUsableBounds(display, &area) == 0;
            const ScreenArea free_area{area.x, area.y, area.w, area.h};
            const ScreenArea least =
                minimum_window_size(options.min_width, options.min_height, drawn_ppp, area_known ? &free_area : nullptr);
            SDL_SetWindowMinimumSize(window, least.w, least.h);
        }
        deadline_ms.reset();
        if (outcome.repaint_in) {
            if (*outcome.repaint_in <= 0) {
                frames_wanted = std::max(frames_wanted, 1);
            } else {
                deadline_ms = SDL_GetTicks64() + static_cast<Uint64>(std::ceil(*outcome.repaint_in * 1000.0));
            }
        }
    }

    // Whatever the closing hook winds down (a move to the Trash) is settled before the final save.
    if (hooks.closing) hooks.closing();
    save_deadline(true);
    repaint.disconnect();
    release_canvas(canvas);
    if (font_texture) glDeleteTextures(1, &font_texture);
    io.Fonts->SetTexID(nullptr);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return {};
}

}  // namespace qf
