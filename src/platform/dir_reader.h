// Reading one folder on Linux. Folders are opened relative to their parent's descriptor, so
// a walk can go deeper than PATH_MAX, and listed in large getdents64 batches with one statx
// per file; the standard iterator (opendir/readdir + fstatat) is the fallback and the reader
// of network folders.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace qf {

// An open folder descriptor, closed when the last holder lets go. Sub-folders that are yet
// to be opened hold their parent's.
struct DirHandle {
    int fd = -1;
    explicit DirHandle(int f) : fd(f) {}
    ~DirHandle();
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
};
using SharedDir = std::shared_ptr<DirHandle>;

// Where a folder is: `name` (one component, exact bytes) below the open `parent`, or, with no
// parent, `name` is a whole path.
struct DirLocation {
    SharedDir parent;
    std::string name;
};

inline constexpr std::size_t DIR_BUFFER_SIZE = 65'536;
inline constexpr int OPEN_RETRY_WINDOW_MS = 1000;

// Attribute bits that mark a cloud placeholder. No Linux file system sets them; the word is
// carried so that the rule stays in one place and tests can drive it.
inline constexpr std::uint32_t CLOUD_PLACEHOLDER_MASK = 0x441000;

// Unix seconds clamped to the unsigned 32-bit range.
std::uint32_t clamp_unix_time(std::int64_t secs);

// Opens a folder for listing. A scan root follows a symbolic link; every other folder is
// opened as the entry itself (O_NOFOLLOW). When this process is out of descriptors the open
// is tried again for up to OPEN_RETRY_WINDOW (other threads give theirs back) before failing.
Result<SharedDir> open_handle(const DirLocation& where, bool is_root);

// Which folder an open handle is: (device, inode).
struct FolderKey {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FolderKey&, const FolderKey&) = default;
};

// The key of an open folder; nothing when the system will not say.
std::optional<FolderKey> folder_key(const DirHandle& dir);

enum class EntryType : std::uint8_t { File, Folder };

// One entry of a batch, valid during the callback only.
struct BatchEntry {
    std::string_view name;  // exact bytes
    EntryType type = EntryType::File;
    std::uint64_t size_on_disk = 0;  // files: allocated blocks * 512
    std::uint32_t mtime = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t links = 1;
    std::uint32_t attributes = 0;
};

// Calls `on_entry` for every file and folder of the open folder (symbolic links, "." and ".."
// left out; an entry that vanished before statx is skipped). An error means the batches
// could not be read to the end (the caller falls back to read_dir_std).
template <class F>
Result<void> read_dir_batches(const DirHandle& dir, F&& on_entry);

// One item of the standard iterator's listing, in listing order. An entry error can only be
// the last item.
struct ListedEntry {
    bool is_error = false;
    Error error;           // when is_error
    std::string name;      // exact bytes
    bool is_folder = false;
    std::uint64_t length = 0;  // files: the listed length (st_size)
    std::uint32_t mtime = 0;
    std::uint32_t attributes = 0;
    // Files: the allocation (st_blocks * 512) and what the hard-link rule needs. A listing that
    // knows no block count (has_blocks false) is sized by its length.
    bool has_blocks = false;
    std::uint64_t size_on_disk = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t links = 1;
};

struct StdListing {
    SharedDir dir;  // the folder, left open so its sub-folders can be opened from it
    std::vector<ListedEntry> entries;
};

// Lists a folder through opendir/readdir with fstatat per entry (sizes from the block count,
// as the batch reader gives them). The error when the listing cannot start; a failure after
// that ends the list with one entry error.
Result<StdListing> read_dir_std(const DirLocation& where, bool is_root);

// The allocated size of one file by path (NUL-terminated, exact bytes): 0 for a cloud
// placeholder; `fallback` (the listed length) when the file cannot be examined. Never fails.
std::uint64_t file_standard_info(const char* path, std::uint64_t fallback, std::uint32_t attributes);

// --- implementation of the batch reader (a template, so the per-entry step inlines) ---

namespace detail {
// This thread's batch buffer (DIR_BUFFER_SIZE bytes), allocated on first use.
char* dir_buffer();
// One getdents64 call; bytes read, 0 at the end, or -errno.
long read_batch(int fd, char* buffer, std::size_t size);
// Fills `entry` for `name` by statx; false when the entry is gone or is a symbolic link
// (`gone` tells which); an error for any other failure.
Result<bool> stat_entry(int dirfd, const char* name, BatchEntry& entry);
}  // namespace detail

template <class F>
Result<void> read_dir_batches(const DirHandle& dir, F&& on_entry) {
    char* buffer = detail::dir_buffer();
    for (;;) {
        const long got = detail::read_batch(dir.fd, buffer, DIR_BUFFER_SIZE);
        if (got == 0) return {};
        if (got < 0) return std::unexpected(error_from_errno(static_cast<int>(-got)));
        long offset = 0;
        while (offset < got) {
            // struct linux_dirent64: u64 ino, s64 off, u16 reclen, u8 type, char name[]
            constexpr long HEADER = 19;
            if (got - offset < HEADER) return std::unexpected(make_error(ErrorKind::Other, "malformed directory batch"));
            const char* record = buffer + offset;
            unsigned short reclen = 0;
            __builtin_memcpy(&reclen, record + 16, sizeof reclen);
            if (reclen <= HEADER || reclen > got - offset)
                return std::unexpected(make_error(ErrorKind::Other, "malformed directory batch"));
            const unsigned char d_type = static_cast<unsigned char>(record[18]);
            const char* name = record + HEADER;
            const std::size_t name_len = __builtin_strnlen(name, static_cast<std::size_t>(reclen - HEADER));
            offset += reclen;
            if (name_len == 0 || (name[0] == '.' && (name_len == 1 || (name_len == 2 && name[1] == '.')))) continue;
            constexpr unsigned char DT_DIR_ = 4, DT_LNK_ = 10;
            if (d_type == DT_LNK_) continue;
            BatchEntry entry;
            entry.name = std::string_view(name, name_len);
            if (d_type == DT_DIR_) {
                entry.type = EntryType::Folder;
            } else {
                auto listed = detail::stat_entry(dir.fd, name, entry);
                if (!listed) return std::unexpected(std::move(listed.error()));
                if (!*listed) continue;
            }
            on_entry(static_cast<const BatchEntry&>(entry));
        }
    }
}

}  // namespace qf
