// An item reached from a folder the program trusts (a scan's root) one name at a time with no
// symbolic link followed anywhere below it, so that what is examined, judged and moved is
// the item the names lead to inside that folder, never one a link swapped in leads to.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/file_identity.h"
#include "platform/unique_fd.h"

namespace qf {

// Why an item could not be reached.
enum class BeneathFailure : std::uint8_t {
    RootGone,      // the root folder no longer opens
    RootReplaced,  // something else now stands at the root's path
    Changed,       // a link, a file or an escape stands where a folder was
    Missing,       // the item, or a folder on its way, no longer exists
    Other,         // refused (permission) or failed otherwise: `error` says
};

struct BeneathError {
    BeneathFailure failure = BeneathFailure::Other;
    Error error;
};

// The item, held through its parent folder: every later look and the move itself go through
// `parent`, so a link placed on the way afterwards changes nothing.
struct BeneathItem {
    UniqueFd parent;             // the folder holding the item (O_PATH)
    std::string name;            // the item's own name in `parent`
    struct stat item {};         // the item itself (a final link is the link)
    std::filesystem::path real;  // the root's path as the kernel names it now, joined with the names
    bool mount_top = false;      // the item is the top of a mounted file system
};

// Opens `root` (a link there is followed once, as the scan followed it) and, when `identity`
// is given, insists that it is still that folder; then opens each folder of `relative`
// without following any link and without leaving the root (openat2 with RESOLVE_BENEATH and
// RESOLVE_NO_SYMLINKS where the kernel has it, else O_NOFOLLOW at every step), and looks at
// the last name without following it. `relative` must name something below the root.
std::expected<BeneathItem, BeneathError> resolve_beneath(const std::filesystem::path& root,
                                                         const std::optional<FileIdentity>& identity,
                                                         const std::filesystem::path& relative);

// The mount id of `name` in `dir_fd` (statx STATX_MNT_ID, a final link not followed; an
// empty name asks about `dir_fd` itself); none when the kernel does not tell.
std::optional<std::uint64_t> mount_id_at(int dir_fd, const char* name);

}  // namespace qf
