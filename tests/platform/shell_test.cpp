#include "platform/shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/recording_program.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using test::recorded_arguments;
using test::write_recording_program;

const std::string SHOW_ITEMS_PREFIX[] = {"call", "--session", "--dest", "org.freedesktop.FileManager1",
                                         "--object-path", "/org/freedesktop/FileManager1", "--method",
                                         "org.freedesktop.FileManager1.ShowItems"};

// gdbus parses these two arguments as GVariant text: a list with one string, then an empty string.
// A bare single quote in the URI would end the string early, so it has to arrive as %27.
std::vector<std::string> show_items_call(const std::string& uri) {
    std::vector<std::string> args(std::begin(SHOW_ITEMS_PREFIX), std::end(SHOW_ITEMS_PREFIX));
    args.push_back("['" + uri + "']");
    args.push_back("''");
    return args;
}

class DesktopShell : public ::testing::Test {
protected:
    test::TempDir bin;
    test::TempDir files;
    // Declared after bin, whose path it needs. The former PATH follows, so other programs are
    // still found.
    test::EnvGuard path{"PATH", (bin.path.string() + ":" + std::getenv("PATH")).c_str()};
};

TEST_F(DesktopShell, HandsTheTargetToXdgOpenAsOneArgument) {
    const std::string targets[] = {
        files.path.string() + "/two words 'single' \"double\"",
        files.path.string() + "/-rf --help",
        files.path.string() + "/line\nbreak",
        files.path.string() + "/\xff\xfe not utf-8",
        "https://example.org/a b?c=$HOME&d=`id`",
    };
    const auto xdg_open = write_recording_program(bin.path, "xdg-open");
    for (const auto& target : targets) {
        // Without this, a record left by the previous target could be read as this one's.
        std::filesystem::remove(xdg_open.record);
        EXPECT_TRUE(open_with_default_handler(target));
        EXPECT_EQ(recorded_arguments(xdg_open), std::vector<std::string>{target});
    }
}

TEST_F(DesktopShell, AFailingHandlerIsAnError) {
    write_recording_program(bin.path, "xdg-open", 4);
    EXPECT_FALSE(open_with_default_handler("/nowhere"));
}

TEST_F(DesktopShell, ShowsTheItemThroughTheFileManagerService) {
    const auto gdbus = write_recording_program(bin.path, "gdbus");
    const auto xdg_open = write_recording_program(bin.path, "xdg-open");
    // Escaping works byte by byte: the stray \xff becomes %FF and the two bytes \xc3\xa9 become
    // %C3%A9, while ~ stays and % itself becomes %25. The expected URI takes the temporary
    // folder's path unescaped, so that path must hold plain characters only.
    const auto item = files.path / "a b'c\"d]\n\xff\xc3\xa9~%.txt";
    EXPECT_TRUE(show_in_file_manager(item));
    EXPECT_EQ(recorded_arguments(gdbus), show_items_call("file://" + files.path.string() + "/a%20b%27c%22d%5D%0A%FF%C3%A9~%25.txt"));
    EXPECT_FALSE(recorded_arguments(xdg_open));
}

TEST_F(DesktopShell, ARelativeItemIsShownByItsAbsolutePath) {
    const auto gdbus = write_recording_program(bin.path, "gdbus");
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_TRUE(show_in_file_manager("-item"));
    EXPECT_EQ(recorded_arguments(gdbus), show_items_call("file://" + std::string(cwd) + "/-item"));
}

TEST_F(DesktopShell, WithoutTheServiceOpensTheFolderThatHoldsTheItem) {
    write_recording_program(bin.path, "gdbus", 1);
    const auto xdg_open = write_recording_program(bin.path, "xdg-open");
    struct Case {
        std::string item, folder;
    };
    // A trailing slash does not count as a level: "/sub/folder/" opens "/sub", where a plain
    // parent_path() would give "/sub/folder". The root has no parent and opens itself.
    const Case cases[] = {
        {files.path.string() + "/photo 1.jpg", files.path.string()},
        {files.path.string() + "/sub/folder/", files.path.string() + "/sub"},
        {"/", "/"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(xdg_open.record);
        EXPECT_TRUE(show_in_file_manager(c.item)) << c.item;
        EXPECT_EQ(recorded_arguments(xdg_open), std::vector<std::string>{c.folder}) << c.item;
    }
}

}  // namespace
}  // namespace qf
