/*
 * Wraps dlopen and dlsym around a caller's error text: a failed open overwrites it, a failed
 * lookup fills it only when empty.
 */
#include "platform/library_symbols.h"

#include <dlfcn.h>

namespace qf {

void* open_library(const char* soname, const char* what, std::string& error) {
    void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = ::dlerror();
        error = std::string(what) + (reason ? reason : std::string("cannot open ") + soname);
    }
    return library;
}

void* library_symbol(void* library, const char* name, std::string& error) {
    // glibc takes a null handle as RTLD_DEFAULT and would search the whole program.
    void* symbol = library ? ::dlsym(library, name) : nullptr;
    if (!symbol && error.empty()) error = std::string("the library lacks ") + name;
    return symbol;
}

}  // namespace qf
