// Loading a shared object the program carries inside itself. The program stays one file (the
// updater replaces one file), while the libraries only the window needs are loaded when the
// window opens, not by the headless modes.
#pragma once

#include <span>
#include <string>

#include "platform/error.h"

namespace qf {

// Copies `bytes` (a whole shared object) into an anonymous in-memory file, loads it (its
// functions bound on their first call), and returns the address of its function `symbol`. The
// module stays loaded until the process ends. The pages of `bytes` are given back after the copy.
Result<void*> load_embedded_module(std::span<const unsigned char> bytes, const char* name, const char* symbol);

}  // namespace qf
