/*
 * Takes a small key-value store from its text format up to real files. encode_storage() and
 * decode_storage() turn the values into text and back, load_storage() or empty_storage() gives a
 * StorageFile for a path, storage_set() changes a value, and flush_storage() writes the file if
 * the content differs from what is known to be on disk. That knowledge is kept in on_disk, which
 * stays empty when a first write fails, so a later flush tries again.
 */
#include "platform/storage_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "support/temp_dir.h"

namespace qf {
namespace {

// A file that cannot be opened reads as an empty string.
std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted, because a directory iterator promises no order. The tests use it to see that a flush
// leaves no other file beside the storage.
std::vector<std::string> folder_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The outcome of a flush as a word, so a failure shows its text.
std::string flush_outcome(StorageFile& storage) {
    const auto flushed = flush_storage(storage);
    if (!flushed) return "error: " + flushed.error().text;
    return *flushed ? "wrote" : "unchanged";
}

// Tells a file that was replaced from one left alone. EXPECT is used because ASSERT would need a
// function that returns void; after a failed stat the result is 0.
ino_t inode_of(const std::filesystem::path& path) {
    struct stat st{};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_ino;
}

TEST(StorageFile, ValuesOfAnyBytesRoundTrip) {
    // Lengths stand before each key and value, so their bytes are counted and never searched for
    // an end. That is why newlines, NUL bytes and even a value that looks like a header line must
    // survive. The strings with NUL bytes are given their length, or they would stop at the first
    // one.
    const std::map<std::string, std::string> values = {
        {"quenfarl", "{\"settings\":{\"rings\":5}}"},
        {"imgui", "[Window][Side]\nPos=0,0\nSize=330,800\n\n"},
        {"", ""},
        {"key with spaces\nand a newline", "12 34\n5\n"},
        {std::string("nul\0inside", 10), std::string("\0\0\n\0", 4)},
        {"digits", "7 7\nquenfarl-storage 1\n"},
        {"not utf-8", "\xff\xfe\x80"},
        {"long", std::string(100000, 'x')},
    };
    const std::string text = encode_storage(values);
    const auto decoded = decode_storage(text);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text;
    EXPECT_EQ(*decoded, values);
}

TEST(StorageFile, MalformedTextsDoNotLoad) {
    // In the entry with lengths "1 5", only "b" and a newline are left where five bytes and a
    // newline are due. With "1 1" and the key "ab", the "b" stands where the newline must be.
    // Lengths are bare digits, without sign or leading space, and the last one is too large for 64
    // bits.
    const std::string_view cases[] = {
        "",
        "quenfarl-storage 2\n",
        "some other file\n1 1\na\nb\n",
        "quenfarl-storage 1\n1 1\na\nb",            // last newline missing
        "quenfarl-storage 1\n1 5\na\nb\n",          // value runs past the end
        "quenfarl-storage 1\n1 1\nab\nc\n",         // key longer than its length
        "quenfarl-storage 1\n1\na\n",               // one length only
        "quenfarl-storage 1\n-1 1\na\nb\n",
        "quenfarl-storage 1\n+1 1\na\nb\n",
        "quenfarl-storage 1\n 1 1\na\nb\n",
        "quenfarl-storage 1\n1 1\na\nb\ntrailing",  // junk after the last entry
        "quenfarl-storage 1\n1 1\na\nb\n1 1\na\nc\n",  // the same key twice
        "quenfarl-storage 1\n99999999999999999999999 1\na\nb\n",
    };
    for (const std::string_view text : cases) EXPECT_FALSE(decode_storage(text).has_value()) << text;
    // The header alone is a valid file with no entries.
    EXPECT_TRUE(decode_storage("quenfarl-storage 1\n").has_value());
}

TEST(StorageFile, MissingFileIsEmptyAndWritesOnlyWhenChanged) {
    test::TempDir dir;
    // Neither folder exists yet; the flush has to create both.
    const auto path = dir.path / "config" / "Quenfarl" / "storage";
    auto loaded = load_storage(path);
    ASSERT_TRUE(loaded.has_value());
    StorageFile storage = std::move(*loaded);
    EXPECT_TRUE(storage.values.empty());
    // A null pointer marks a key that is not there, as distinct from one with an empty value.
    EXPECT_EQ(storage_get(storage, "quenfarl"), nullptr);

    storage_set(storage, "quenfarl", "first");
    storage_set(storage, IMGUI_SETTINGS_KEY, "[Window][Side]\nSize=400,800\n");
    ASSERT_EQ(flush_outcome(storage), "wrote");
    struct stat st{};
    ASSERT_EQ(::stat(path.parent_path().c_str(), &st), 0);
    // Only the owner may enter the folder or list it.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(folder_names(path.parent_path()), std::vector<std::string>{"storage"});

    // The same values again: nothing is written (the file is still the same inode).
    const ino_t first_inode = inode_of(path);
    // Whether to write is decided by content, not by whether storage_set() was called.
    storage_set(storage, "quenfarl", "first");
    EXPECT_EQ(flush_outcome(storage), "unchanged");
    EXPECT_EQ(inode_of(path), first_inode);

    // A second start reads back exactly what was stored, and sees it as unchanged.
    auto again = load_storage(path);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->values, storage.values);
    EXPECT_EQ(flush_outcome(*again), "unchanged");

    storage_set(*again, "quenfarl", "second");
    EXPECT_EQ(flush_outcome(*again), "wrote");
    // The new content comes in a new file that takes over the name, so the old one is not
    // overwritten in place.
    EXPECT_NE(inode_of(path), first_inode);
    EXPECT_EQ(*storage_get(*load_storage(path), "quenfarl"), "second");
    EXPECT_EQ(folder_names(path.parent_path()), std::vector<std::string>{"storage"});
}

TEST(StorageFile, CorruptFileIsReportedAndReplacedByTheFirstFlush) {
    test::TempDir dir;
    // The key should have five bytes, but the text ends after the four of "half".
    const auto path = dir.write_file("Quenfarl/storage", "quenfarl-storage 1\n5 5\nhalf");
    const auto loaded = load_storage(path);
    ASSERT_FALSE(loaded.has_value());

    // Nothing is known about the disk here, so the first flush writes without regard to the broken
    // content.
    StorageFile storage = empty_storage(path);
    storage_set(storage, "quenfarl", "fresh");
    ASSERT_EQ(flush_outcome(storage), "wrote");
    EXPECT_EQ(*storage_get(*load_storage(path), "quenfarl"), "fresh");
}

TEST(StorageFile, FolderThatIsAFileFailsAndLeavesNothing) {
    test::TempDir dir;
    // A plain file has the name the folder needs, so the folder cannot be created.
    dir.write_file("Quenfarl", "in the way");
    StorageFile storage = empty_storage(dir.path / "Quenfarl" / "storage");
    storage_set(storage, "quenfarl", "x");
    const auto flushed = flush_storage(storage);
    ASSERT_FALSE(flushed.has_value());
    EXPECT_EQ(read_bytes(dir.path / "Quenfarl"), "in the way");
    // Not marked as written: the next flush tries again.
    EXPECT_FALSE(storage.on_disk.has_value());
}

// Carries the path through the child function's void pointer, as the lambda captures nothing.
struct DeniedWrite {
    std::filesystem::path path;
};

TEST(StorageFile, PermissionDeniedKeepsTheOldFile) {
    test::TempDir dir;
    const std::string old_text = encode_storage({{"quenfarl", "old"}});
    const auto path = dir.write_file("Quenfarl/storage", old_text);
    // The unprivileged child may enter the folders but not write in them.
    ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.parent_path().c_str(), 0755), 0);
    DeniedWrite arg{path};
    // Root would pass the permission check, hence the unprivileged child. Its exit status names
    // the step that went wrong: 1 if the write succeeded, 2 for another kind of error, 3 if the
    // failed text was marked as written.
    const int status = test::run_as_unprivileged_child(
        [](void* p) {
            StorageFile storage = empty_storage(static_cast<DeniedWrite*>(p)->path);
            storage_set(storage, "quenfarl", "new");
            const auto flushed = flush_storage(storage);
            if (flushed.has_value()) return 1;
            if (flushed.error().kind != ErrorKind::PermissionDenied) return 2;
            return storage.on_disk ? 3 : 0;
        },
        &arg);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_bytes(path), old_text);
    EXPECT_EQ(folder_names(path.parent_path()), std::vector<std::string>{"storage"});
}

TEST(StorageFile, DefaultPathFollowsTheBaseDirectoryRules) {
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<std::string> expected;
    };
    // A null pointer stands for an unset variable. An empty or relative XDG_CONFIG_HOME counts as
    // unset and HOME decides; an absolute one needs no HOME. With neither there is no path.
    const Case cases[] = {
        {"/x/conf", "/home/ann", "/x/conf/Quenfarl/storage"},
        {nullptr, "/home/ann", "/home/ann/.config/Quenfarl/storage"},
        {"", "/home/ann", "/home/ann/.config/Quenfarl/storage"},
        {"relative/conf", "/home/ann", "/home/ann/.config/Quenfarl/storage"},
        {nullptr, nullptr, std::nullopt},
        {"/x/conf", nullptr, "/x/conf/Quenfarl/storage"},
    };
    for (const Case& c : cases) {
        test::EnvGuard xdg("XDG_CONFIG_HOME", c.xdg);
        test::EnvGuard home("HOME", c.home);
        const auto path = default_storage_path();
        EXPECT_EQ(path ? std::optional<std::string>(path->string()) : std::nullopt, c.expected)
            << (c.xdg ? c.xdg : "(unset)");
    }
}

}  // namespace
}  // namespace qf
