#include "platform/gl_driver_preload.h"

#include <dlfcn.h>
#include <link.h>
#include <limits.h>

#include <cstdlib>
#include <string>

#include "platform/thread.h"

namespace qf {
namespace {

// Mesa's drivers are one file under many names (swrast_dri.so, iris_dri.so, ...) in
// LIBGL_DRIVERS_PATH or the "dri" folder beside its GLX library. The loader knows a file it
// has loaded by its identity, not its name, so loading it under one name serves them all.
void load_driver() {
    std::string folder;
    if (const char* path = std::getenv("LIBGL_DRIVERS_PATH"); path && *path) {
        folder = path;
        if (const auto colon = folder.find(':'); colon != std::string::npos) folder.resize(colon);
    } else {
        void* glx = ::dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!glx) return;
        char origin[PATH_MAX] = {};
        if (::dlinfo(glx, RTLD_DI_ORIGIN, origin) != 0) return;
        folder = std::string(origin) + "/dri";
    }
    // The flags Mesa's loader uses, so its own load later only finds the driver there.
    (void)::dlopen((folder + "/swrast_dri.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
}

}  // namespace

void preload_gl_driver() {
    spawn_detached("gl-preload", load_driver);
}

}  // namespace qf
