/*
 * Checks which Trash folder is chosen for an item, and that Trash folders and info records keep
 * their modes, size limits and names. Tests that need another user arrange owners and modes first,
 * which takes root because they chown, and then run the Trash call in an unprivileged child that
 * answers through its exit status. The parent turns that number back into an expectation and looks
 * at the disk for anything left behind or lost. The other tests call the Trash directly under the
 * process's own user id.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/trash.h"
#include "support/fixture_tree.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The user the plan is made for. Folders the test makes belong to the test's own user until own()
// hands them over.
constexpr std::uint32_t NOBODY = 65534;

// A file that cannot be opened gives an empty string, so a lost item fails the comparison with its
// content instead of throwing.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps the permission, setuid, setgid and sticky bits and drops the file type. If lstat fails the
// test is marked failed and the result is 0, from the zeroed struct.
mode_t mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Sets the group to the same number as the user. A link gets its owner only, because chmod follows
// links and would change the target instead.
void own(const fs::path& path, std::uint32_t uid, mode_t mode) {
    ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path;
    if (!fs::is_symlink(path)) {
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    }
}

// One case of the plan: a home and a file-system top in a private folder, arranged as the
// case says, and the Trash the plan must choose for a user who is not root.
struct PlanCase {
    const char* name;
    // Runs after home and top exist with mode 0755 and may override both. A plain function pointer
    // is enough because the lambdas capture nothing.
    void (*arrange)(const fs::path& home, const fs::path& top);
    // When false the setup carries an empty home Trash path, so the cases look at the folders of
    // the top alone.
    bool use_home_trash;
    bool read_only;
    bool network;
    const char* want;  // "home", "shared", "own", "none" or "network"
};

// All the child needs, handed over through one void pointer. home_trash is kept apart from setup
// because setup's own path is empty in some cases, while the child still has to recognise the home
// Trash if it is chosen.
struct PlanRun {
    TrashPlace place;
    TrashSetup setup;
    fs::path home_trash;
    fs::path top;
};

// Turns the plan into an exit status: 0 home, 1 shared, 2 own, 3 none, 4 network. A path that is
// none of the three known places gives 9, which code_of never returns, so such a plan fails
// whatever the case wants.
int plan_in_child(void* arg) {
    const auto* run = static_cast<PlanRun*>(arg);
    const auto planned = plan_trash(run->place, run->setup);
    if (!planned) return planned.error() == TrashUnavailable::Network ? 4 : 3;
    if (*planned == run->home_trash) return 0;
    if (*planned == run->top / ".Trash" / std::to_string(NOBODY)) return 1;
    if (*planned == run->top / (".Trash-" + std::to_string(NOBODY))) return 2;
    return 9;
}

// Must stay in step with the numbers of plan_in_child. Any word not listed counts as "network".
int code_of(std::string_view want) {
    if (want == "home") return 0;
    if (want == "shared") return 1;
    if (want == "own") return 2;
    if (want == "none") return 3;
    return 4;
}

TEST(TrashPlan, OneDecisionForEveryKindOfTrashFolder) {
    const std::vector<PlanCase> cases = {
        {"the home Trash can be made", [](const fs::path& home, const fs::path&) { own(home, NOBODY, 0700); }, true,
         false, false, "home"},
        {"the home Trash is unwritable and the top closed", [](const fs::path&, const fs::path&) {}, true, false,
         false, "none"},
        {"the home Trash is unwritable, the top's own Trash can be made",
         [](const fs::path&, const fs::path& top) { own(top, NOBODY, 0755); }, true, false, false, "own"},
        {"the home Trash belongs to another user",
         [](const fs::path& home, const fs::path& top) {
             // The home Trash is made by the test's own user and opened to everyone with 0777, so
             // its owner is the only thing against it. The top is handed to the user to give the
             // plan somewhere else to go.
             own(home, NOBODY, 0700);
             fs::create_directories(home / ".local/share/Trash");
             ::chmod((home / ".local/share/Trash").c_str(), 0777);
             own(top, NOBODY, 0755);
         },
         true, false, false, "own"},
        {"a sticky .Trash",
         [](const fs::path&, const fs::path& top) {
             // The top stays closed to the user, so a .Trash-65534 could not be made there. The
             // sticky, world-writable .Trash is the one place left, and the plan answers
             // .Trash/65534 inside it.
             fs::create_directory(top / ".Trash");
             own(top / ".Trash", 0, 01777);
         },
         false, false, false, "shared"},
        {"a .Trash without the sticky bit",
         [](const fs::path&, const fs::path& top) {
             // In a world-writable folder without the sticky bit, any user may rename or delete
             // the folders of others, so .Trash is passed over. The top belongs to the user, which
             // lets the plan fall back to .Trash-65534.
             own(top, NOBODY, 0755);
             fs::create_directory(top / ".Trash");
             own(top / ".Trash", 0, 0777);
         },
         false, false, false, "own"},
        {"a .Trash/$uid of another user",
         [](const fs::path&, const fs::path& top) {
             // Here .Trash itself is in order and only the user's folder inside it has the wrong
             // owner. The plan must move on to .Trash-65534 and not stop at the first bad folder.
             own(top, NOBODY, 0755);
             fs::create_directories(top / ".Trash" / std::to_string(NOBODY));
             own(top / ".Trash", 0, 01777);
             own(top / ".Trash" / std::to_string(NOBODY), 0, 0777);
         },
         false, false, false, "own"},
        {"a .Trash-$uid of another user",
         [](const fs::path&, const fs::path& top) {
             // This is the last place the plan can fall back to, so a wrong owner here means none,
             // even though the folder is open to all and the top is the user's.
             own(top, NOBODY, 0755);
             fs::create_directory(top / (".Trash-" + std::to_string(NOBODY)));
             own(top / (".Trash-" + std::to_string(NOBODY)), 0, 0777);
         },
         false, false, false, "none"},
        {"a .Trash-$uid that is a link",
         [](const fs::path& home, const fs::path& top) {
             // The link leads to a folder the user owns with mode 0700. Following it would find an
             // acceptable Trash, so the refusal has to come from the link itself.
             own(top, NOBODY, 0755);
             own(home, NOBODY, 0700);
             fs::create_directory_symlink(home, top / (".Trash-" + std::to_string(NOBODY)));
         },
         false, false, false, "none"},
        {"an existing Trash of this user",
         [](const fs::path&, const fs::path& top) {
             // The top is not writable for the user, which shows that a Trash already there is
             // used without any right to make one.
             fs::create_directory(top / (".Trash-" + std::to_string(NOBODY)));
             own(top / (".Trash-" + std::to_string(NOBODY)), NOBODY, 0700);
         },
         false, false, false, "own"},
        {"a read-only file system", [](const fs::path& home, const fs::path& top) {
             // Both folders belong to the user, so nothing but the read_only flag stands in the
             // way. The case after this one sets the network flag as well and expects Network to
             // win over read-only.
             own(home, NOBODY, 0700);
             own(top, NOBODY, 0755);
         },
         true, true, false, "none"},
        {"a read-only network file system", [](const fs::path&, const fs::path&) {}, true, true, true, "network"},
        {"a network file system without a Trash", [](const fs::path&, const fs::path&) {}, false, false, true,
         "network"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh tree. The explicit 0755 modes that follow let the unprivileged
        // child walk down to home and top whatever the umask was, and they come before arrange so
        // that a case can still change them.
        TempDir dir;
        ::chmod(dir.path.c_str(), 0755);
        const fs::path home = dir.make_dir("home");
        const fs::path top = dir.make_dir("top");
        ::chmod(home.c_str(), 0755);
        ::chmod(top.c_str(), 0755);
        c.arrange(home, top);
        // The device number is the real one of the temp folder that home and top share. The
        // read-only and network flags come from the case alone; nothing is mounted that way.
        struct stat st {};
        ASSERT_EQ(::stat(top.c_str(), &st), 0);
        PlanRun run{TrashPlace{static_cast<std::uint64_t>(st.st_dev), top, c.read_only, c.network},
                    TrashSetup{c.use_home_trash ? home / ".local/share/Trash" : fs::path(), NOBODY},
                    home / ".local/share/Trash", top};
        EXPECT_EQ(test::run_as_unprivileged_child(plan_in_child, &run), code_of(c.want)) << c.name;
        // Deciding makes nothing.
        EXPECT_FALSE(fs::exists(home / ".local/share/Trash/files")) << c.name;
    }
}

struct AgreeRun {
    fs::path item;
    TrashSetup setup;
};

// The risk check and the move ask the same plan: where one says a Trash takes the item, the
// other puts it there, and where it says none, the item stays.
TEST(TrashPlan, TheRiskCheckAndTheMoveAgree) {
    for (const bool home_writable : {true, false}) {
        TempDir dir;
        ::chmod(dir.path.c_str(), 0755);
        const fs::path home = dir.make_dir("home");
        const fs::path work = dir.make_dir("work");
        const fs::path item = dir.write_file("work/item.txt", "stays whole");
        // A rename needs write access to the folder that holds the item, so work goes to the user
        // as well as the item. That leaves the home Trash as the one thing that differs between
        // the two rounds.
        own(work, NOBODY, 0755);
        own(item, NOBODY, 0644);
        own(home, home_writable ? NOBODY : 0, 0755);
        // Without a usable home Trash the top of the real file system decides; whatever it
        // decides, both must say the same.
        AgreeRun run{item, TrashSetup{home / ".local/share/Trash", NOBODY}};
        const int status = test::run_as_unprivileged_child(
            [](void* arg) {
                const auto* r = static_cast<AgreeRun*>(arg);
                // The check has to come before the move, while the item is still at its path.
                // Status 2 means the two disagreed, 3 that the put-back failed, 1 that a Trash
                // took the item and 0 that none did.
                const bool available = !trash_unavailable(r->item, r->setup).has_value();
                const auto moved = trash_move(r->item, r->setup);
                if (available != moved.has_value()) return 2;
                if (moved && !trash_put_back(*moved)) return 3;
                return available ? 1 : 0;
            },
            &run);
        if (home_writable) {
            EXPECT_EQ(status, 1);
        } else {
            EXPECT_TRUE(status == 0 || status == 1) << status;  // the real top may take it
        }
        // Holds in both rounds, because the child puts back whatever it moved before it exits.
        EXPECT_EQ(read_file(item), "stays whole");
    }
}

TEST(TrashFolders, EveryTrashFolderWeMakeIsPrivateAndNoneIsLoosened) {
    TempDir dir;
    const fs::path home = dir.make_dir("home");
    // A usual mask such as 022 would strip bits and could hide a mode that is too wide. The mask
    // belongs to the whole process, so the old one is set again after the move.
    const mode_t old_mask = ::umask(0);  // even with no mask at all
    // None of new, data and Trash exists yet, so the move has to make the parents too, and they
    // are held to 0700 like the Trash itself.
    const TrashSetup fresh{home / "new/data/Trash", static_cast<std::uint32_t>(::getuid())};
    ASSERT_TRUE(trash_move(dir.write_file("a.txt", "a"), fresh));
    ::umask(old_mask);
    for (const fs::path& made : {home / "new", home / "new/data", fresh.home_trash, fresh.home_trash / "files",
                                 fresh.home_trash / "info"})
        EXPECT_EQ(mode_of(made), 0700u) << made;

    // A Trash the user set up otherwise keeps its mode.
    const TrashSetup existing{dir.make_dir("other/Trash"), fresh.uid};
    // The Trash and its files folder exist with modes other than 0700, so a reset would show. Only
    // info is missing, and that one must be made private.
    dir.make_dir("other/Trash/files");
    ::chmod(existing.home_trash.c_str(), 0711);
    ::chmod((existing.home_trash / "files").c_str(), 0750);
    ASSERT_TRUE(trash_move(dir.write_file("b.txt", "b"), existing));
    EXPECT_EQ(mode_of(existing.home_trash), 0711u);
    EXPECT_EQ(mode_of(existing.home_trash / "files"), 0750u);
    EXPECT_EQ(mode_of(existing.home_trash / "info"), 0700u);
}

struct PrivateTrash {
    // The later members are built from this one, so it stays first. Destruction runs backwards,
    // and the folder outlives the guards and the paths that name it.
    TempDir dir;
    fs::path home = dir.make_dir("home");
    test::EnvGuard home_guard{"HOME", home.c_str()};
    test::EnvGuard data_guard{"XDG_DATA_HOME", dir.make_dir("home/.local/share").c_str()};
    TrashSetup setup{home / ".local/share/Trash", static_cast<std::uint32_t>(::getuid())};
};

TEST(TrashInfoFiles, AnOversizedOrUnreadableInfoFileIsRefusedWholeAndSaidSo) {
    PrivateTrash t;
    const fs::path big = t.dir.write_file("work/big.txt", "big");
    const fs::path odd = t.dir.write_file("work/odd.txt", "odd");
    auto big_entry = trash_move(big, t.setup);
    auto odd_entry = trash_move(odd, t.setup);
    ASSERT_TRUE(big_entry && odd_entry);
    // A valid record followed by more than the reader takes: once cut silently and trusted.
    {
        // The valid record stays in front, so only the size can be the reason for the refusal. The
        // line adds 1,048,589 bytes: "# ", 1,048,586 times x and the line end. The enclosing
        // braces close the stream, which writes its buffer out before the listing reads the file.
        std::ofstream info(t.setup.home_trash / "info" / (big_entry->name + ".trashinfo"), std::ios::app);
        info << "# " << std::string((1u << 20) + 10, 'x') << "\n";
    }
    // A record that cannot be read at all.
    const fs::path odd_info = t.setup.home_trash / "info" / (odd_entry->name + ".trashinfo");
    fs::remove(odd_info);
    // Reading a folder as a file fails with EISDIR on Linux, for root as well. Taking the read
    // permission away would not stop root.
    fs::create_directory(odd_info);

    const auto listed = trash_list(t.setup);
    ASSERT_TRUE(listed);
    // The two bad records are left out, but the listing as a whole still succeeds.
    EXPECT_TRUE(listed->empty());
    const auto too_big = trash_put_back(*big_entry);
    ASSERT_FALSE(too_big);
    EXPECT_EQ(too_big.error().errno_value, EFBIG) << too_big.error().text;
    const auto unreadable = trash_put_back(*odd_entry);
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().errno_value, EISDIR) << unreadable.error().text;
    EXPECT_FALSE(fs::exists(big));
    EXPECT_FALSE(fs::exists(odd));
}

struct LeftRun {
    TrashEntry entry;
};

TEST(TrashInfoFiles, AnInfoFileThatCannotBeRemovedAfterThePutBackIsReported) {
    TempDir dir;
    ::chmod(dir.path.c_str(), 0755);
    const fs::path work = dir.make_dir("work");
    const fs::path item = dir.write_file("work/back.txt", "back");
    const TrashSetup setup{dir.path / "trash", static_cast<std::uint32_t>(::getuid())};
    auto entry = trash_move(item, setup);
    ASSERT_TRUE(entry);
    // The user may move the item back but not touch the Trash's records.
    own(work, NOBODY, 0755);
    own(setup.home_trash, NOBODY, 0755);
    // Taking an entry out of a folder needs write access to that folder. files/ is the user's, so
    // the item can leave; info/ is root's, so the record cannot be deleted. Its mode 0644 still
    // lets the put-back read it.
    own(setup.home_trash / "files", NOBODY, 0755);
    own(setup.home_trash / "info", 0, 0755);
    own(setup.home_trash / "info" / (entry->name + ".trashinfo"), 0, 0644);
    LeftRun run{*entry};
    const int status = test::run_as_unprivileged_child(
        [](void* arg) {
            // The item is back, so the call counts as a success and names the leftover record in
            // info_left. Status 1 means the put-back itself failed, 2 that the leftover was not
            // reported as a denied permission.
            const auto done = trash_put_back(static_cast<LeftRun*>(arg)->entry);
            if (!done) return 1;
            if (!done->info_left || done->info_left->kind != ErrorKind::PermissionDenied) return 2;
            return 0;
        },
        &run);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(item), "back");
    EXPECT_TRUE(fs::exists(setup.home_trash / "info" / (entry->name + ".trashinfo")));
}

TEST(TrashNames, NamesAtTheLengthLimitGoAndComeBackWhole) {
    PrivateTrash t;
    // The loop adds two bytes at a time and stops at 254, which is 127 characters; the x brings
    // the name to 255 bytes.
    std::string utf8;
    while (utf8.size() + 2 <= 254) utf8 += "\xc3\xa9";  // "é"
    utf8 += "x";
    // ".trashinfo" takes 10 bytes, so a name in the Trash can have 245 at most and all three must
    // be cut. For the third, 245 bytes would end after the first byte of its 123rd character, so
    // the cut has to go back to 244.
    const std::vector<std::string> names = {std::string(250, 'a'), std::string(255, 'b'), utf8};
    const fs::path work = t.dir.make_dir("work");
    for (const auto& name : names) {
        ASSERT_LE(name.size(), 255u);
        const fs::path item = work / name;
        std::ofstream(item) << "long " << name.size();
        auto entry = trash_move(item, t.setup);
        ASSERT_TRUE(entry) << name.size() << ": " << entry.error().text;
        EXPECT_FALSE(fs::exists(item));
        EXPECT_LE(entry->name.size() + std::string(".trashinfo").size(), 255u);
        EXPECT_TRUE(name.starts_with(entry->name)) << entry->name;
        // Cut at a whole character: the name in files/ is still text.
        const auto last = static_cast<unsigned char>(entry->name.back());
        EXPECT_TRUE(last < 0x80 || (last & 0xC0) == 0x80) << "cut inside a character";
        // The cut affects only the name inside the Trash; the full one lives on in the record, and
        // the put-back depends on it.
        EXPECT_EQ(entry->original_path, item);
        const std::string listed = test::run_command("HOME=" + test::shell_quote(t.home.string()) +
                                                     " XDG_DATA_HOME=" +
                                                     test::shell_quote((t.home / ".local/share").string()) +
                                                     " trash-list");
        EXPECT_NE(listed.find(item.string()), std::string::npos) << listed;
        ASSERT_TRUE(trash_put_back(*entry));
        EXPECT_EQ(read_file(item), "long " + std::to_string(name.size()));
    }
    EXPECT_TRUE(fs::is_empty(t.setup.home_trash / "info"));
    EXPECT_TRUE(fs::is_empty(t.setup.home_trash / "files"));
}

}  // namespace
}  // namespace qf
