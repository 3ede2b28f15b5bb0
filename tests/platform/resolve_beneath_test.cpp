/*
 * Builds a real folder tree for each case, takes the identity of its root, changes something on
 * disk, and then asks resolve_beneath() for a relative path. The identity has to be taken before
 * the change, because it is what tells the root as it was from whatever stands at its path
 * afterwards. The cases cover links, missing items and replaced roots; two more tests cover a root
 * reached through a link and folders with something mounted on them.
 */
#include "platform/resolve_beneath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/scoped_mount.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

// Both "scan" and its sibling "elsewhere" hold the same relative names. A link followed out of the
// root would therefore find an existing file, and the mistake would show as a success instead of
// hiding behind a missing item.
struct Tree {
    TempDir dir;
    // Must stay below dir: members are initialised in the order they are declared, and this one
    // uses dir.
    fs::path root = dir.make_dir("scan");
    Tree() {
        dir.write_file("scan/project/notes.bin", "ours");
        dir.write_file("scan/project/deep/x.txt", "x");
        dir.write_file("elsewhere/project/notes.bin", "not ours");
        dir.write_file("elsewhere/project/deep/x.txt", "not ours");
    }
    // Device and inode number together name the folder itself, whatever path leads to it. Empty
    // when the root cannot be read.
    std::optional<FileIdentity> root_identity() const {
        struct stat st {};
        if (::stat(root.c_str(), &st) != 0) return std::nullopt;
        return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), FileKind::Folder};
    }
};

TEST(ResolveBeneath, ReachesTheItemTheNamesLeadToAndNothingALinkLeadsTo) {
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;  // made after the root's identity was taken
        const char* relative;
        // Empty means that the path must resolve.
        std::optional<BeneathFailure> want;
    };
    const std::vector<Case> cases = {
        {"untouched", [](Tree&) {}, "project/notes.bin", std::nullopt},
        {"deep", [](Tree&) {}, "project/deep/x.txt", std::nullopt},
        {"a link swapped into the middle",
         [](Tree& t) {
             // The real folder is moved aside, not deleted, so that the link can take its name.
             fs::rename(t.root / "project", t.root / "project.real");
             fs::create_directory_symlink(t.dir.path / "elsewhere/project", t.root / "project");
         },
         "project/notes.bin", BeneathFailure::Changed},
        {"a link swapped in deeper",
         [](Tree& t) {
             fs::rename(t.root / "project/deep", t.root / "project/deep.real");
             fs::create_directory_symlink(t.dir.path / "elsewhere/project/deep", t.root / "project/deep");
         },
         "project/deep/x.txt", BeneathFailure::Changed},
        {"a relative link", [](Tree& t) {
             // A relative target counts from the folder that holds the link, so
             // "../elsewhere/project" from inside scan reaches the same outside folder as the
             // absolute links above.
             fs::rename(t.root / "project", t.root / "project.real");
             fs::create_directory_symlink("../elsewhere/project", t.root / "project");
         },
         "project/notes.bin", BeneathFailure::Changed},
        {"a file where a folder was",
         [](Tree& t) {
             fs::remove_all(t.root / "project/deep");
             t.dir.write_file("scan/project/deep", "file");
         },
         "project/deep/x.txt", BeneathFailure::Changed},
        {"names that climb out", [](Tree&) {}, "../elsewhere/project/notes.bin", BeneathFailure::Changed},
        {"gone", [](Tree& t) { fs::remove(t.root / "project/notes.bin"); }, "project/notes.bin", BeneathFailure::Missing},
        {"its folder gone", [](Tree& t) { fs::remove_all(t.root / "project"); }, "project/notes.bin",
         BeneathFailure::Missing},
        {"the root replaced",
         [](Tree& t) {
             // The old root lives on as scan.old and keeps its inode number, so the new folder at
             // the old path cannot happen to get the same identity.
             fs::rename(t.root, t.dir.path / "scan.old");
             t.dir.write_file("scan/project/notes.bin", "a new root");
         },
         "project/notes.bin", BeneathFailure::RootReplaced},
        {"the root gone", [](Tree& t) { fs::remove_all(t.root); }, "project/notes.bin", BeneathFailure::RootGone},
    };
    for (const Case& c : cases) {
        // A new tree for each case, since the changes are never undone.
        Tree t;
        const auto identity = t.root_identity();
        c.change(t);
        const auto got = resolve_beneath(t.root, identity, c.relative);
        if (!c.want) {
            ASSERT_TRUE(got) << c.what << ": " << got.error().error.text;
            // The expected path is made canonical too, so the comparison holds even if the
            // temporary folder is itself reached through a link.
            EXPECT_EQ(got->real, fs::canonical(t.root / c.relative)) << c.what;
            EXPECT_EQ(got->name, fs::path(c.relative).filename().string()) << c.what;
            EXPECT_FALSE(got->mount_top) << c.what;
        } else {
            ASSERT_FALSE(got) << c.what;
            EXPECT_EQ(got.error().failure, *c.want) << c.what << ": " << got.error().error.text;
        }
    }
}

TEST(ResolveBeneath, ARootGivenAsALinkIsFollowedOnceAndItsTargetIsTheRoot) {
    Tree t;
    fs::create_directory_symlink(t.root, t.dir.path / "linked-scan");
    const auto identity = t.root_identity();
    const auto got = resolve_beneath(t.dir.path / "linked-scan", identity, "project/notes.bin");
    ASSERT_TRUE(got) << got.error().error.text;
    EXPECT_EQ(got->real, fs::canonical(t.root / "project/notes.bin"));
    // Pointed elsewhere afterwards, the link's new target is not the scanned root.
    fs::remove(t.dir.path / "linked-scan");
    // The new target also holds project/notes.bin, so only the root's identity can give the change
    // away.
    fs::create_directory_symlink(t.dir.path / "elsewhere", t.dir.path / "linked-scan");
    const auto moved = resolve_beneath(t.dir.path / "linked-scan", identity, "project/notes.bin");
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().failure, BeneathFailure::RootReplaced);
}

TEST(ResolveBeneath, AFolderThatIsTheTopOfAMountSaysSoAlsoForABindMountOfTheSameFileSystem) {
    Tree t;
    auto tmpfs = test::ScopedMount::tmpfs(t.root / "project/deep/mnt");
    if (!tmpfs.mounted) GTEST_SKIP() << "cannot mount here: " << tmpfs.error;
    // A bind mount within one file system keeps the device number of its surroundings, so
    // comparing device numbers would find the tmpfs but miss this one. Mounting has just worked
    // for the tmpfs, so a failure here fails the test instead of skipping it.
    auto bind = test::ScopedMount::bind(t.dir.path / "elsewhere", t.root / "bound");
    ASSERT_TRUE(bind.mounted) << bind.error;
    const auto identity = t.root_identity();
    for (const char* relative : {"project/deep/mnt", "bound"}) {
        const auto got = resolve_beneath(t.root, identity, relative);
        ASSERT_TRUE(got) << relative << ": " << got.error().error.text;
        EXPECT_TRUE(got->mount_top) << relative;
    }
    // This folder holds a mount point but is not one itself.
    const auto plain = resolve_beneath(t.root, identity, "project/deep");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->mount_top);
}

}  // namespace
}  // namespace qf
