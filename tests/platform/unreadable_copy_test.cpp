/*
 * Checks that a copy written beside a file takes the place of the one before it, that the source
 * file keeps its content, and that a missing folder comes back as an error.
 */
#include "platform/unreadable_copy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace qf {
namespace {

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(UnreadableCopy, IsKeptBesideTheFileAndReplacesAnOlderCopy) {
    test::TempDir dir;
    const auto file = dir.write_file("Quenfarl/storage", "(settings: typo");
    EXPECT_EQ(unreadable_copy_path(file), dir.path / "Quenfarl/storage.bad");
    ASSERT_TRUE(keep_unreadable_copy(file, "older"));
    // The copy holds "older" by now, so this call has to succeed over an existing file, and the
    // content check below tells the second write from the first.
    ASSERT_TRUE(keep_unreadable_copy(file, "(settings: typo"));
    EXPECT_EQ(contents(dir.path / "Quenfarl/storage.bad"), "(settings: typo");
    EXPECT_EQ(contents(file), "(settings: typo");  // the file itself is the storage's to replace
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path / "Quenfarl")) entries += entry.exists();
    EXPECT_EQ(entries, 2u);  // no temporary file left behind
}

TEST(UnreadableCopy, FolderThatIsGoneIsAnError) {
    test::TempDir dir;
    // The temporary folder exists but "missing" inside it does not.
    const auto kept = keep_unreadable_copy(dir.path / "missing/storage", "x");
    ASSERT_FALSE(kept);
    EXPECT_EQ(kept.error().kind, ErrorKind::NotFound);
}

}  // namespace
}  // namespace qf
