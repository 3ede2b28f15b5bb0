// Runs the built program's "--toolbar-icons" mode, which draws the toolbar's icons for the
// window in a process of its own, and reads its pixels back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/toolbar_icons_mode.h"
#include "platform/process.h"
#include "ui/icon_textures.h"

namespace qf {
namespace {

CapturedOutput run_mode(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {QUENFARL_EXE, "--toolbar-icons"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto result = run_captured(argv);
    EXPECT_TRUE(result) << result.error().text;
    return result.value_or(CapturedOutput{-1, "", ""});
}

TEST(ToolbarIconsMode, PrintsEveryIconAsDrawnHere) {
    for (const std::uint32_t pixels : {1u, 19u, 36u}) {
        const CapturedOutput run = run_mode({std::to_string(pixels)});
        ASSERT_EQ(run.exit_status, 0) << run.err;
        const std::size_t each = std::size_t{pixels} * pixels * 4;
        ASSERT_EQ(run.out.size(), each * TOOLBAR_ICON_COUNT);
        for (std::size_t i = 0; i < TOOLBAR_ICON_COUNT; ++i) {
            const RgbaImage here = toolbar_icon_image(static_cast<ToolbarIcon>(i), pixels);
            ASSERT_EQ(here.rgba.size(), each);
            EXPECT_EQ(run.out.compare(i * each, each, reinterpret_cast<const char*>(here.rgba.data()), each), 0)
                << "icon " << i << " at " << pixels;
        }
    }
}

TEST(ToolbarIconsMode, RefusesSizesOutOfRangeWithoutPrinting) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"0"}, {"1025"}, {"-3"}, {"12px"}, {""}, {}, {"12", "13"}}) {
        const CapturedOutput run = run_mode(args);
        EXPECT_EQ(run.exit_status, 1) << (args.empty() ? "(none)" : args[0]);
        EXPECT_TRUE(run.out.empty());
    }
}

TEST(ToolbarIconsMode, DrawingElsewhereGivesTheIconsOrNothing) {
    // The test program is not the program: "/proc/self/exe" has no such mode, so this is the
    // failure path; the success path is the window's own (see the window smoke tests).
    EXPECT_TRUE(draw_toolbar_icons_elsewhere(0).empty());
    EXPECT_TRUE(draw_toolbar_icons_elsewhere(MAX_TOOLBAR_ICON_PIXELS + 1).empty());
}

}  // namespace
}  // namespace qf
