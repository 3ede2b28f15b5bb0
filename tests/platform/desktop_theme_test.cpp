#include "platform/desktop_theme.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/recording_program.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

TEST(DesktopTheme, PortalRepliesAreRead) {
    struct Case {
        std::string_view reply;
        std::optional<ColorScheme> expected;
    };
    // The number is read inside one or two pairs of angle brackets, but not bare or inside three.
    // A well-formed reply with the number 3 gives no value, unlike 0, which is a real answer.
    const Case cases[] = {
        {"(<<uint32 1>>,)\n", ColorScheme::PreferDark},
        {"(<<uint32 2>>,)\n", ColorScheme::PreferLight},
        {"(<<uint32 0>>,)\n", ColorScheme::NoPreference},
        {"(<uint32 1>,)\n", ColorScheme::PreferDark},
        {"(<<uint32 3>>,)\n", std::nullopt},
        {"(<<'dark'>>,)\n", std::nullopt},
        {"(<<<uint32 1>>>,)\n", std::nullopt},
        {"(uint32 1,)\n", std::nullopt},
        {"", std::nullopt},
        {"Error: GDBus.Error:org.freedesktop.portal.Error.NotFound: Requested setting not found\n", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_color_scheme_reply(c.reply), c.expected) << c.reply;
}

// A stand-in gdbus that records its arguments and prints `reply`, exiting with `status`.
void stand_in_gdbus(const test::TempDir& dir, const std::string& reply, int status) {
    // The script's printf ends each argument with a NUL, so arguments holding spaces or newlines
    // stay apart. The reply becomes a printf format in single quotes: its \n turns into a newline
    // there, and it must hold no percent sign or single quote.
    test::write_stand_in_program(dir.path, "gdbus",
                                 "printf '%s\\0' \"$@\" > '" + (dir.path / "gdbus.args").string() + "'\nprintf '" +
                                     reply + "'\nexit " + std::to_string(status));
}

TEST(DesktopTheme, AsksThePortalThroughGdbus) {
    struct Case {
        std::string reply;
        int status;
        ColorScheme expected;
    };
    const Case cases[] = {
        {"(<<uint32 2>>,)\\n", 0, ColorScheme::PreferLight},
        {"(<<uint32 1>>,)\\n", 0, ColorScheme::PreferDark},
        {"(<<uint32 2>>,)\\n", 1, ColorScheme::NoPreference},  // a failed call counts for nothing
        {"garbage\\n", 0, ColorScheme::NoPreference},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        stand_in_gdbus(dir, c.reply, c.status);
        test::EnvGuard path("PATH", (dir.path.string() + ":" + std::getenv("PATH")).c_str());
        EXPECT_EQ(read_desktop_color_scheme(), c.expected) << c.reply;
        const auto args = test::recorded_arguments({dir.path / "gdbus.args"});
        ASSERT_TRUE(args.has_value());
        EXPECT_EQ(*args, (std::vector<std::string>{"call", "--session", "--timeout", "2", "--dest",
                                                   "org.freedesktop.portal.Desktop", "--object-path",
                                                   "/org/freedesktop/portal/desktop", "--method",
                                                   "org.freedesktop.portal.Settings.Read",
                                                   "org.freedesktop.appearance", "color-scheme"}));
    }
}

TEST(DesktopTheme, NoGdbusMeansNoPreference) {
    test::TempDir empty;
    // An empty folder is the whole PATH here, so an installed gdbus is not found either.
    test::EnvGuard path("PATH", empty.path.c_str());
    EXPECT_EQ(read_desktop_color_scheme(), ColorScheme::NoPreference);
}

TEST(DesktopTheme, OnlyAPreferenceForLightLooksLight) {
    EXPECT_TRUE(system_theme_is_light(ColorScheme::PreferLight));
    EXPECT_FALSE(system_theme_is_light(ColorScheme::PreferDark));
    EXPECT_FALSE(system_theme_is_light(ColorScheme::NoPreference));
}

}  // namespace
}  // namespace qf
