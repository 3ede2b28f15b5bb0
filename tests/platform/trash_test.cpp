/*
 * Moves real files, folders and links to the Trash, lists them and puts them back, also across
 * file systems and mounts. The usual path is a PrivateHome whose setup goes to trash_move, and the
 * entry that comes back goes to trash_put_back; files/ and info/ are then read directly, since an
 * item and its record must come and go together. Conditions that must not touch the test process,
 * such as a kill, a file-size limit or another user id, are set up in a child that reports by exit
 * status. The trash-list and trash-put commands check the format from outside.
 */
#include "platform/trash.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/trash_step.h"
#include "support/fixture_tree.h"
#include "support/scoped_mount.h"
#include "support/temp_dir.h"

namespace qf {

// Tests stop the process at one step of a move (in a forked child).
namespace {
// Set only in a forked child, whose memory is its own, so the test process keeps -1 and is not
// killed.
std::atomic<int> kill_at_step{-1};
}

// Lies outside the unnamed namespace because it needs external linkage to be called from the Trash
// code. SIGKILL cannot be caught and runs no destructors, so whatever is on disk at that step
// stays exactly so, as after a sudden end.
void trash_step_reached(TrashStep step) {
    if (kill_at_step.load() == static_cast<int>(step)) ::kill(::getpid(), SIGKILL);
}

namespace {

namespace fs = std::filesystem;
using test::EnvGuard;
using test::TempDir;

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A private home with its own Trash: nothing here touches the user's.
struct PrivateHome {
    // The order of the members matters: the paths lie inside this folder, and the guards and the
    // setup are built from the paths. Destruction runs backwards, so the folder goes last.
    TempDir dir;
    fs::path home = dir.make_dir("home");
    fs::path data = dir.make_dir("home/.local/share");
    EnvGuard home_guard{"HOME", home.c_str()};
    EnvGuard data_guard{"XDG_DATA_HOME", data.c_str()};
    TrashSetup setup{data / "Trash", static_cast<std::uint32_t>(::getuid())};

    // Puts both variables in front of the command, where the shell applies them to that one
    // command only. The command is added as it is, so callers must quote their own arguments.
    std::string shell(const std::string& command) const {
        return test::run_command("HOME=" + test::shell_quote(home.string()) +
                                 " XDG_DATA_HOME=" + test::shell_quote(data.string()) + " " + command);
    }
};

// Moves `item` to the Trash in a forked child once `prepare` has set that child up; the child's
// status: 1 when the move succeeded, 0 when it failed, -1 when the child died.
int trash_move_in_child(const fs::path& item, const TrashSetup& setup, void (*prepare)()) {
    // The child's function is a plain function pointer, so the lambda cannot capture and
    // everything travels through this struct. prepare runs after the fork, which keeps its limits
    // and switches out of the test process.
    struct Args {
        fs::path item;
        TrashSetup setup;
        void (*prepare)();
    } args{item, setup, prepare};
    return test::run_in_child(
        [](void* arg) {
            const auto* a = static_cast<Args*>(arg);
            a->prepare();
            return trash_move(a->item, a->setup) ? 1 : 0;
        },
        &args);
}

// What must come back unchanged: kind, mode, modification time, content or link target.
struct Snapshot {
    // Holds the whole st_mode, so a changed file type shows as well as changed permissions.
    mode_t mode = 0;
    std::int64_t mtime = 0;
    std::string content;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Looks at a link itself and not at its target. The time is joined into nanoseconds, so 2 s and 5
// ns become 2,000,000,005. A folder's content stays empty: it is compared by mode and time, and
// files inside it need a snapshot of their own.
Snapshot snapshot(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    Snapshot shot{st.st_mode, st.st_mtim.tv_sec * 1'000'000'000 + st.st_mtim.tv_nsec, {}};
    if (S_ISLNK(st.st_mode)) shot.content = fs::read_symlink(path).string();
    if (S_ISREG(st.st_mode)) shot.content = file_text(path);
    return shot;
}

// Unlike fs::exists, this also finds a link that points to nothing. Any failure of lstat counts as
// absent.
bool exists_no_follow(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A folder that is missing or cannot be opened counts as 0, so a test need not care whether info/
// was ever made.
std::size_t count_entries(const fs::path& dir) {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); ++it) ++n;
    return n;
}

TEST(TrashInfo, PathsSurviveTheInfoFileWhateverBytesTheyHold) {
    // Each path holds something the line-based record cannot carry as it is: a percent sign, which
    // also starts an escape, bytes that are not UTF-8, and a line end that would split the Path
    // line. The last is a plain one.
    for (const std::string& path : {std::string("/a b/100%/ü"), std::string("/x/\xff\xfe raw"),
                                   std::string("/tab\there/new\nline"), std::string("/plain/name.txt")}) {
        const auto entry = parse_trash_info(trash_info_text(path, 1'700'000'000), "/");
        ASSERT_TRUE(entry) << path;
        EXPECT_EQ(entry->original_path, path);
        EXPECT_EQ(entry->deleted_at, 1'700'000'000);
    }
    // A relative Path is joined to the folder given as second argument, and %20 becomes a space:
    // dir/f%20g under /mnt/usb is /mnt/usb/dir/f g. A Path line without the [Trash Info] heading
    // does not count.
    const auto relative = parse_trash_info("[Trash Info]\nPath=dir/f%20g\nDeletionDate=2024-05-01T10:00:00\n", "/mnt/usb");
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->original_path, "/mnt/usb/dir/f g");
    EXPECT_FALSE(parse_trash_info("Path=/outside/the/section\n", "/"));
}

TEST(Trash, TheDesktopToolsSeeOurEntriesAndWeSeeTheirs) {
    PrivateHome home;
    const fs::path file = home.dir.write_file("work/report one.txt", "numbers");
    const fs::path folder = home.dir.make_dir("work/old build");
    home.dir.write_file("work/old build/a.o", "obj");
    ASSERT_TRUE(trash_move(file, home.setup));
    ASSERT_TRUE(trash_move(folder, home.setup));

    const std::string listed = home.shell("trash-list");
    EXPECT_NE(listed.find(file.string()), std::string::npos) << listed;
    EXPECT_NE(listed.find(folder.string()), std::string::npos) << listed;
    // trash-list prints the deletion date first, as we recorded it.
    const auto entries = trash_list(home.setup);
    ASSERT_TRUE(entries);
    for (const auto& entry : *entries) {
        char date[32];
        const std::time_t when = entry.deleted_at;
        std::tm local {};
        ::localtime_r(&when, &local);
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
        EXPECT_NE(listed.find(std::string(date) + " " + entry.original_path.string()), std::string::npos) << listed;
    }

    const fs::path theirs = home.dir.write_file("work/theirs.log", "log");
    // The command's output is not looked at. If the tool is absent or fails, the file is still in
    // place and the next check stops the test.
    home.shell("trash-put " + test::shell_quote(theirs.string()));
    ASSERT_FALSE(exists_no_follow(theirs));
    const auto after = trash_list(home.setup);
    ASSERT_TRUE(after);
    std::vector<fs::path> originals;
    for (const auto& entry : *after) originals.push_back(entry.original_path);
    EXPECT_NE(std::find(originals.begin(), originals.end(), theirs), originals.end());
    // Our file and our folder, whose content is no entry of its own, plus the one from trash-put.
    EXPECT_EQ(originals.size(), 3u);
    // And what they trashed comes back through us.
    for (const auto& entry : *after) {
        if (entry.original_path == theirs) {
            ASSERT_TRUE(trash_put_back(entry));
        }
    }
    EXPECT_EQ(file_text(theirs), "log");
}

TEST(Trash, PutBackRestoresFilesFoldersAndLinksByteForByte) {
    PrivateHome home;
    // The length is given because the text starts with a zero byte: 3 control bytes and the 7 of "
    // binary" make 10, where a plain literal would end at once.
    const fs::path file = home.dir.write_file("work/data.bin", std::string("\0\1\2 binary", 10));
    ::chmod(file.c_str(), 0640);
    const fs::path folder = home.dir.make_dir("work/album");
    home.dir.write_file("work/album/inner/photo.jpg", "jpeg");
    ::chmod(folder.c_str(), 0750);
    // The target is relative and leads nowhere from inside the Trash, so the link can only come
    // back right if its text is carried along unread.
    const fs::path link = home.dir.path / "work/shortcut";
    fs::create_symlink("album/inner/photo.jpg", link);

    for (const fs::path& item : {file, folder, link}) {
        const Snapshot before = snapshot(item);
        // The folder's own snapshot says nothing about what is in it, so the file two levels down
        // is compared separately.
        const Snapshot inner_before = item == folder ? snapshot(folder / "inner/photo.jpg") : Snapshot{};
        auto entry = trash_move(item, home.setup);
        ASSERT_TRUE(entry) << entry.error().text;
        EXPECT_FALSE(exists_no_follow(item));
        ASSERT_TRUE(trash_put_back(*entry)) << item;
        EXPECT_EQ(snapshot(item), before) << item;
        if (item == folder) {
            EXPECT_EQ(snapshot(folder / "inner/photo.jpg"), inner_before);
        }
    }
    EXPECT_EQ(count_entries(home.setup.home_trash / "info"), 0u);
    EXPECT_EQ(count_entries(home.setup.home_trash / "files"), 0u);
}

TEST(Trash, TheExactEntryComesBackWhenTwoShareAPath) {
    PrivateHome home;
    const fs::path path = home.dir.write_file("work/notes.txt", "first");
    auto first = trash_move(path, home.setup);
    ASSERT_TRUE(first);
    home.dir.write_file("work/notes.txt", "second");
    auto second = trash_move(path, home.setup);
    ASSERT_TRUE(second);
    EXPECT_NE(first->name, second->name);

    // Both records name the same original path, so the entry's name in the Trash has to decide
    // which item returns. The path alone could bring back "second".
    ASSERT_TRUE(trash_put_back(*first));
    EXPECT_EQ(file_text(path), "first");
    const auto left = trash_list(home.setup);
    ASSERT_TRUE(left);
    ASSERT_EQ(left->size(), 1u);
    EXPECT_EQ(left->front().name, second->name);
}

TEST(Trash, NameCollisionsInInfoAndFilesPickTheNextFreeName) {
    PrivateHome home;
    const fs::path trash = home.setup.home_trash;
    // A name can be taken in either folder. The two entries below take a.txt in info/ only and
    // b.txt in files/ only.
    fs::create_directories(trash / "info");
    fs::create_directories(trash / "files");
    // An info file without its item, and an item without its info file.
    std::ofstream(trash / "info/a.txt.trashinfo") << "[Trash Info]\nPath=/elsewhere/a.txt\n";
    std::ofstream(trash / "files/b.txt") << "someone else's";

    const fs::path a = home.dir.write_file("work/a.txt", "mine a");
    const fs::path b = home.dir.write_file("work/b.txt", "mine b");
    auto moved_a = trash_move(a, home.setup);
    auto moved_b = trash_move(b, home.setup);
    ASSERT_TRUE(moved_a && moved_b);
    // Half a pair is enough to make a name taken, and the second try adds .2. For b.txt nothing in
    // info/ is in the way, so the clash shows only through files/, and neither the other item nor
    // a stray record may suffer for it.
    EXPECT_EQ(moved_a->name, "a.txt.2");
    EXPECT_EQ(moved_b->name, "b.txt.2");
    EXPECT_EQ(file_text(trash / "files/b.txt"), "someone else's");
    EXPECT_FALSE(exists_no_follow(trash / "info/b.txt.trashinfo"));  // the failed first try left nothing
    EXPECT_EQ(file_text(trash / "files/a.txt.2"), "mine a");

    // The orphaned info file is not listed; ours are.
    const auto entries = trash_list(home.setup);
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 2u);
}

TEST(Trash, ALinkMovesItselfAndNeverItsTarget) {
    PrivateHome home;
    const fs::path key = home.dir.write_file("home/.ssh/id_ed25519", "secret key");
    const fs::path dir = home.dir.make_dir("work/real folder");
    const fs::path target_file = home.dir.write_file("work/real.txt", "real");
    struct Case {
        const char* name;
        fs::path target;
    };
    // The targets cover a file, a folder, nothing at all, and a file and a folder inside the
    // private home.
    const std::vector<Case> cases = {
        {"to-file", target_file}, {"to-folder", dir}, {"dangling", home.dir.path / "work/nothing here"},
        {"into-ssh", key},        {"to-ssh-folder", home.home / ".ssh"},
    };
    for (const auto& c : cases) {
        const fs::path link = home.dir.path / "work" / c.name;
        fs::create_symlink(c.target, link);
        // A dangling link has no target to look at, and snapshot would mark the test failed, so
        // that case keeps an empty one.
        const Snapshot target_before = exists_no_follow(c.target) ? snapshot(c.target) : Snapshot{};
        auto entry = trash_move(link, home.setup);
        ASSERT_TRUE(entry) << c.name << ": " << entry.error().text;
        EXPECT_FALSE(exists_no_follow(link)) << c.name;
        const fs::path in_trash = home.setup.home_trash / "files" / entry->name;
        EXPECT_TRUE(fs::is_symlink(in_trash)) << c.name;
        // The text of the link is compared and not what it leads to, which works for the dangling
        // one too.
        EXPECT_EQ(fs::read_symlink(in_trash), c.target) << c.name;
        if (exists_no_follow(c.target)) {
            EXPECT_EQ(snapshot(c.target), target_before) << c.name;
        }
    }
    EXPECT_EQ(file_text(key), "secret key");
}

TEST(Trash, ALinkedParentIsResolvedAndTheInfoNamesTheRealPlace) {
    PrivateHome home;
    const fs::path real = home.dir.write_file("work/deep/file.txt", "x");
    const fs::path alias = home.dir.path / "alias";
    fs::create_symlink(home.dir.path / "work/deep", alias);
    auto entry = trash_move(alias / "file.txt", home.setup);
    ASSERT_TRUE(entry);
    // Only the parent is resolved; the last part of the path is the item itself and may be a link.
    // The expected path goes through canonical because the temp folder may itself lie behind a
    // link.
    EXPECT_EQ(entry->original_path, fs::canonical(home.dir.path / "work/deep") / "file.txt");
    EXPECT_TRUE(fs::is_symlink(alias));
    EXPECT_FALSE(exists_no_follow(real));
}

TEST(Trash, PutBackNeverReplacesWhatNowOccupiesThePath) {
    PrivateHome home;
    const fs::path path = home.dir.write_file("work/sub/kept.txt", "old");
    auto entry = trash_move(path, home.setup);
    ASSERT_TRUE(entry);

    home.dir.write_file("work/sub/kept.txt", "new");
    auto refused = trash_put_back(*entry);
    ASSERT_FALSE(refused);
    // EEXIST tells an occupied path from other failures. The entry stays valid after the refusal,
    // which is why the same one can be tried again twice below.
    EXPECT_EQ(refused.error().errno_value, EEXIST);
    EXPECT_EQ(file_text(path), "new");
    ASSERT_EQ(trash_list(home.setup)->size(), 1u);  // still in the Trash

    // The parent folder is now a file: refused too, nothing touched.
    fs::remove(path);
    // remove takes a folder only when it is empty, and sub is, now that kept.txt is gone. That
    // frees the name for a plain file.
    fs::remove(home.dir.path / "work/sub");
    home.dir.write_file("work/sub", "a file now");
    auto blocked = trash_put_back(*entry);
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().kind, ErrorKind::NotAFolder);
    EXPECT_EQ(file_text(home.dir.path / "work/sub"), "a file now");
    ASSERT_EQ(trash_list(home.setup)->size(), 1u);

    // Missing parents are made again.
    fs::remove(home.dir.path / "work/sub");
    // work is empty at this point, so the put-back has to make both work and work/sub before the
    // item can return.
    fs::remove(home.dir.path / "work");
    ASSERT_TRUE(trash_put_back(*entry));
    EXPECT_EQ(file_text(path), "old");
}

TEST(Trash, AnEntryReplacedInTheTrashIsNotPutBack) {
    PrivateHome home;
    const fs::path path = home.dir.write_file("work/x.txt", "ours");
    auto entry = trash_move(path, home.setup);
    ASSERT_TRUE(entry);
    // Another tool restored it and trashed something else under the same entry name.
    const fs::path in_trash = entry->trash_dir / "files" / entry->name;
    // Were the old file deleted, the file system could give its inode number to the new one, and a
    // comparison by inode would see no change.
    fs::rename(in_trash, home.dir.path / "work/restored elsewhere.txt");  // keeps its inode in use
    std::ofstream(in_trash) << "another item";
    auto result = trash_put_back(*entry);
    ASSERT_FALSE(result);
    // The entry stands for one particular item, not for a name, so another item under that name
    // counts as not found.
    EXPECT_EQ(result.error().kind, ErrorKind::NotFound);
    EXPECT_FALSE(exists_no_follow(path));
}

// A link put in place of a folder of the original path after the move: the put-back is
// refused with the link's path and nothing lands where the link points, whichever folder of
// the path became the link and whatever it points to.
TEST(Trash, PutBackFollowsNoLinkInTheOriginalPath) {
    struct Case {
        const char* name;
        const char* replaced;  // the folder below the work folder that becomes a link
        const char* target;    // where the link points, below the work folder
    };
    // In the second case the link sits one level above the parent and elsewhere has no b. Code
    // that followed it would make elsewhere/b on the way, which is checked below.
    const Case cases[] = {
        {"the parent, to another folder", "a/b", "elsewhere"},
        {"a folder higher up, to another folder", "a", "elsewhere"},
        {"the parent, to nothing", "a/b", "missing"},
        {"the parent, to a file", "a/b", "a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateHome home;
        const fs::path work = home.dir.make_dir("work");
        const fs::path path = home.dir.write_file("work/a/b/notes.txt", "notes");
        auto entry = trash_move(path, home.setup);
        ASSERT_TRUE(entry);
        home.dir.make_dir("work/elsewhere");
        home.dir.write_file("work/a file", "not a folder");
        // notes.txt is already in the Trash, so this clears only empty folders and frees the name
        // for the link.
        fs::remove_all(work / c.replaced);
        fs::create_directory_symlink(work / c.target, work / c.replaced);

        auto refused = trash_put_back(*entry);
        ASSERT_FALSE(refused);
        // ELOOP is expected even where the link leads to nothing or to a file. ENOENT would read
        // as a missing folder to be made, and ENOTDIR as a plain file in the way.
        EXPECT_EQ(refused.error().errno_value, ELOOP);
        EXPECT_EQ(refused.error().text, (work / c.replaced).string());
        EXPECT_TRUE(fs::is_symlink(work / c.replaced)) << "the link is left as it is";
        EXPECT_FALSE(exists_no_follow(work / "elsewhere/notes.txt"));
        EXPECT_FALSE(exists_no_follow(work / "elsewhere/b"));
        EXPECT_FALSE(exists_no_follow(work / "missing"));
        EXPECT_EQ(file_text(work / "a file"), "not a folder");
        ASSERT_EQ(trash_list(home.setup)->size(), 1u) << "still in the Trash";

        // With the link gone the same entry comes back, its folders made again.
        fs::remove(work / c.replaced);
        ASSERT_TRUE(trash_put_back(*entry));
        EXPECT_EQ(file_text(path), "notes");
    }
}

// An info file swapped for a FIFO or a link neither holds the put-back or the listing (a FIFO
// opened for reading waits for a writer) nor is read through.
TEST(Trash, AnInfoFileThatIsNoRegularFileIsRefusedWithoutWaiting) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link to a regular info file");
        PrivateHome home;
        const fs::path path = home.dir.write_file("work/x.txt", "ours");
        auto entry = trash_move(path, home.setup);
        ASSERT_TRUE(entry);
        const fs::path info = entry->trash_dir / "info" / (entry->name + ".trashinfo");
        // Saved before the record is removed, so the link below leads to a correct record. Being a
        // link is then the only thing wrong with it.
        const std::string text = file_text(info);
        fs::remove(info);
        if (fifo) {
            ASSERT_EQ(::mkfifo(info.c_str(), 0600), 0);
        } else {
            const fs::path real = home.dir.write_file("real.trashinfo", text);
            fs::create_symlink(real, info);
        }
        // Runs on a second thread so that this one can watch the time. It uses home and entry by
        // reference, which works because the future's destructor waits for the thread before
        // either of them goes.
        auto answer = std::async(std::launch::async, [&] {
            const bool listed = trash_list(home.setup).has_value();
            auto put = trash_put_back(*entry);
            return std::make_pair(listed, put.has_value());
        });
        if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let the reader go before failing, or the test never ends.
            const int writer = ::open(info.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
            ADD_FAILURE() << "the put-back waits on the info file";
            continue;
        }
        const auto [listed, put] = answer.get();
        // One bad record must not fail the whole listing, while the put-back of that very entry is
        // refused.
        EXPECT_TRUE(listed);
        EXPECT_FALSE(put);
        EXPECT_TRUE(exists_no_follow(entry->trash_dir / "files" / entry->name)) << "the item stays in the Trash";
        EXPECT_FALSE(exists_no_follow(path));
    }
}

// An item on another file system than the home Trash, with a Trash of a user id of our
// own making, so no real user's Trash is touched.
struct OtherFileSystem {
    fs::path top = "/dev/shm";
    // Lies between 3,900,000,000 and 3,900,099,999, which fits in 32 bits (4,294,967,295 at most).
    // A process id of 123,456 gives 3,900,023,456. The trash path below is built from it, so it
    // has to be declared first.
    std::uint32_t uid = 3'900'000'000u + static_cast<std::uint32_t>(::getpid() % 100'000);
    fs::path trash = top / (".Trash-" + std::to_string(uid));
    fs::path work = top / ("quenfarl-test-" + std::to_string(::getpid()));

    // Different device numbers show that the two paths lie on different file systems. If a path is
    // missing, both lie on one, or the top is not writable, the tests skip.
    bool available(const fs::path& home_side) const {
        struct stat a {}, b {};
        return ::stat(top.c_str(), &a) == 0 && ::stat(home_side.c_str(), &b) == 0 && a.st_dev != b.st_dev &&
               ::access(top.c_str(), W_OK) == 0;
    }
    // A file of the test's own below the other file system's top.
    fs::path make_item(const std::string& name, const std::string& content) const {
        fs::create_directories(work);
        std::ofstream(work / name) << content;
        return work / name;
    }
    // Also runs when a test skips or stops early. The error codes keep remove_all from throwing in
    // a destructor, and a path that was never made is no error.
    ~OtherFileSystem() {
        std::error_code ec;
        fs::remove_all(trash, ec);
        fs::remove_all(work, ec);
    }
};

TEST(Trash, AnItemOnAnotherFileSystemGoesToThatFileSystemsTrashWithoutACopy) {
    PrivateHome home;
    OtherFileSystem other;
    if (!other.available(home.dir.path)) GTEST_SKIP() << "/dev/shm is not a separate writable file system here";
    const fs::path item = other.make_item("cache.bin", "cached");
    struct stat before {};
    ASSERT_EQ(::stat(item.c_str(), &before), 0);
    // The process does not run under the made-up user id, so a Trash made during the move would
    // belong to somebody else. It is made and handed over beforehand, which needs root.
    fs::create_directory(other.trash);
    ASSERT_EQ(::chown(other.trash.c_str(), other.uid, 0), 0);
    ::chmod(other.trash.c_str(), 0700);

    TrashSetup setup{home.setup.home_trash, other.uid};
    EXPECT_FALSE(trash_unavailable(item, setup));
    auto entry = trash_move(item, setup);
    ASSERT_TRUE(entry) << entry.error().text;
    EXPECT_EQ(entry->trash_dir, other.trash);
    struct stat after {};
    ASSERT_EQ(::stat((other.trash / "files" / entry->name).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // renamed, not copied
    EXPECT_EQ(after.st_dev, before.st_dev);

    // The home Trash got nothing, so the single entry shows that the listing also covers the Trash
    // of the other file system.
    const auto listed = trash_list(setup);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().original_path, item);
    ASSERT_TRUE(trash_put_back(listed->front()));
    EXPECT_EQ(file_text(item), "cached");
}

TEST(Trash, AnUnsafeTopdirTrashLeavesTheItemWhereItIs) {
    PrivateHome home;
    OtherFileSystem other;
    if (!other.available(home.dir.path)) GTEST_SKIP() << "/dev/shm is not a separate writable file system here";
    const fs::path item = other.make_item("keep.bin", "stay");
    TrashSetup setup{home.setup.home_trash, other.uid};

    struct Case {
        const char* name;
        void (*make)(const OtherFileSystem&);
    };
    // The link leads to the work folder, which exists and could take files. Had it been followed,
    // a files folder would appear in work, and that is checked after each try.
    const std::vector<Case> cases = {
        {"a link", [](const OtherFileSystem& o) { fs::create_directory_symlink(o.work, o.trash); }},
        {"a plain file", [](const OtherFileSystem& o) { std::ofstream(o.trash) << "x"; }},
        {"another user's folder", [](const OtherFileSystem& o) {
             fs::create_directory(o.trash);
             ASSERT_EQ(::chown(o.trash.c_str(), o.uid + 1, 0), 0);
         }},
    };
    for (const auto& c : cases) {
        c.make(other);
        // The check and the move get the same setup, so a refusal by one must be a refusal by the
        // other.
        EXPECT_EQ(trash_unavailable(item, setup), TrashUnavailable::NoTrash) << c.name;
        auto entry = trash_move(item, setup);
        EXPECT_FALSE(entry) << c.name;
        EXPECT_EQ(file_text(item), "stay") << c.name;
        EXPECT_FALSE(exists_no_follow(other.work / "files")) << c.name;
        std::error_code ec;
        // Frees the name for the next case. remove deletes a link itself and leaves the work
        // folder and the item behind it alone; remove_all then takes a folder that is not empty.
        fs::remove(other.trash, ec);
        fs::remove_all(other.trash, ec);
    }
}

struct DeniedCase {
    fs::path item;
    TrashSetup setup;
};

TEST(Trash, PermissionDeniedLeavesTheItemAndNoInfoBehind) {
    TempDir dir;
    const fs::path locked = dir.make_dir("locked");
    const fs::path item = dir.write_file("locked/file.txt", "root's");
    ::chmod(dir.path.c_str(), 0755);
    ::chmod(locked.c_str(), 0755);
    // The user has a Trash of its own that can take a record, but may not write to locked, which a
    // rename out of it needs. So any record written for this move has to be gone again afterwards.
    const fs::path trash = dir.make_dir("nobody-trash");
    ASSERT_EQ(::chown(trash.c_str(), 65534, 65534), 0);
    DeniedCase denied{item, TrashSetup{trash, 65534}};
    // Status 0 is the expected refusal, 1 means the item was moved, and 2 that the move failed for
    // another reason.
    const int status = test::run_as_unprivileged_child(
        [](void* arg) {
            const auto* c = static_cast<DeniedCase*>(arg);
            auto entry = trash_move(c->item, c->setup);
            if (entry) return 1;
            return entry.error().kind == ErrorKind::PermissionDenied ? 0 : 2;
        },
        &denied);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file_text(item), "root's");
    EXPECT_EQ(count_entries(trash / "info"), 0u);
}

TEST(Trash, AShortWriteOfTheInfoFileFailsTheItemWithNothingMoved) {
    PrivateHome home;
    const fs::path item = home.dir.write_file("work/name that makes a long info file.txt", "content");
    ASSERT_TRUE(trash_move(home.dir.write_file("work/warm-up", ""), home.setup));  // the Trash folders exist
    // A write beyond the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error the move can handle.
    const int status = trash_move_in_child(item, home.setup, [] {
        ::signal(SIGXFSZ, SIG_IGN);
        // "[Trash Info]", its line end and "Path=" take 18 bytes, so 20 cut the record two bytes
        // into the path.
        rlimit limit{20, 20};  // the info file cannot be written whole
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file_text(item), "content");
    EXPECT_EQ(count_entries(home.setup.home_trash / "info"), 1u);  // only the warm-up's
}

TEST(Trash, KilledBetweenTheInfoFileAndTheRenameTheItemStaysWhole) {
    PrivateHome home;
    const fs::path item = home.dir.write_file("work/precious.txt", "intact");
    // The child dies with the record on disk and the item not yet renamed. That order is what
    // keeps the item whole: the worst outcome is a record without an item, never an item without a
    // record.
    const int status =
        trash_move_in_child(item, home.setup, [] { kill_at_step = static_cast<int>(TrashStep::InfoWritten); });
    EXPECT_EQ(status, -1);  // it died
    EXPECT_EQ(file_text(item), "intact");
    const auto entries = trash_list(home.setup);
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->empty());  // the orphaned info file names no item
    // The next move of the same name still works.
    auto entry = trash_move(item, home.setup);
    // The dead child's record may still occupy the first name in info/, so this move has to get
    // past it as in the test of name collisions.
    ASSERT_TRUE(entry);
    ASSERT_TRUE(trash_put_back(*entry));
    EXPECT_EQ(file_text(item), "intact");
}

TEST(Trash, AnItemInABindMountOfTheHomeFileSystemGoesToATrashOnItsOwnMount) {
    PrivateHome home;
    // The same file system as the home Trash, reached through another mount: a rename from
    // here into the home Trash fails with "Invalid cross-device link".
    home.dir.write_file("shared/work/report.txt", "report");
    // Both sides have the same device number, so comparing st_dev cannot tell that the rename
    // would fail. The mount is declared after home and is therefore destroyed before the temp
    // folder it lies in.
    auto bind = test::ScopedMount::bind(home.dir.path / "shared", home.dir.path / "bound");
    if (!bind.mounted) GTEST_SKIP() << "cannot mount here: " << bind.error;
    const fs::path item = home.dir.path / "bound/work/report.txt";
    EXPECT_FALSE(trash_unavailable(item, home.setup));  // the check says what the move meets
    auto entry = trash_move(item, home.setup);
    ASSERT_TRUE(entry) << entry.error().text;
    // The top of the item's mount is the folder bound, so the Trash lies directly below it and not
    // beside the item in work.
    EXPECT_EQ(entry->trash_dir, home.dir.path / "bound" / (".Trash-" + std::to_string(home.setup.uid)));
    EXPECT_FALSE(exists_no_follow(item));
    ASSERT_TRUE(trash_put_back(*entry));
    EXPECT_EQ(file_text(item), "report");
}

TEST(Trash, APutBackWhoseRecordWasRewrittenSaysSoAndLeavesTheEntry) {
    PrivateHome home;
    const fs::path path = home.dir.write_file("work/x.txt", "ours");
    auto entry = trash_move(path, home.setup);
    ASSERT_TRUE(entry);
    const fs::path info = entry->trash_dir / "info" / (entry->name + ".trashinfo");
    // The new record is well-formed and names a path that could be made, so only the comparison
    // with the entry can refuse it. The temporary stream closes at the end of the statement,
    // before the put-back reads the file.
    std::ofstream(info, std::ios::trunc) << "[Trash Info]\nPath=" << (home.dir.path / "elsewhere/x.txt").string()
                                         << "\nDeletionDate=2024-05-01T10:00:00\n";
    auto result = trash_put_back(*entry);
    ASSERT_FALSE(result);
    // A code of the Trash's own, carried in the field that elsewhere holds a system errno.
    EXPECT_EQ(result.error().errno_value, TRASH_RECORD_CHANGED) << result.error().text;
    EXPECT_NE(result.error().text.find("its Trash record was changed"), std::string::npos) << result.error().text;
    // The item may land neither at the old path nor at the one now in the record, since the two
    // disagree about where it belongs.
    EXPECT_FALSE(exists_no_follow(path));
    EXPECT_FALSE(exists_no_follow(home.dir.path / "elsewhere/x.txt"));
    EXPECT_TRUE(exists_no_follow(entry->trash_dir / "files" / entry->name));
}

}  // namespace
}  // namespace qf
