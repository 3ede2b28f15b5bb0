// The desktop's own handlers: open something with its default application, show an item in the
// file manager. Both start other programs and wait for them, so call them off the UI thread.
#pragma once

#include <filesystem>
#include <string>

#include "platform/error.h"

namespace qf {

// Runs `xdg-open` with `target` (a path or a link) as its one argument and waits for it.
// An exit status other than 0 is an error.
Result<void> open_with_default_handler(const std::string& target);

// Shows `path` selected in the file manager through the desktop's FileManager1 D-Bus service;
// where none answers, opens the folder that holds it instead.
Result<void> show_in_file_manager(const std::filesystem::path& path);

}  // namespace qf
