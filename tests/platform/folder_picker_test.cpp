// The folder picker against a private session bus: a stand-in desktop portal that answers the
// way the real one does (the request object first, the choice later as a signal to the
// caller), one that cancels, one that leaves the bus without answering, and no portal at all,
// where the stand-in zenity on PATH is run instead.
#include "platform/folder_picker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/portal_file_chooser.h"
#include "support/recording_program.h"
#include "support/stand_in_portal.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

using test::file_uri;
using test::PortalMode;
using test::PrivateBus;
using test::StandInPortal;

// The members are built in the order they are declared, and later ones use earlier ones: zenity is
// written into bin, and address takes the bus's address. Keep that order when adding a member.
class FolderPickerOnABus : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without a bus.
    void SetUp() override {
        ASSERT_FALSE(bus.address.empty()) << "dbus-daemon could not be started";
    }
    PrivateBus bus;
    test::TempDir files;
    test::TempDir bin;
    // Exits with status 1, which the picker takes as a cancel, so running it gives an empty choice
    // and not an error.
    test::RecordingProgram zenity = test::write_recording_program(bin.path, "zenity", 1);
    test::EnvGuard path{"PATH", (bin.path.string() + ":" + std::getenv("PATH")).c_str()};
    test::EnvGuard address{"DBUS_SESSION_BUS_ADDRESS", bus.address.c_str()};
};

TEST_F(FolderPickerOnABus, ThePortalsChoiceArrivesAsExistingLocalFolders) {
    // The space, the bar and the percent sign show that a name survives the trip through a
    // percent-encoded URI.
    const fs::path odd = files.make_dir("two words|bar 100%");
    const fs::path plain = files.make_dir("plain");
    files.write_file("file.txt", "x");
    // Two of the six URIs come back, in the order offered. The web address, the regular file, the
    // missing path and the folder on another host are dropped, so plain appears once although two
    // URIs name its path.
    StandInPortal portal(bus.address, PortalMode::Choose,
                         {file_uri(odd), "https://example.invalid/folder", file_uri(files.path / "file.txt"),
                          file_uri(files.path / "missing"), "file://otherhost" + plain.string(), file_uri(plain)});
    ASSERT_TRUE(portal.owned);
    const auto picked = pick_folders("Add folders", x11_parent_window(0x1a2b3cUL));
    ASSERT_TRUE(picked) << picked.error();
    EXPECT_EQ(*picked, (std::vector<fs::path>{odd, plain}));
    // The request recorded by the portal is read under the portal's own lock.
    std::lock_guard guard(portal.lock);
    EXPECT_EQ(portal.parent, "x11:1a2b3c");
    EXPECT_EQ(portal.title, "Add folders");
    EXPECT_TRUE(portal.directory);
    EXPECT_TRUE(portal.multiple);
    EXPECT_FALSE(portal.token.empty());
    EXPECT_FALSE(test::recorded_arguments(zenity)) << "zenity is not run when the portal answers";
}

TEST_F(FolderPickerOnABus, CancellingThePortalChoosesNothing) {
    StandInPortal portal(bus.address, PortalMode::Cancel, {});
    ASSERT_TRUE(portal.owned);
    const auto picked = pick_folders("Add folders", "");
    ASSERT_TRUE(picked) << picked.error();
    // A cancel is a successful call with no folders, and it does not lead on to zenity.
    EXPECT_TRUE(picked->empty());
    EXPECT_FALSE(test::recorded_arguments(zenity));
}

TEST_F(FolderPickerOnABus, WithoutAPortalOrWhenItLeavesZenityIsAsked) {
    // The first pass has no portal on the bus; the second has one that leaves without answering.
    // Both must end with the same zenity call.
    for (const bool portal_leaves : {false, true}) {
        std::optional<StandInPortal> portal;
        if (portal_leaves) {
            portal.emplace(bus.address, PortalMode::Leave, std::vector<std::string>{});
            ASSERT_TRUE(portal->owned);
        }
        const auto picked = pick_folders("Add folders", "");
        ASSERT_TRUE(picked) << picked.error();
        EXPECT_TRUE(picked->empty()) << "zenity's exit status 1 is a cancel";
        const auto args = test::recorded_arguments(zenity);
        ASSERT_TRUE(args) << "portal leaves: " << portal_leaves;
        // The separator is a real newline, since zenity's default, a bar, is a common enough
        // character in folder names.
        EXPECT_EQ(*args, (std::vector<std::string>{"--file-selection", "--directory", "--multiple", "--separator=\n",
                                                   "--title=Add folders"}));
        // Without this the second pass could succeed on the arguments recorded by the first.
        std::filesystem::remove(zenity.record);
    }
}

TEST(FolderPicker, NoSessionBusAtAllAsksZenity) {
    test::TempDir bin;
    const auto zenity = test::write_recording_program(bin.path, "zenity", 1);
    test::EnvGuard path{"PATH", (bin.path.string() + ":" + std::getenv("PATH")).c_str()};
    // No socket exists at this path, so connecting fails outright, unlike a bus that merely has no
    // portal.
    test::EnvGuard address{"DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (bin.path / "no-bus").string()).c_str()};
    ASSERT_TRUE(pick_folders("Add folders", ""));
    EXPECT_TRUE(test::recorded_arguments(zenity));
}

TEST(FileUriPath, DecodesLocalUrisAndRefusesTheRest) {
    // The scheme is matched in any case, and an empty host or localhost counts as local. Escapes
    // become raw bytes whether or not they form valid UTF-8, so %ff is kept. Refused are a cut-off
    // escape (%2), one that is not hex (%zz), a NUL, which would end a C path early, a query and a
    // relative path.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"file:///home/ann/Music", "/home/ann/Music"},
        {"file:///home/ann/two%20words%7Cbar%25", "/home/ann/two words|bar%"},
        {"FILE://localhost/srv/x", "/srv/x"},
        {"file:///caf%C3%A9/%E6%97%A5", "/caf\xC3\xA9/\xE6\x97\xA5"},
        {"file:///raw%ff", "/raw\xff"},
        {"file://otherhost/srv/x", std::nullopt},
        {"https://example.invalid/x", std::nullopt},
        {"file:///bad%2", std::nullopt},
        {"file:///bad%zz", std::nullopt},
        {"file:///nul%00byte", std::nullopt},
        {"file:///a?query", std::nullopt},
        {"file:relative", std::nullopt},
    };
    for (const auto& [uri, path] : cases) EXPECT_EQ(file_uri_path(uri), path) << uri;
}

TEST(FileUriPath, TheParentWindowIsNamedInHex) {
    // Window 0 stands for no parent and gives an empty name, not "x11:0".
    EXPECT_EQ(x11_parent_window(0), "");
    EXPECT_EQ(x11_parent_window(0x4e00007UL), "x11:4e00007");
}

}  // namespace
}  // namespace qf
