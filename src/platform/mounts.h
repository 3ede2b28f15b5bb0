// The mount table (/proc/self/mountinfo) and the question whether a volume lies on the network.
// The parser is pure over the file's text, so tests feed it fixture tables.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace qf {

// One mounted file system, as the kernel lists it.
struct MountEntry {
    std::string mount_point;  // octal escapes (\040 and the like) decoded: the exact path bytes
    std::string fs_type;      // "ext4", "nfs4", "fuse.sshfs", ...
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::string source;      // "/dev/sda1", "server:/export", ...
    std::string mount_root;  // the folder of the file system that is mounted here ("/" for a whole one)
};

// File-system names that make a volume a network volume (lower case).
inline constexpr std::array<std::string_view, 13> NETWORK_FS_NAMES = {
    "9p",     "nfs",   "ftp",  "nfs4",   "cifs",       "smb3",        "smbfs",
    "afpfs",  "sshfs", "davfs", "webdav", "fuse.sshfs", "fuse.rclone",
};

// statfs magic numbers of network file systems: NFS, SMB, CIFS, SMB2, 9P.
inline constexpr std::array<std::uint64_t, 5> NETWORK_FS_MAGICS = {0x6969, 0x517B, 0xFF534D42, 0xFE534D42, 0x01021997};

// Parses the text of a mountinfo file, one entry per well-formed line in file order;
// lines that do not have the expected shape are skipped.
std::vector<MountEntry> parse_mountinfo(std::string_view text);

// Decodes the kernel's octal escapes (a backslash and three octal digits) in one field.
std::string decode_mount_field(std::string_view field);

// The current process's mount table.
Result<std::vector<MountEntry>> read_mount_table();

// True when `fs_type`, with ASCII letters made lower case, is one of NETWORK_FS_NAMES.
bool is_network_fs_name(std::string_view fs_type);

// True when a statfs f_type is one of NETWORK_FS_MAGICS.
bool is_network_fs_magic(std::uint64_t magic);

// statfs of `path`: true when it lies on a network file system by its magic number;
// false when it does not or statfs fails.
bool is_network_path_by_magic(const std::filesystem::path& path);

}  // namespace qf
