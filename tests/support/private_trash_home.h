// A temporary home with its own data folder and Trash, set as HOME and XDG_DATA_HOME for as long
// as it lives, and an empty folder `root` beside it for the test's files.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "platform/trash.h"
#include "support/temp_dir.h"

namespace qf::test {

struct PrivateTrashHome {
    TempDir dir;
    std::filesystem::path home = dir.make_dir("home");
    std::filesystem::path data = dir.make_dir("home/.local/share");
    EnvGuard home_guard{"HOME", home.c_str()};
    EnvGuard data_guard{"XDG_DATA_HOME", data.c_str()};
    TrashSetup setup{data / "Trash", static_cast<std::uint32_t>(::getuid())};
    std::filesystem::path root = dir.make_dir("root");
};

}  // namespace qf::test
