#include "ui/frame_canvas.h"

#include <GL/glx.h>
#include <dlfcn.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

namespace qf {
namespace {

using CopySubBuffer = void (*)(Display*, GLXDrawable, int, int, int, int);

// What the context offers beyond OpenGL 1.1, taken from it once.
struct ContextCalls {
    PFNGLGENFRAMEBUFFERSPROC gen = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC remove = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bind = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC attach = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC status = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blit = nullptr;
    CopySubBuffer copy_sub_buffer = nullptr;
    bool framebuffers = false;
};

template <class F>
F proc(const char* name) {
    return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

// The copy as the OpenGL library that SDL loaded exports it, so that a probe on that symbol
// counts the frames shown (bench/window-frames); else as the context gives it.
CopySubBuffer copy_sub_buffer_entry() {
    if (void* library = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD)) {
        const auto entry = reinterpret_cast<CopySubBuffer>(dlsym(library, "glXCopySubBufferMESA"));
        dlclose(library);
        if (entry) return entry;
    }
    return proc<CopySubBuffer>("glXCopySubBufferMESA");
}

const ContextCalls& calls() {
    static const ContextCalls c = [] {
        ContextCalls f;
        f.gen = proc<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
        f.remove = proc<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");
        f.bind = proc<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
        f.attach = proc<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
        f.status = proc<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus");
        f.blit = proc<PFNGLBLITFRAMEBUFFERPROC>("glBlitFramebuffer");
        f.framebuffers = f.gen && f.remove && f.bind && f.attach && f.status && f.blit;
        Display* display = glXGetCurrentDisplay();
        const char* extensions = display ? glXQueryExtensionsString(display, DefaultScreen(display)) : nullptr;
        if (extensions && std::strstr(extensions, "GLX_MESA_copy_sub_buffer"))
            f.copy_sub_buffer = copy_sub_buffer_entry();
        return f;
    }();
    return c;
}

// Mesa's renderers that fill pixels on the processor.
bool software_renderer() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe"));
}

CanvasMode choose_mode() {
    const ContextCalls& gl = calls();
    // A software renderer copies its back buffer to the window and keeps it: the changed
    // part is drawn there and only that part is copied. Elsewhere the picture is kept in a
    // framebuffer of its own, as swapping leaves the back buffer undefined.
    if (gl.copy_sub_buffer && glXGetCurrentDrawable() && software_renderer()) return CanvasMode::KeptBackBuffer;
    return gl.framebuffers ? CanvasMode::Offscreen : CanvasMode::Whole;
}

// A framebuffer of `width` x `height` with one colour texture; false when the driver has none.
bool make_framebuffer(FrameCanvas& canvas, int width, int height) {
    release_canvas(canvas);
    const ContextCalls& gl = calls();
    GLint texture_before = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_before);
    glGenTextures(1, &canvas.texture);
    glBindTexture(GL_TEXTURE_2D, canvas.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_before));
    gl.gen(1, &canvas.framebuffer);
    gl.bind(GL_FRAMEBUFFER, canvas.framebuffer);
    gl.attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, canvas.texture, 0);
    const bool complete = gl.status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.bind(GL_FRAMEBUFFER, 0);
    if (!complete) release_canvas(canvas);
    return complete;
}

// Clears `area` and draws the frame's commands that reach it, into the bound framebuffer.
void draw_area(ImDrawData& data, const DrawRecord& drawn, const std::array<float, 4>& clear, PixelRect area,
               int width, int height) {
    glViewport(0, 0, width, height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.x0, height - area.y1, area.x1 - area.x0, area.y1 - area.y0);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    clip_draw_data(data, drawn, area);
    ImGui_ImplOpenGL3_RenderDrawData(&data);
}

// Draws each damaged area on its own; the commands' clip rectangles and indices, which each
// drawing narrows to its area, are put back between them.
void draw_areas(ImDrawData& data, const DrawRecord& drawn, const std::array<float, 4>& clear,
                const FrameDamage& damage, int width, int height) {
    if (damage.areas.size() == 1) {
        draw_area(data, drawn, clear, damage.areas.front(), width, height);
        return;
    }
    std::vector<std::pair<ImVec4, unsigned>> commands;
    std::vector<ImVector<ImDrawIdx>> indices(static_cast<std::size_t>(data.CmdListsCount));
    for (int n = 0; n < data.CmdListsCount; ++n) {
        indices[static_cast<std::size_t>(n)] = data.CmdLists[n]->IdxBuffer;
        for (const ImDrawCmd& cmd : data.CmdLists[n]->CmdBuffer) commands.emplace_back(cmd.ClipRect, cmd.ElemCount);
    }
    for (const PixelRect& area : damage.areas) {
        std::size_t i = 0;
        for (int n = 0; n < data.CmdListsCount; ++n) {
            ImDrawList& list = *data.CmdLists[n];
            std::copy(indices[static_cast<std::size_t>(n)].begin(), indices[static_cast<std::size_t>(n)].end(),
                      list.IdxBuffer.begin());
            for (ImDrawCmd& cmd : list.CmdBuffer) std::tie(cmd.ClipRect, cmd.ElemCount) = commands[i++];
        }
        draw_area(data, drawn, clear, area, width, height);
    }
}

}  // namespace

void paint_frame(FrameCanvas& canvas, SDL_Window* window, ImDrawData& data, const std::array<float, 4>& clear,
                 bool new_fonts, bool window_changed) {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    const PixelRect screen{0, 0, width, height};
    if (canvas.mode == CanvasMode::Unchosen) canvas.mode = choose_mode();
    const bool first = canvas.width == 0 && canvas.height == 0;
    bool repaint_all = new_fonts;
    if (canvas.width != width || canvas.height != height) {
        if (canvas.mode == CanvasMode::Offscreen && !make_framebuffer(canvas, width, height))
            canvas.mode = CanvasMode::Whole;
        canvas.width = width;
        canvas.height = height;
        repaint_all = true;
    }
    FrameDamage damage = frame_damage(data, canvas.shown, canvas.next);
    std::swap(canvas.shown, canvas.next);
    const FrameDamage whole = screen.empty() ? FrameDamage{} : FrameDamage{{screen}};
    if (repaint_all || canvas.mode == CanvasMode::Whole) damage = whole;

    const ContextCalls& gl = calls();
    switch (canvas.mode) {
    case CanvasMode::KeptBackBuffer: {
        if (window_changed) {
            // The renderer learns the window's new size only when it swaps; its back buffer
            // may be a new one afterwards. The swap shows the last picture once more.
            if (!first) SDL_GL_SwapWindow(window);
            damage = whole;
        }
        if (damage.empty()) return;
        draw_areas(data, canvas.shown, clear, damage, width, height);
        // The copy reads the back buffer as it is: the drawing must be done. One copy of what
        // holds every area: copying costs little beside drawing, and a frame stays one copy.
        glFinish();
        const PixelRect shown = damage.bounds();
        gl.copy_sub_buffer(glXGetCurrentDisplay(), glXGetCurrentDrawable(), shown.x0, height - shown.y1,
                           shown.x1 - shown.x0, shown.y1 - shown.y0);
        return;
    }
    case CanvasMode::Offscreen:
        if (damage.empty() && !window_changed) return;
        if (!damage.empty()) {
            gl.bind(GL_FRAMEBUFFER, canvas.framebuffer);
            draw_areas(data, canvas.shown, clear, damage, width, height);
        }
        gl.bind(GL_READ_FRAMEBUFFER, canvas.framebuffer);
        gl.bind(GL_DRAW_FRAMEBUFFER, 0);
        gl.blit(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.bind(GL_FRAMEBUFFER, 0);
        SDL_GL_SwapWindow(window);
        return;
    case CanvasMode::Whole:
    case CanvasMode::Unchosen: break;
    }
    draw_area(data, canvas.shown, clear, screen, width, height);
    SDL_GL_SwapWindow(window);
}

void release_canvas(FrameCanvas& canvas) {
    if (canvas.framebuffer) calls().remove(1, &canvas.framebuffer);
    if (canvas.texture) glDeleteTextures(1, &canvas.texture);
    canvas.framebuffer = canvas.texture = 0;
    canvas.width = canvas.height = 0;
    canvas.shown = {};
}

}  // namespace qf
