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
    // One size at a time, and several at once (the window asks for a frame's sizes together):
    // the sets come in the order of the sizes given.
    for (const std::vector<std::uint32_t>& sizes :
         std::vector<std::vector<std::uint32_t>>{{1}, {19}, {36}, {18, 26, 17, 18}}) {
        std::vector<std::string> args;
        std::size_t total = 0;
        for (const std::uint32_t pixels : sizes) {
            args.push_back(std::to_string(pixels));
            total += std::size_t{pixels} * pixels * 4 * TOOLBAR_ICON_COUNT;
        }
        const CapturedOutput run = run_mode(args);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        ASSERT_EQ(run.out.size(), total);
        std::size_t at = 0;
        for (const std::uint32_t pixels : sizes) {
            const std::size_t each = std::size_t{pixels} * pixels * 4;
            for (std::size_t i = 0; i < TOOLBAR_ICON_COUNT; ++i, at += each) {
                const RgbaImage here = toolbar_icon_image(static_cast<ToolbarIcon>(i), pixels);
                ASSERT_EQ(here.rgba.size(), each);
                EXPECT_EQ(run.out.compare(at, each, reinterpret_cast<const char*>(here.rgba.data()), each), 0)
                    << "icon " << i << " at " << pixels;
            }
        }
    }
}

TEST(ToolbarIconsMode, RefusesSizesOutOfRangeWithoutPrinting) {
    const std::vector<std::string> too_many(MAX_TOOLBAR_ICON_SIZES + 1, "8");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"0"}, {"1025"}, {"-3"}, {"12px"}, {""}, {}, {"12", "0"}, {"12", "13x"}, too_many}) {
        const CapturedOutput run = run_mode(args);
        EXPECT_EQ(run.exit_status, 1) << (args.empty() ? "(none)" : args.back()) << ", " << args.size() << " sizes";
        EXPECT_TRUE(run.out.empty());
    }
}

TEST(ToolbarIconsMode, DrawingElsewhereGivesTheIconsOrNothing) {
    // Sizes out of range start no process (the test program is not the program: it would run
    // its own tests); the success path is the window's own (see the window smoke tests).
    const std::vector<std::uint32_t> none, zero{0}, too_large{18, MAX_TOOLBAR_ICON_PIXELS + 1};
    const std::vector<std::uint32_t> too_many(MAX_TOOLBAR_ICON_SIZES + 1, 8);
    for (const auto& sizes : {none, zero, too_large, too_many}) EXPECT_TRUE(draw_toolbar_icons_elsewhere(sizes).empty());
}

}  // namespace
}  // namespace qf
