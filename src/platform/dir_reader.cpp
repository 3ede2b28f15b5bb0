/*
 * Lists a folder either in raw getdents64 batches or through readdir, with sizes, times and device
 * numbers computed alike so the two listings agree. For batches, a handle from open_handle goes to
 * the header's template, which fills the thread's buffer through read_batch and calls stat_entry
 * for records not already marked as folder or link. The readdir path opens the folder itself and
 * returns that handle with the entries. Either handle can then serve as the parent from which
 * sub-folders are opened.
 */
#include "platform/dir_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>
#include <limits>

namespace qf {

DirHandle::~DirHandle() {
    if (fd >= 0) ::close(fd);
}

// For example -5 becomes 0 and 5,000,000,000 becomes 4,294,967,295, where a plain cast would wrap
// to an unrelated date.
std::uint32_t clamp_unix_time(std::int64_t secs) {
    if (secs < 0) return 0;
    if (secs > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(secs);
}

namespace {

// Returns the descriptor, or -1 with errno set, which callers must read before making another
// system call.
int open_folder_fd(const DirLocation& where, bool is_root) {
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (!is_root) flags |= O_NOFOLLOW;
    const int base = where.parent ? where.parent->fd : AT_FDCWD;
    // Out of descriptors: wait a little and try again, so a walk never reports a folder
    // unreadable for a shortage that other threads of this process end a moment later.
    constexpr long PAUSE_NS = 2'000'000;
    long waited_ns = 0;
    for (;;) {
        const int fd = ::openat(base, where.name.c_str(), flags);
        if (fd >= 0 || errno == EINTR) {
            if (fd >= 0) return fd;
            continue;
        }
        // Only a shortage of descriptors is waited out; other errors return at once. The window
        // adds up requested pauses, not measured time: 2 ms each, so 500 pauses reach the 1000 ms
        // limit.
        if ((errno != EMFILE && errno != ENFILE) || waited_ns >= OPEN_RETRY_WINDOW_MS * 1'000'000L) return fd;
        const int saved = errno;
        const timespec pause{0, PAUSE_NS};
        ::nanosleep(&pause, nullptr);
        waited_ns += PAUSE_NS;
        errno = saved;
    }
}

}  // namespace

Result<SharedDir> open_handle(const DirLocation& where, bool is_root) {
    if (where.name.empty()) return std::unexpected(error_from_errno(ENOENT));
    const int fd = open_folder_fd(where, is_root);
    if (fd < 0) return std::unexpected(error_from_errno(errno));
    return std::make_shared<DirHandle>(fd);
}

std::optional<FolderKey> folder_key(const DirHandle& dir) {
    struct stat st {};
    if (::fstat(dir.fd, &st) != 0) return std::nullopt;
    // The device here is the raw st_dev, while listed entries carry major and minor in separate
    // halves. Compare a key only with other keys, not with an entry's device.
    return FolderKey{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

namespace detail {

// The callback of a batch read must not start another one on the same thread: it would overwrite
// the records still being walked.
char* dir_buffer() {
    // One buffer per thread, reused for every batch of every folder this thread reads; a read
    // finishes its folder before the thread can start another.
    thread_local std::unique_ptr<char[]> buffer;
    if (!buffer) buffer.reset(new char[DIR_BUFFER_SIZE]);
    return buffer.get();
}

long read_batch(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const long got = ::syscall(SYS_getdents64, fd, buffer, size);
        if (got >= 0) return got;
        if (errno != EINTR) return -errno;
    }
}

Result<bool> stat_entry(int dirfd, const char* name, BatchEntry& entry) {
    struct statx sx {};
    // No STATX_SIZE, because the size comes from the block count.
    constexpr unsigned MASK = STATX_TYPE | STATX_MTIME | STATX_INO | STATX_NLINK | STATX_BLOCKS;
    if (::statx(dirfd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, MASK, &sx) != 0) {
        if (errno == ENOENT) return false;  // removed between the listing and now
        return std::unexpected(error_from_errno(errno));
    }
    // The record's own type is not enough, since some file systems report it as unknown. Links and
    // folders therefore have to be recognised here as well.
    if (S_ISLNK(sx.stx_mode)) return false;
    if (S_ISDIR(sx.stx_mode)) {
        // Size, time and inode keep their defaults, just as for a folder recognised from its
        // record alone.
        entry.type = EntryType::Folder;
        return true;
    }
    entry.type = EntryType::File;
    entry.size_on_disk = sx.stx_blocks * 512;
    entry.mtime = clamp_unix_time(sx.stx_mtime.tv_sec);
    // Major 8, minor 1 gives 0x800000001.
    entry.device = (static_cast<std::uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    entry.inode = sx.stx_ino;
    entry.links = sx.stx_nlink;
    return true;
}

}  // namespace detail

Result<StdListing> read_dir_std(const DirLocation& where, bool is_root) {
    if (where.name.empty()) return std::unexpected(error_from_errno(ENOENT));
    const int fd = open_folder_fd(where, is_root);
    if (fd < 0) return std::unexpected(error_from_errno(errno));
    // closedir closes the descriptor its stream was given, so the stream gets a duplicate and the
    // original stays open in the listing for sub-folders.
    const int listing_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (listing_fd < 0) {
        // Saved first, because close may change errno.
        const int e = errno;
        ::close(fd);
        return std::unexpected(error_from_errno(e));
    }
    StdListing listing;
    // From here the handle owns fd, so the error return below closes it; listing_fd still needs
    // closing by hand until fdopendir has taken it.
    listing.dir = std::make_shared<DirHandle>(fd);
    DIR* stream = ::fdopendir(listing_fd);
    if (!stream) {
        const int e = errno;
        ::close(listing_fd);
        return std::unexpected(error_from_errno(e));
    }
    for (;;) {
        // readdir returns null both at the end and on failure; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        const dirent* d = ::readdir(stream);
        if (!d) {
            if (errno != 0) listing.entries.push_back(ListedEntry{true, error_from_errno(errno), {}, false, 0, 0, 0});
            break;
        }
        const std::string_view name(d->d_name);
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;
            listing.entries.push_back(ListedEntry{true, error_from_errno(errno), {}, false, 0, 0, 0});
            // Entries gathered so far are kept, and stopping here keeps the error the last item.
            break;
        }
        if (S_ISLNK(st.st_mode)) continue;
        ListedEntry entry;
        entry.name = std::string(name);
        // Sockets, pipes and devices count as files, as in stat_entry.
        entry.is_folder = S_ISDIR(st.st_mode);
        if (!entry.is_folder) {
            entry.length = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
            entry.mtime = clamp_unix_time(st.st_mtim.tv_sec);
            entry.has_blocks = true;
            entry.size_on_disk = static_cast<std::uint64_t>(st.st_blocks) * 512;
            // Spelled as the batch reader spells it, so a file met by both is one file.
            entry.device = (static_cast<std::uint64_t>(major(st.st_dev)) << 32) | minor(st.st_dev);
            entry.inode = static_cast<std::uint64_t>(st.st_ino);
            entry.links = static_cast<std::uint64_t>(st.st_nlink);
        }
        listing.entries.push_back(std::move(entry));
    }
    ::closedir(stream);
    return listing;
}

std::uint64_t file_standard_info(const char* path, std::uint64_t fallback, std::uint32_t attributes) {
    // Decided before the file is looked at, so a placeholder gives 0 even where statx would fail.
    if ((attributes & CLOUD_PLACEHOLDER_MASK) != 0) return 0;
    struct statx sx {};
    // A successful call may still lack a block count; the mask shows that, and the fallback is
    // used then too.
    if (::statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_BLOCKS, &sx) != 0 ||
        (sx.stx_mask & STATX_BLOCKS) == 0)
        return fallback;
    return sx.stx_blocks * 512;
}

}  // namespace qf
