// Where an update may replace the program in place, and where only a download is offered.
#include "update/install_place.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/temp_dir.h"

namespace qf {
namespace {

// Each row gives the path, three facts about the place and the expected answer, and one bad fact
// is enough to refuse: the same home path is allowed in the first row and refused once it is
// sandboxed, or its file or its folder is not writable. The /libx32 and /library rows pin that a
// top folder counts as soon as its name begins with "lib". A relative or empty path is refused
// too.
TEST(InstallPlace, PackageManagerFoldersSandboxesAndReadOnlyPlacesOnlyDownload) {
    struct Case {
        const char* exe;
        bool sandboxed, exe_writable, folder_writable, may;
    } cases[] = {
        {"/home/u/apps/quenfarl", false, true, true, true},
        {"/opt/quenfarl/quenfarl", false, true, true, true},
        {"/usr/bin/quenfarl", false, true, true, false},
        {"/usr/local/bin/quenfarl", false, true, true, false},
        {"/bin/quenfarl", false, true, true, false},
        {"/sbin/quenfarl", false, true, true, false},
        {"/lib/quenfarl/quenfarl", false, true, true, false},
        {"/lib64/quenfarl", false, true, true, false},
        {"/libx32/quenfarl", false, true, true, false},
        {"/library/quenfarl", false, true, true, false},
        {"/home/u/apps/quenfarl", true, true, true, false},
        {"/home/u/apps/quenfarl", false, false, true, false},
        {"/home/u/apps/quenfarl", false, true, false, false},
        {"relative/quenfarl", false, true, true, false},
        {"", false, true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(may_replace_program({c.exe, c.sandboxed, c.exe_writable, c.folder_writable}), c.may) << c.exe;
    // Unlike the lib folders, "usr" must be the whole name of the top folder: /usrlocal merely
    // shares its first letters, and /home/usr has it further down.
    EXPECT_FALSE(under_package_folders("/usrlocal/x"));
    EXPECT_FALSE(under_package_folders("/home/usr/x"));
}

struct Place {
    std::filesystem::path exe;
    bool may = false;
};

// Runs in the unprivileged child, so the answer can travel back only as a number: 0 means the
// program may be replaced, 1 that it may not.
int look_as_user(void* arg) {
    auto* place = static_cast<Place*>(arg);
    return may_replace_program(look_at_program(place->exe)) ? 0 : 1;
}

TEST(InstallPlace, AWritableFolderMayBeReplacedAReadOnlyOneNot) {
    test::EnvGuard flatpak("FLATPAK_ID", nullptr);
    test::EnvGuard snap("SNAP", nullptr);
    test::TempDir dir;
    // Both files get mode 0777, so the folder's mode is the one difference between the two cases.
    // Modes are set with chmod because the umask would trim those given at creation. The parent
    // gets 0755 so that another user can reach the folders, and the read-only one is made writable
    // again at the end so that it can be emptied.
    for (const char* name : {"writable", "read-only"}) {
        std::filesystem::create_directories(dir.path / name);
        std::ofstream(dir.path / name / "quenfarl") << "program";
        ::chmod((dir.path / name / "quenfarl").c_str(), 0777);
    }
    ::chmod((dir.path / "writable").c_str(), 0777);
    ::chmod((dir.path / "read-only").c_str(), 0555);
    ::chmod(dir.path.c_str(), 0755);
    Place writable{dir.path / "writable" / "quenfarl"};
    Place read_only{dir.path / "read-only" / "quenfarl"};
    // As an ordinary user: root could write anywhere.
    EXPECT_EQ(test::run_as_unprivileged_child(look_as_user, &writable), 0);
    EXPECT_EQ(test::run_as_unprivileged_child(look_as_user, &read_only), 1);
    {
        // The guard lives in its own block, so the sandbox ends with it. The path must still be
        // found; only the flag changes.
        test::EnvGuard sandbox("FLATPAK_ID", "org.example.Quenfarl");
        EXPECT_FALSE(look_at_program(writable.exe).exe.empty());
        EXPECT_TRUE(look_at_program(writable.exe).sandboxed);
    }
    ::chmod((dir.path / "read-only").c_str(), 0755);
}

TEST(InstallPlace, TheAnswerComesFromAWorkerAndIsKept) {
    test::TempDir dir;
    std::ofstream(dir.path / "quenfarl") << "program";
    UpdateConfig config;
    config.exe = "/usr/bin/quenfarl-that-is-packaged";
    UpdateState update;
    update.available_update = UpdateInfo{"0.6.0", "", "", "https://example.invalid/p", "https://example.invalid/p",
                                         std::string(64, 'b')};
    RepaintHandle repaint;
    poll_install_place(update, repaint, config);
    EXPECT_FALSE(offer_installable_here(update)) << "no answer yet counts as no";
    // The worker's answer is picked up by polling, so sleeping alone would never fill it in. The
    // bound is 500 rounds of 10 ms, about five seconds.
    for (int i = 0; i < 500 && !update.can_replace_program; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        poll_install_place(update, repaint, config);
    }
    ASSERT_TRUE(update.can_replace_program.has_value());
    EXPECT_FALSE(*update.can_replace_program);
    EXPECT_FALSE(offer_installable_here(update));
    // Forcing the answer to yes leaves the offer itself to decide: with a checksum it is
    // installable, without one it is not.
    update.can_replace_program = true;
    EXPECT_TRUE(offer_installable_here(update));
    update.available_update->checksum.reset();
    EXPECT_FALSE(offer_installable_here(update)) << "an offer without a checksum is only downloaded";
}

}  // namespace
}  // namespace qf
