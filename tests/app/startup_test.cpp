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

// The headless modes must not load the window's libraries: that alone took ten times their own
// start. The loader's own record of every library it opens, dlopen included, shows what they load.
TEST(Startup, TheHeadlessModesLoadNoWindowLibrary) {
    test::TempDir dir;
    const std::vector<std::vector<std::string>> modes = {
        {"--scan", dir.path.string()},
        {"--render-icon", (dir.path / "icon.png").string(), "16"},
    };
    for (const auto& mode : modes) {
        std::vector<std::string> argv = {"sh", "-c", "LD_DEBUG=files exec \"$0\" \"$@\"", QUENFARL_EXE};
        argv.insert(argv.end(), mode.begin(), mode.end());
        const auto run = run_captured(argv);
        ASSERT_TRUE(run) << run.error().text;
        EXPECT_EQ(run->exit_status, 0) << mode.front();
        ASSERT_NE(run->err.find("file="), std::string::npos) << "the loader said nothing: " << run->err;
        for (const char* library : {"libSDL2", "libGL", "libGLX", "libX11", "librsvg", "libcairo", "libfontconfig",
                                    "libfreetype", "librnp", "quenfarl_window"})
            EXPECT_EQ(run->err.find(std::string("file=") + library), std::string::npos) << mode.front() << " loads "
                                                                                           << library;
    }
}

}  // namespace
}  // namespace qf
