/*
 * Checks which files are refused as launchable, which link texts may be opened, and what arguments
 * reach the desktop's helper programs. The ShellActions fixture puts a recording xdg-open in front
 * of the PATH, so a test reads back what would have been opened. shell_open returns after the
 * program has run and its record can be read at once; open_url and spawn_reveal may return
 * earlier, so theirs is waited for.
 */
#include "core/shell_actions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/thread.h"
#include "support/failing_spawns.h"
#include "support/recording_program.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

namespace fs = std::filesystem;
using test::recorded_arguments;
using test::wait_for_recorded_arguments;
using test::write_recording_program;

void make_executable(const fs::path& file) {
    // The add option keeps the other permission bits; without it the file would be left with the
    // execute bit alone.
    fs::permissions(file, fs::perms::owner_exec, fs::perm_options::add);
}

TEST(IsLaunchable, JudgesByExtensionExecuteBitAndKind) {
    test::TempDir dir;
    struct Case {
        std::string name;
        bool launchable;
    };
    // The files have no execute bit, so the name alone decides. Only the last extension counts, so
    // notes.txt.bak is judged by bak. In ".exe" the dot starts the name and leaves no extension,
    // and "archive." has an empty one. Invalid bytes matter only inside the extension.
    const Case files[] = {
        {"setup.EXE", true},       {"script.Ps1", true},     {"app.appref-ms", true}, {"tool.jar", true},
        {"launcher.desktop", true}, {"install.sh", true},     {"setup.run", true},     {"Editor.AppImage", true},
        {"photo.jpg", false},      {".exe", false},          {"archive.", false},     {"README", false},
        {"notes.txt.bak", false},  {"two words.Bat", true},  {"\xff\xfe.cmd", true},  {"x.ex\xff", false},
    };
    for (const auto& c : files) {
        const auto file = dir.write_file(c.name, "data");
        EXPECT_EQ(is_launchable(file), c.launchable) << c.name;
    }
    // Folders are never launchable, whatever their name.
    EXPECT_FALSE(is_launchable(dir.make_dir("folder.exe")));
    // The trailing "." still leads to the folder, so the name before it must not decide.
    EXPECT_FALSE(is_launchable(dir.make_dir("folder.sh") / "."));
    // Anything with an execute bit runs, whatever its name.
    for (const std::string name : {"tool", "notes.txt"}) {
        const auto file = dir.write_file("bin/" + name, "#!/bin/sh\n");
        make_executable(file);
        EXPECT_TRUE(is_launchable(file)) << name;
    }
    // Links are followed.
    fs::create_symlink(dir.path / "bin" / "tool", dir.path / "harmless.txt");
    // The link's own name ends in .txt, so only the execute bit of its target can give true.
    EXPECT_TRUE(is_launchable(dir.path / "harmless.txt"));
    // An item that is gone is judged by its name.
    EXPECT_TRUE(is_launchable(dir.path / "gone" / "old.bat"));
    // A slash at the end does not hide the name: this is judged as old.bat.
    EXPECT_TRUE(is_launchable(dir.path / "gone" / "old.bat/"));
    EXPECT_FALSE(is_launchable(dir.path / "gone" / "old.txt"));
    EXPECT_FALSE(is_launchable("/"));
    // The last part is "..", which has no extension, and the x.exe before it does not count.
    EXPECT_FALSE(is_launchable(dir.path / "gone" / "x.exe" / ".."));
}

TEST(CheckedLink, AcceptsOnlyWebAndMailLinks) {
    struct Case {
        std::string link;
        std::optional<std::string> opened;
    };
    // White space is trimmed at the ends, wide Unicode kinds included, but refuses the link when
    // it is inside. The scheme is matched without regard to case and handed back as written. The
    // length 21 is the 20 characters of the link plus the zero byte, which a plain literal would
    // lose.
    const Case cases[] = {
        {"https://example.org/page?q=1", "https://example.org/page?q=1"},
        {"  https://example.org  ", "https://example.org"},
        {"\t\n\u00a0\u3000http://example.org\u2028 ", "http://example.org"},
        {"HTTPS://Example.org/Path", "HTTPS://Example.org/Path"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"MailTo:someone@example.org", "MailTo:someone@example.org"},
        {"https://example.org/caf\u00e9", "https://example.org/caf\u00e9"},
        {"ftp://example.org/file", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"/home/user/setup.exe", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"https:/example.org", std::nullopt},
        {"https://example.org/a b", std::nullopt},
        {"https://example.org/a\tb", std::nullopt},
        {"https://example.org/a\nb", std::nullopt},
        {"https://example.org/a\u0085b", std::nullopt},  // a C1 control character
        {"https://example.org/a\u00a0b", std::nullopt},  // white space inside
        {"https://example.org/\x7f", std::nullopt},
        {std::string("https://example.org/\0", 21), std::nullopt},
        {"https://example.org/\xff", std::nullopt},  // not UTF-8
        {"", std::nullopt},
        {" \t ", std::nullopt},
        {"https://example.org/\u3000\u2029", "https://example.org/"},  // wide white space at the end
        {"\u200bhttps://example.org", std::nullopt},  // a zero-width space is text, not white space
    };
    for (const auto& c : cases) EXPECT_EQ(checked_link(c.link), c.opened) << c.link;
}

class ShellActions : public ::testing::Test {
protected:
    test::TempDir bin;
    test::TempDir files;
    // Declared after bin because its value is built from bin.path. The folder comes first so that
    // its xdg-open is found before an installed one, and the old PATH follows so that other
    // programs stay within reach.
    test::EnvGuard path{"PATH", (bin.path.string() + ":" + std::getenv("PATH")).c_str()};
    test::RecordingProgram xdg_open = write_recording_program(bin.path, "xdg-open");
};

TEST_F(ShellActions, OpenHandsAnAwkwardPathOverAsOneArgument) {
    const std::string names[] = {"two words 'single' \"double\".pdf", "-rf --help.txt", "line\nbreak.txt",
                                 "\xff\xfe not utf-8.png", "folder with spaces"};
    for (const auto& name : names) {
        const auto file = name.starts_with("folder") ? files.make_dir(name) : files.write_file(name, "data");
        // Without this, a record left by the name before could pass for this one's.
        fs::remove(xdg_open.record);
        shell_open(file.string());
        // One element means that nothing split the path at its spaces, quotes or line break, as a
        // shell would.
        EXPECT_EQ(recorded_arguments(xdg_open), std::vector<std::string>{file.string()}) << name;
    }
}

TEST_F(ShellActions, ARelativePathNeverPassesForAnOptionOrALink) {
    for (const std::string target : {"-v", "--help", "ftp://example.org/x"}) {
        fs::remove(xdg_open.record);
        // The "./" in front turns "-v" into "./-v", which no longer starts like an option, and
        // leaves the ftp text without a scheme at its start.
        shell_open(target);
        EXPECT_EQ(recorded_arguments(xdg_open), std::vector<std::string>{"./" + target}) << target;
    }
}

TEST_F(ShellActions, LaunchableFilesNeverReachTheDefaultHandler) {
    const auto script = files.write_file("run me", "#!/bin/sh\n");
    make_executable(script);
    // The file "run me" has no extension and is held back by its execute bit, while
    // deleted.AppImage does not exist and is held back by its name.
    for (const auto& file : {files.write_file("setup.exe"), files.write_file("start.desktop"),
                             files.write_file("install.SH"), files.path / "deleted.AppImage", script}) {
        shell_open(file.string());  // returns only once the handler, if any, has been run
        EXPECT_FALSE(recorded_arguments(xdg_open)) << file;
    }
}

TEST_F(ShellActions, OpenUrlOpensTheTrimmedLinkOnAThreadOfItsOwn) {
    open_url("  HTTPS://Example.org/a?b=c&d='e'  ");
    // Only the outer spaces go; the ampersand, the quotes and the capitals of the scheme arrive
    // unchanged.
    EXPECT_EQ(wait_for_recorded_arguments(xdg_open), std::vector<std::string>{"HTTPS://Example.org/a?b=c&d='e'"});
}

TEST_F(ShellActions, OpenUrlStartsNothingForARefusedLink) {
    // In this style the child process starts the test program afresh instead of going on from a
    // fork, which matters when threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With thread starts failing, any attempt to open would end the process with its message.
    EXPECT_DEATH(
        {
            test::fail_thread_spawns(true);
            open_url("mailto:someone@example.org");
        },
        "failed to spawn thread");
    // The death above shows that an accepted link does trip the failing thread start. Reaching
    // exit code 0 here therefore means that none of these links got that far.
    EXPECT_EXIT(
        {
            test::fail_thread_spawns(true);
            for (const char* link : {"ftp://example.org", "file:///bin/sh", "https://a b", "", "/usr/bin/env"})
                open_url(link);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ShellActions, RevealShowsTheItemInTheFileManager) {
    const auto gdbus = write_recording_program(bin.path, "gdbus");
    spawn_reveal(files.path / "my file.txt");
    const auto arguments = wait_for_recorded_arguments(gdbus);
    ASSERT_TRUE(arguments);
    // The count is checked first, as the next line reads the argument at index 8.
    ASSERT_EQ(arguments->size(), 10u);
    // The item is passed as a list holding one file URI, in which the space becomes %20.
    EXPECT_EQ((*arguments)[8], "['file://" + files.path.string() + "/my%20file.txt']");
}

TEST_F(ShellActions, RevealFallsBackToOpeningTheFolder) {
    // The recorder gets a 1 here, unlike in the test above, and the reveal then turns to xdg-open
    // with the folder that holds the item.
    write_recording_program(bin.path, "gdbus", 1);
    spawn_reveal(files.path / "my file.txt");
    EXPECT_EQ(wait_for_recorded_arguments(xdg_open), std::vector<std::string>{files.path.string()});
}

}  // namespace
}  // namespace qf
