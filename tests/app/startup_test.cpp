// Every start, whatever the mode, deletes the copy an update set aside beside the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

TEST(Startup, TheLeftoverUpdateCopyIsGoneAfterAnyStart) {
    const std::vector<std::vector<std::string>> modes = {
        {"--scan"},
        {"--render-icon", "icon.png", "16"},
        {},                  // the window
        {"x", "--scan"},     // only the first argument picks a mode
        {"--SCAN"},
    };
    for (const auto& mode : modes) {
        test::TempDir dir;
        const fs::path program = dir.path / "quenfarl";
        fs::copy_file(QUENFARL_EXE, program);
        const fs::path old = dir.write_file("quenfarl.old", "the replaced program");
        const fs::path other = dir.write_file("quenfarl.older", "not ours");

        std::vector<std::string> argv = {"sh", "-c", "cd \"$1\" && shift && exec \"$@\"", "sh", dir.path.string(),
                                         program.string()};
        argv.insert(argv.end(), mode.begin(), mode.end());
        const auto run = run_captured(argv);
        ASSERT_TRUE(run) << run.error().text;
        const std::string label = mode.empty() ? "(no arguments)" : mode.front();
        EXPECT_FALSE(fs::exists(old)) << label;
        EXPECT_TRUE(fs::exists(other)) << label;
        EXPECT_TRUE(fs::exists(program)) << label;
    }
}

TEST(Startup, AFolderUnderTheLeftoverNameIsLeftAlone) {
    test::TempDir dir;
    const fs::path program = dir.path / "quenfarl";
    fs::copy_file(QUENFARL_EXE, program);
    const fs::path kept = dir.write_file("quenfarl.old/inside", "data");
    const auto run = run_captured({program.string(), "--scan"});
    ASSERT_TRUE(run) << run.error().text;
    EXPECT_EQ(run->exit_status, 0);
    EXPECT_TRUE(fs::exists(kept));
}

}  // namespace
}  // namespace qf
