/*
 * Opens regular files and reads their metadata and contents through descriptors that close
 * themselves. Both ways of opening, by whole path or by name in a LookupFolder, end in
 * opened_regular, which checks the type on the open descriptor and returns it with its metadata.
 * Contents are then read by offset with read_at or in sequence with read_next.
 */
#include "platform/file_reading.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace qf {

namespace {

FileType type_of(mode_t mode) {
    if (S_ISREG(mode)) return FileType::Regular;
    if (S_ISDIR(mode)) return FileType::Folder;
    if (S_ISLNK(mode)) return FileType::Link;
    return FileType::Other;
}

FileMetadata metadata_of(const struct stat& st) {
    FileMetadata m;
    m.type = type_of(st.st_mode);
    m.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    m.modified_ns = unix_time_ns(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    m.changed_ns = unix_time_ns(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    m.device = static_cast<std::uint64_t>(st.st_dev);
    m.inode = static_cast<std::uint64_t>(st.st_ino);
    m.links = static_cast<std::uint64_t>(st.st_nlink);
    return m;
}

}  // namespace

std::uint64_t unix_time_ns(std::int64_t secs, std::int64_t nanos) {
    if (secs < 0) return 0;
    constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
    const auto s = static_cast<std::uint64_t>(secs);
    // The limit leaves room for the nanoseconds added below: up to 18,446,744,072 seconds are
    // multiplied, and one more gives the maximum instead of wrapping.
    if (s > (MAX - 999'999'999) / 1'000'000'000) return MAX;
    return s * 1'000'000'000 + static_cast<std::uint64_t>(nanos < 0 ? 0 : nanos);
}

Result<FileMetadata> file_metadata_nofollow(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::unexpected(error_from_errno(errno));
    return metadata_of(st);
}

ReadFile& ReadFile::operator=(ReadFile&& other) noexcept {
    // Without this test, assigning an object to itself would close the descriptor it keeps.
    if (this != &other) {
        if (fd >= 0) ::close(fd);
        fd = other.fd;
        // The source gives up the descriptor, so its destructor does not close it a second time.
        other.fd = -1;
    }
    return *this;
}

ReadFile::~ReadFile() {
    if (fd >= 0) ::close(fd);
}

Result<LookupFolder> open_lookup_folder(const std::string& path) {
    // O_PATH gives a descriptor that serves as a base for lookups but cannot list the folder, so
    // no read permission on it is needed. With O_NOFOLLOW alone it would open a final link itself;
    // O_DIRECTORY turns that into an error.
    const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::unexpected(error_from_errno(errno));
    return LookupFolder{ReadFile(fd)};
}

Result<FileMetadata> file_metadata_nofollow_at(const LookupFolder& folder, const char* name) {
    struct stat st {};
    if (::fstatat(folder.handle.fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::unexpected(error_from_errno(errno));
    return metadata_of(st);
}

namespace {

// O_NONBLOCK lets a FIFO without a writer open at once, so the type check can refuse it. O_NOCTTY
// keeps a terminal from becoming the controlling one.
constexpr int READ_FLAGS = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Takes the result of open directly, failures included, so nothing may touch errno in between.
Result<OpenedFile> opened_regular(int fd) {
    if (fd < 0) return std::unexpected(error_from_errno(errno));
    // Owned before the checks, so each early return closes it.
    ReadFile file(fd);
    struct stat st {};
    // Asks the descriptor, not the path: type and metadata belong to the opened file even if its
    // name now leads elsewhere.
    if (::fstat(fd, &st) != 0) return std::unexpected(error_from_errno(errno));
    if (!S_ISREG(st.st_mode)) return std::unexpected(make_error(ErrorKind::Other, "not a regular file"));
    return OpenedFile{std::move(file), metadata_of(st)};
}

}  // namespace

Result<OpenedFile> open_regular_file_with_metadata(const std::string& path) {
    return opened_regular(::open(path.c_str(), READ_FLAGS));
}

Result<OpenedFile> open_regular_file_with_metadata_at(const LookupFolder& folder, const char* name) {
    return opened_regular(::openat(folder.handle.fd, name, READ_FLAGS));
}

Result<ReadFile> open_regular_file(const std::string& path) {
    auto opened = open_regular_file_with_metadata(path);
    if (!opened) return std::unexpected(opened.error());
    return std::move(opened->file);
}

Result<FileMetadata> open_file_metadata(const ReadFile& file) {
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return std::unexpected(error_from_errno(errno));
    return metadata_of(st);
}

// pread leaves the file position alone, so these reads do not disturb read_next. For 100 bytes
// with 60 delivered first, the second call asks for 40 at offset + 60. An error after a partial
// read discards the count.
Result<std::size_t> read_at(const ReadFile& file, std::uint64_t offset, char* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(file.fd, buffer + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(error_from_errno(errno));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// Advances the descriptor's own position and may return fewer bytes than asked before the end, so
// a short count does not mean the file is finished.
Result<std::size_t> read_next(const ReadFile& file, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return std::unexpected(error_from_errno(errno));
    }
}

// A length of 0 covers the file to its end. The result is dropped because this is only a hint and
// reading works without it.
void advise_sequential(const ReadFile& file) { (void)::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL); }

}  // namespace qf
