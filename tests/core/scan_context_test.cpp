#include "core/scan_context.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/thread.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(DirIdentity, FoldersFilesAndMissingPaths) {
    test::TempDir tmp;
    const fs::path dir = tmp.make_dir("d");
    const fs::path file = tmp.write_file("f.txt", "x");

    auto id = dir_identity(dir);
    ASSERT_TRUE(id.has_value());
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(id->volume_serial, static_cast<std::uint64_t>(st.st_dev));
    EXPECT_EQ(id->file_index, static_cast<std::uint64_t>(st.st_ino));
    EXPECT_NE(*id, *dir_identity(tmp.path));

    auto not_folder = dir_identity(file);
    ASSERT_FALSE(not_folder.has_value());
    EXPECT_EQ(not_folder.error().kind, ErrorKind::NotAFolder);
    EXPECT_EQ(not_folder.error().text, "not a folder");

    auto missing = dir_identity(tmp.path / "nope");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);

    // A link to a folder is followed, as a scan root given through a link is.
    fs::create_directory_symlink(dir, tmp.path / "link");
    EXPECT_EQ(*dir_identity(tmp.path / "link"), *id);
}

TEST(ProbeFolder, SameFolderAnswersAndAReplacedOneDoesNot) {
    test::TempDir tmp;
    const fs::path dir = tmp.make_dir("d");
    const FolderIdentity id = *dir_identity(dir);
    EXPECT_TRUE(probe_folder(id, dir));

    // Moved away and made again under the same name: another folder. The old one stays on
    // disk, so the new one cannot get its inode back (a removed folder's inode may be reused
    // at once).
    fs::rename(dir, tmp.path / "moved-away");
    fs::create_directory(dir);
    EXPECT_FALSE(probe_folder(id, dir));
    fs::remove(dir);
    EXPECT_FALSE(probe_folder(id, dir));
}

struct UnlistableProbe {
    FolderIdentity id;
    const char* path;
};

TEST(ProbeFolder, AFolderThatRefusesListingIsStillThere) {
    test::TempDir tmp;
    fs::permissions(tmp.path, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    const fs::path dir = tmp.make_dir("locked");
    fs::permissions(dir, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);  // 0711: no listing
    UnlistableProbe probe{*dir_identity(dir), dir.c_str()};
    const int status = test::run_as_unprivileged_child(
        [](void* arg) {
            auto* p = static_cast<UnlistableProbe*>(arg);
            // Make sure the child really cannot list it, or the test shows nothing.
            if (fs::path(p->path).empty()) return 3;
            std::error_code ec;
            fs::directory_iterator it(p->path, ec);
            if (!ec) return 2;
            return probe_folder(p->id, p->path) ? 0 : 1;
        },
        &probe);
    EXPECT_EQ(status, 0);
}

void set_root(ScanContext& ctx, const fs::path& root, ScanProgress& progress) {
    ctx.root = root;
    if (auto id = dir_identity(root)) ctx.root_identity = *id;
    ctx.progress = &progress;
}

TEST(ProbeWithTimeout, WithoutRootIdentityNothingIsEverGone) {
    test::TempDir tmp;
    ScanProgress progress;
    ScanContext ctx;
    set_root(ctx, tmp.path / "never-existed", progress);
    ASSERT_FALSE(ctx.root_identity.has_value());
    EXPECT_FALSE(probe_folder_with_timeout(ctx));
    EXPECT_FALSE(progress.disk_gone.load());
}

TEST(ProbeWithTimeout, LocalRootThatVanishedIsGone) {
    test::TempDir tmp;
    const fs::path root = tmp.make_dir("root");
    ScanProgress progress;
    ScanContext ctx;
    set_root(ctx, root, progress);
    EXPECT_FALSE(probe_folder_with_timeout(ctx));
    EXPECT_FALSE(progress.disk_gone.load());
    fs::remove(root);
    EXPECT_TRUE(probe_folder_with_timeout(ctx));
    EXPECT_TRUE(progress.disk_gone.load());
}

TEST(ProbeWithTimeout, NetworkRootThatHangsIsGoneWithinTheLimitAndTheLateAnswerGoesNowhere) {
    test::TempDir tmp;
    ScanProgress progress;
    ScanContext ctx;
    set_root(ctx, tmp.path, progress);
    ctx.network_slice = 20ms;
    ctx.probe_timeout = 50ms;
    // The probe hangs until the test lets it go, so the wait can only end by its time limit.
    struct Hang {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::promise<void> answered;
    };
    auto hang = std::make_shared<Hang>();
    ctx.probe = [hang](const FolderIdentity&, const fs::path&) {
        hang->released.wait();
        hang->answered.set_value();
        return true;  // the late "still there" must not count
    };
    EXPECT_TRUE(probe_folder_with_timeout(ctx));
    EXPECT_TRUE(progress.disk_gone.load());
    // The late answer arrives at a dropped receiver; nothing changes.
    hang->release.set_value();
    hang->answered.get_future().wait();
    EXPECT_TRUE(progress.disk_gone.load());
}

TEST(ProbeWithTimeout, NetworkRootAnsweringRunsOnAScanIoThread) {
    test::TempDir tmp;
    ScanProgress progress;
    ScanContext ctx;
    set_root(ctx, tmp.path, progress);
    ctx.network_slice = 20ms;
    ctx.probe_timeout = 24h;  // a probe that answers is waited for, however busy the machine
    auto thread_name = std::make_shared<std::string>();
    ctx.probe = [thread_name](const FolderIdentity& id, const fs::path& p) {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        *thread_name = name;
        return probe_folder(id, p);
    };
    EXPECT_FALSE(probe_folder_with_timeout(ctx));
    EXPECT_EQ(*thread_name, "scan-io");
    EXPECT_FALSE(progress.disk_gone.load());
}

TEST(PathDepth, CountsComponents) {
    EXPECT_EQ(path_depth("/"), 1u);
    EXPECT_EQ(path_depth("/home/ann"), 3u);
    EXPECT_EQ(path_depth("/home/ann/"), 3u);
    EXPECT_EQ(path_depth("rel/x"), 2u);
    EXPECT_EQ(path_depth("/home/./ann"), 3u);
    EXPECT_EQ(path_depth("//home//ann"), 3u);
}

}  // namespace
}  // namespace qf
