// Metadata read through a folder held open and through an open file: the same answers as the
// lookup of the whole path, a final symbolic link described rather than followed, and
// anything but a regular file refused at open.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/file_reading.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using test::TempDir;

TEST(FileReading, ANameLookedUpInAnOpenFolderReadsAsItsWholePath) {
    TempDir dir;
    const std::string file = dir.write_file("sub/data.bin", std::string(5000, 'x')).native();
    std::filesystem::create_symlink(file, dir.path / "sub/link");
    const auto folder = open_lookup_folder((dir.path / "sub").native());
    ASSERT_TRUE(folder);

    const auto by_path = file_metadata_nofollow(file);
    const auto in_folder = file_metadata_nofollow_at(*folder, "data.bin");
    ASSERT_TRUE(by_path && in_folder);
    EXPECT_EQ(in_folder->type, FileType::Regular);
    EXPECT_EQ(in_folder->size, 5000u);
    EXPECT_EQ(in_folder->inode, by_path->inode);
    EXPECT_EQ(in_folder->modified_ns, by_path->modified_ns);
    EXPECT_EQ(in_folder->changed_ns, by_path->changed_ns);

    const auto link = file_metadata_nofollow_at(*folder, "link");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->type, FileType::Link) << "the link itself, not its target";
    EXPECT_FALSE(file_metadata_nofollow_at(*folder, "missing"));
    EXPECT_FALSE(open_lookup_folder(file)) << "a file is no folder";
    EXPECT_FALSE(open_lookup_folder((dir.path / "sub/link").native())) << "nor is a link";
}

TEST(FileReading, AnOpenedFileComesWithItsMetadataAndOnlyRegularFilesOpen) {
    TempDir dir;
    const std::string file = dir.write_file("data.bin", std::string(300, 'y')).native();
    const auto opened = open_regular_file_with_metadata(file);
    ASSERT_TRUE(opened);
    const auto by_path = file_metadata_nofollow(file);
    ASSERT_TRUE(by_path);
    EXPECT_EQ(opened->metadata.size, 300u);
    EXPECT_EQ(opened->metadata.inode, by_path->inode);
    EXPECT_EQ(opened->metadata.modified_ns, by_path->modified_ns);

    const std::string fifo = (dir.path / "pipe").native();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto refused = open_regular_file_with_metadata(fifo);  // never waits for a writer
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::Other);
    EXPECT_FALSE(open_regular_file_with_metadata(dir.path.native())) << "a folder";
}

}  // namespace
}  // namespace qf
