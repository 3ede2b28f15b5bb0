// What every step of one root's walk shares, and the probes that tell a disk that went
// away or stopped answering from a folder that merely cannot be read.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

#include "core/scan_types.h"
#include "platform/channel.h"
#include "platform/clock.h"
#include "platform/dir_reader.h"
#include "platform/error.h"

namespace qf {

struct NameStore;    // core/name_store.h
struct RecordStore;  // core/walk_records.h

// Which folder, on which volume: (device, inode) on Linux.
struct FolderIdentity {
    std::uint64_t volume_serial = 0;
    std::uint64_t file_index = 0;
    friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

inline constexpr std::chrono::milliseconds PROBE_TIMEOUT{8000};
inline constexpr std::chrono::milliseconds NETWORK_READ_SLICE{20000};
inline constexpr std::chrono::milliseconds PROBE_MIN_GAP{50};
inline constexpr std::size_t HARDLINK_SHARDS = 64;

struct FileId {
    std::uint64_t volume_serial = 0;
    std::uint64_t file_id = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

struct FileIdHash {
    std::size_t operator()(const FileId& id) const noexcept {
        return std::hash<std::uint64_t>{}(id.file_id * 0x9E3779B97F4A7C15ull ^ id.volume_serial);
    }
};

struct HardlinkShard {
    std::mutex mutex;
    std::unordered_set<FileId, FileIdHash> seen;
};

// The probe used by the network-root check; replaceable so tests can make it hang.
using ProbeFunction = std::function<bool(const FolderIdentity&, const std::filesystem::path&)>;

// What a "scan-net" thread is asked to read: the folder's location and its path.
struct NetReadRequest {
    DirLocation where;
    bool is_root = false;
    std::string path;
};

// Body of a "scan-net" thread: lists the folder and sends the whole result once; replaceable
// so tests can make a reader slow, silent or vanish.
using NetReaderBody = std::function<void(NetReadRequest, Sender<Result<StdListing>>)>;

struct ScanContext {
    std::filesystem::path root;
    std::optional<FolderIdentity> root_identity;
    MonoTime started = mono_now();
    std::optional<std::chrono::milliseconds> network_slice;  // set: every folder read on "scan-net"
    std::chrono::milliseconds probe_timeout = PROBE_TIMEOUT;
    ScanProgress* progress = nullptr;  // not owned; outlives the context
    std::unordered_set<std::string> excluded;  // folders never entered, as path_key spells them
    std::uint64_t excluded_max_depth = 0;
    std::vector<std::string> skipped_mounts;  // the excluded mount points, relative to the root
    std::uint64_t base_depth = 0;
    std::array<HardlinkShard, HARDLINK_SHARDS> hardlink_shards;
    std::uint64_t volume_serial = 0;
    bool dedup_hardlinks = false;
    std::atomic<std::uint64_t> last_probe_ms{0};  // ms since `started` plus one; 0 = none yet
    ProbeFunction probe;  // empty: probe_folder
    NetReaderBody net_reader;  // empty: scan_net_reader_body
    // Where the walk keeps the names it lists; the tree built from its entries takes it over.
    std::shared_ptr<NameStore> names;
    // Where the walk keeps its records until the tree is built from them. A walk given neither
    // store makes its own.
    std::shared_ptr<RecordStore> records;
};

// The identity of the folder at `path` (links followed). A path that is not a folder gives
// the error of kind NotAFolder with the text "not a folder".
Result<FolderIdentity> dir_identity(const std::filesystem::path& path);

// True when the folder at `path` still has `identity` and can be listed (a listing refused
// for lack of permission, or one this process has no descriptor left for, counts as listed).
bool probe_folder(const FolderIdentity& identity, const std::filesystem::path& path);

// True when the root's disk is to be treated as gone (and `disk_gone` is then set).
// A network root is probed on a "scan-io" thread and waited for at most `probe_timeout`.
bool probe_folder_with_timeout(ScanContext& context);

// Body of a "scan-io" thread: probes and sends the answer; a send nobody waits for is dropped.
void scan_io_probe_body(FolderIdentity identity, std::filesystem::path path, Sender<bool> answer,
                        ProbeFunction probe);

// Number of components of a path: "/" is one, "/home/ann" three; "." and empty parts do not count.
std::uint64_t path_depth(const std::filesystem::path& path);

}  // namespace qf
