// Paths are native strings: a path object would split its components on every call.
// Reading one file's metadata and contents without following a final symbolic link and
// without ever blocking on a special file: a FIFO or device put where a regular file was
// must not stall the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/error.h"

namespace qf {

enum class FileType : std::uint8_t { Regular, Folder, Link, Other };

// What one metadata read gives. Times are nanoseconds since 1970 (0 for an earlier time).
struct FileMetadata {
    FileType type = FileType::Other;
    std::uint64_t size = 0;
    std::uint64_t modified_ns = 0;
    std::uint64_t changed_ns = 0;  // status change time: moves whenever contents or times are rewritten
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t links = 1;
};

// Nanoseconds since 1970 of a (seconds, nanoseconds) time; 0 before 1970, saturated far ahead.
std::uint64_t unix_time_ns(std::int64_t secs, std::int64_t nanos);

// The metadata of the entry at `path` itself (a symbolic link is described, not followed).
Result<FileMetadata> file_metadata_nofollow(const std::string& path);

// A file open for reading; closed when the holder lets go.
struct ReadFile {
    int fd = -1;
    ReadFile() = default;
    explicit ReadFile(int f) : fd(f) {}
    ReadFile(ReadFile&& other) noexcept : fd(other.fd) { other.fd = -1; }
    ReadFile& operator=(ReadFile&& other) noexcept;
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;
    ~ReadFile();
};

// A folder held open only to look names up in it: the metadata of many files of one folder
// costs one walk of the folder's path instead of one per file. Closed when the holder lets go.
struct LookupFolder {
    ReadFile handle;
};

// Opens the folder at `path` for name lookups (a final symbolic link is refused).
Result<LookupFolder> open_lookup_folder(const std::string& path);

// The metadata of the entry `name` (one component) of `folder` itself, as
// file_metadata_nofollow of the joined path gives it.
Result<FileMetadata> file_metadata_nofollow_at(const LookupFolder& folder, const char* name);

// Opens `path` for reading: a final symbolic link is refused, the open never waits (a FIFO
// opens at once), and anything but a regular file is refused with kind Other.
Result<ReadFile> open_regular_file(const std::string& path);

// The same, with the metadata of the open file (read once, for the type check and the caller).
struct OpenedFile {
    ReadFile file;
    FileMetadata metadata;
};
Result<OpenedFile> open_regular_file_with_metadata(const std::string& path);
// The same for the entry `name` (one component) of `folder`.
Result<OpenedFile> open_regular_file_with_metadata_at(const LookupFolder& folder, const char* name);

// The metadata of an open file.
Result<FileMetadata> open_file_metadata(const ReadFile& file);

// Reads up to `size` bytes at `offset` (retrying interrupted and partial reads); the count
// read, short only at the end of the file.
Result<std::size_t> read_at(const ReadFile& file, std::uint64_t offset, char* buffer, std::size_t size);

// One sequential read of up to `size` bytes; 0 at the end of the file.
Result<std::size_t> read_next(const ReadFile& file, char* buffer, std::size_t size);

// Tells the system the file will be read once from start to end.
void advise_sequential(const ReadFile& file);

}  // namespace qf
