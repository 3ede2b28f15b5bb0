// Libraries opened on first use rather than named by the program: memory that never calls
// them never holds their code, data and start-up work. Their functions are bound by name.
#pragma once

#include <string>

namespace qf {

// Opens the library `soname` with every symbol bound now and kept to itself. When it cannot,
// returns nullptr and sets `error` to `what` followed by the loader's reason. A library once
// opened stays loaded.
void* open_library(const char* soname, const char* what, std::string& error);

// The address of `name` in `library` (nullptr when either is missing); the first name not
// found is recorded in `error` when that is still empty.
void* library_symbol(void* library, const char* name, std::string& error);

// `function` bound to `name` in `library`, as library_symbol finds it.
template <typename F>
void bind_symbol(void* library, const char* name, F& function, std::string& error) {
    function = reinterpret_cast<F>(library_symbol(library, name, error));
}

}  // namespace qf

// A record of a library's functions is written from one list, LIST(X), of X(prefix, name) for
// the function prefix##name: QF_FUNCTION_MEMBER makes the member `name`, typed as the
// library's header declares the function; QF_BIND_FUNCTION binds it, with the opened library
// in `library` and the record, holding an `error` text, in `lib`.
#define QF_FUNCTION_MEMBER(prefix, name) decltype(&prefix##name) name = nullptr;
#define QF_BIND_FUNCTION(prefix, name) ::qf::bind_symbol(library, #prefix #name, lib.name, lib.error);
// Opens `soname` and binds every function of LIST(X) in the record `lib`, unless `lib.error`
// already says why the record cannot be used; `what` begins the error text when it cannot.
#define QF_BIND_LIBRARY(LIST, soname, what)                                                     \
    if (void* library = lib.error.empty() ? ::qf::open_library(soname, what, lib.error) : nullptr) { \
        LIST(QF_BIND_FUNCTION)                                                                  \
    }

// Defines `const Record& function()`: the record of LIST's functions in `soname`, opened and
// bound on the first call (by whichever thread makes it) and kept for the process's life.
#define QF_LIBRARY_RECORD(Record, function, LIST, soname, what) \
    const Record& function() {                                  \
        static const Record loaded = [] {                       \
            Record lib;                                         \
            QF_BIND_LIBRARY(LIST, soname, what)                 \
            return lib;                                         \
        }();                                                    \
        return loaded;                                          \
    }
