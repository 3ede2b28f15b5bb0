// The Trash, as the freedesktop.org Trash specification lays it out: move one item into
// the Trash of its own file system, list what the Trashes hold, and put one exact entry
// back. Nothing here copies across file systems or deletes a user's file: an item that no
// Trash of its file system can take stays where it is and the move fails with a reason.
#pragma once

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file_identity.h"

namespace qf {

// Where the home Trash lives and whose topdir Trashes are used. Passed in, so tests work
// on a private Trash and never on the user's.
struct TrashSetup {
    std::filesystem::path home_trash;  // $XDG_DATA_HOME/Trash
    std::uint32_t uid = 0;             // names `.Trash/$uid` and `.Trash-$uid`, and must own them
};

// $XDG_DATA_HOME/Trash (else $HOME/.local/share/Trash) and the real user id. Read afresh.
TrashSetup default_trash_setup();

// One item in a Trash: the entry `files/name` with its `info/name.trashinfo`.
struct TrashEntry {
    std::filesystem::path trash_dir;      // the folder holding files/ and info/
    std::string name;                     // the entry's name in files/
    std::filesystem::path original_path;  // absolute, as the info file records it
    std::int64_t deleted_at = 0;          // the recorded deletion time, Unix seconds
    std::uint64_t device = 0;             // identity of the trashed item itself
    std::uint64_t inode = 0;
};

// Asked with the item's canonical path (its parent folder resolved, its own name kept), its
// identity, and whether it is the top of a mounted file system (a folder on another device
// than its parent), right before anything is written; an error refuses the move.
using TrashItemCheck = std::function<std::optional<Error>(const std::filesystem::path& canonical,
                                                          const FileIdentity& identity, bool mount_top)>;

// Moves the item at `path` itself (a link moves, not its target) into the Trash of its
// file system: the home Trash when it is on the same one, else `$topdir/.Trash/$uid`
// (only below a real sticky `.Trash` folder), else `$topdir/.Trash-$uid`. The info file is
// written first and the rename never replaces anything; any failure leaves the item where
// it was and no entry behind.
Result<TrashEntry> trash_move(const std::filesystem::path& path, const TrashSetup& setup,
                              const TrashItemCheck& check = {});

// The same for an item already reached: `name` inside the folder open as `parent_fd`, whose
// path is `parent` (as the kernel names it). Only this descriptor is used to examine and
// rename the item, so a link placed on the way after it was reached changes nothing.
Result<TrashEntry> trash_move_at(int parent_fd, const std::filesystem::path& parent, const std::string& name,
                                 const TrashSetup& setup, const TrashItemCheck& check = {});

// Why no Trash can take an item, when none can.
enum class TrashUnavailable : std::uint8_t {
    Network,  // on a network file system that has no Trash of ours
    NoTrash,  // read-only, not permitted, or the Trash folder there is unsafe
};

// What decides which Trash takes an item: its device, the top folder of its file system,
// and whether that file system is read-only or on the network.
struct TrashPlace {
    std::uint64_t device = 0;
    std::filesystem::path topdir;
    bool read_only = false;
    bool network = false;
    // The item's mount: a rename never leaves it, even to a folder of the same file system
    // that is reached through another mount (a bind mount). None: the kernel did not say.
    std::optional<std::uint64_t> mount_id = std::nullopt;
};

// The one decision of which Trash takes an item of `place`, made without creating anything:
// the home Trash when it is (or can be made) on the item's device and is safe and writable;
// else `$topdir/.Trash/$uid` below a real sticky `.Trash`; else `$topdir/.Trash-$uid`. An
// existing Trash folder must be a real folder owned by the user; one that is missing must be
// creatable. Both the move and the risk check ask this.
std::expected<std::filesystem::path, TrashUnavailable> plan_trash(const TrashPlace& place, const TrashSetup& setup);

// Whether a move of the item at `path` could find or make a Trash on its file system.
// Creates nothing. An item that cannot be examined gives nothing: the move reports it.
std::optional<TrashUnavailable> trash_unavailable(const std::filesystem::path& path, const TrashSetup& setup);

// The same for `name` inside the folder open as `parent_fd`, whose path is `parent`.
std::optional<TrashUnavailable> trash_unavailable_at(int parent_fd, const std::filesystem::path& parent,
                                                     const std::string& name, const TrashSetup& setup);

// Every entry of the home Trash and of the topdir Trashes of mounted local file systems.
// Info files whose item is missing are left out. Fails only when the home Trash exists
// but cannot be read.
Result<std::vector<TrashEntry>> trash_list(const TrashSetup& setup);

// What a put-back that succeeded may still have to say.
struct PutBackNote {
    std::optional<Error> info_left;  // the entry's info file could not be removed
};

// The errno_value of a put-back refused because the entry's info file no longer records the
// path the entry was moved from (someone edited it).
inline constexpr int TRASH_RECORD_CHANGED = EBADMSG;

// Moves exactly this entry back to its original path, making missing parent folders again.
// Fails, leaving the entry in the Trash, when the entry is gone or is no longer the item
// that was trashed, when its info file cannot be read whole, or when anything now occupies
// the original path.
Result<PutBackNote> trash_put_back(const TrashEntry& entry);

// The text of an info file, and the entry it names when read back (trash_dir, name and
// identity left empty). Exposed for tests of the format.
std::string trash_info_text(const std::filesystem::path& original_path, std::int64_t deleted_at);
std::optional<TrashEntry> parse_trash_info(std::string_view text, const std::filesystem::path& topdir);

}  // namespace qf
