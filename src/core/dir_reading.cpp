/*
 * Turns the listing of one folder into file records, pending sub-folders and a byte total. When
 * the context has a network slice, a separate thread lists the folder while read_network waits for
 * it slice by slice. Otherwise the folder is opened and read in batches, and the standard listing
 * takes over if opening fails for a reason other than permission, or if the batches fail. Both
 * ways apply the same size rules: a cloud placeholder counts 0, and so does a file with several
 * links unless first_sighting accepts it. Such files still get a record.
 */
#include "core/dir_reading.h"

#include "core/category.h"
#include "core/name_store.h"
#include "platform/thread.h"

namespace qf {
namespace {

enum class AfterEntryError { GoOn, Stop };

// One failed step of the standard listing: counted, and the disk probed when it may be gone.
AfterEntryError entry_error_steps(ScanContext& context, const Error& error) {
    ScanProgress& progress = *context.progress;
    // Relaxed is enough for a plain count: no other data is published through it.
    progress.unreadable.fetch_add(1, std::memory_order_relaxed);
    if (progress.disk_gone.load()) return AfterEntryError::Stop;
    // A refused permission is an answer from the disk, so it is no reason to probe it.
    if (error.kind == ErrorKind::PermissionDenied) return AfterEntryError::GoOn;
    // A cancelled scan does not spend time on a probe.
    if (progress.cancel.load()) return AfterEntryError::GoOn;
    return probe_after_error(context) ? AfterEntryError::Stop : AfterEntryError::GoOn;
}

void add_pending(ScanContext& context, const std::string& path, std::string_view name, std::uint64_t child_depth,
                 std::vector<PendingFolder>& pending) {
    // Only folders the skip rule can still match need their path: below the deepest excluded
    // folder no path is built, so a deep tree costs memory in its depth, not its square.
    std::string child_path;
    // With excluded_max_depth 3, a folder at depth 3 gets its path built and checked, while one at
    // depth 4 is queued with an empty path. With nothing excluded, every path stays empty.
    if (!context.excluded.empty() && child_depth <= context.excluded_max_depth) {
        child_path = join_path(path, name);
        if (should_skip_dir(context, child_path, name, child_depth)) return;
    }
    pending.push_back(PendingFolder{std::move(child_path), std::string(name)});
}

// A listed file's record, its name kept in the scan's store.
WalkRecord listed_file(NameStore& names, NameCursor& cursor, std::string_view name, std::uint64_t size,
                       std::uint32_t mtime) {
    WalkRecord record;
    record.name = pack_name(names, cursor, name);
    record.size = size;
    record.mtime = mtime;
    record.kind = NodeKind::File;
    record.category = static_cast<std::uint8_t>(category_of_name(name));
    return record;
}

// The listing of the standard iterator, item by item: sizes on disk and the hard-link rule, as
// for the batch reader.
Result<void> process_listing(StdListing listing, const std::string& path, std::uint64_t child_depth,
                             ScanContext& context, std::vector<WalkRecord>& files,
                             std::vector<PendingFolder>& pending, std::uint64_t& bytes, SharedDir* opened) {
    // Set before the entries are gone through, so the caller has the folder even when an entry
    // error ends the loop early.
    if (opened) *opened = listing.dir;
    NameStore& names = *context.names;
    NameCursor& cursor = name_cursor(names);
    for (ListedEntry& entry : listing.entries) {
        if (entry.is_error) {
            // Files and folders added before this entry stay in the outputs.
            if (entry_error_steps(context, entry.error) == AfterEntryError::Stop) return std::unexpected(entry.error);
            continue;
        }
        if (entry.is_folder) {
            add_pending(context, path, entry.name, child_depth, pending);
            continue;
        }
        // Without a block count the plain length stands in for the size on disk.
        std::uint64_t size = entry.has_blocks ? entry.size_on_disk : entry.length;
        // Tested first, so a placeholder never reaches first_sighting. For a 4096-byte file with
        // two links in the scan, the first one met adds 4096 and the second 0.
        if ((entry.attributes & CLOUD_PLACEHOLDER_MASK) != 0) {
            size = 0;
        } else if (entry.has_blocks && entry.links > 1 && !first_sighting(context, FileId{entry.device, entry.inode})) {
            size = 0;
        }
        bytes += size;
        files.push_back(listed_file(names, cursor, entry.name, size, entry.mtime));
    }
    return {};
}

Result<void> read_network(DirLocation where, const std::string& path, std::uint64_t child_depth, bool is_root,
                          ScanContext& context, std::vector<WalkRecord>& files, std::vector<PendingFolder>& pending,
                          std::uint64_t& bytes, SharedDir* opened) {
    ScanProgress& progress = *context.progress;
    auto [tx, rx] = make_channel<Result<StdListing>>();
    NetReaderBody body = context.net_reader ? context.net_reader : NetReaderBody(scan_net_reader_body);
    // Holds its own copy of `where`, so the reset below gives up only this function's hold on the
    // parent.
    NetReadRequest request{where, is_root, path};
    // A listing stuck on a dead disk could block a join forever, so the thread is detached. It may
    // outlive this call and the scan, so it owns its body, request and sender and must not refer
    // to `context`.
    spawn_detached("scan-net", [body, request = std::move(request), tx = std::move(tx)]() mutable {
        body(std::move(request), std::move(tx));
    });
    Result<StdListing> listing;
    where.parent.reset();
    for (;;) {
        auto message = rx.recv_for(*context.network_slice);
        if (message) {
            listing = std::move(*message);
            break;
        }
        // The sender was destroyed without an answer, so waiting longer would be pointless.
        if (message.error() == RecvError::Disconnected)
            return std::unexpected(make_error(ErrorKind::Other, "folder reader stopped unexpectedly"));
        const Error silent = make_error(ErrorKind::TimedOut, "the disk stopped responding");
        // The flags are looked at once per slice, so a cancel is noticed after about one slice
        // even while the disk is silent.
        if (progress.cancel.load() || progress.disk_gone.load()) return std::unexpected(silent);
        // If the probe does not end the wait, another slice begins; a slow disk that still answers
        // probes has no overall time limit.
        if (probe_folder_with_timeout(context)) return std::unexpected(silent);
    }
    if (!listing) return std::unexpected(std::move(listing.error()));
    return process_listing(std::move(*listing), path, child_depth, context, files, pending, bytes, opened);
}

}  // namespace

void scan_net_reader_body(NetReadRequest request, Sender<Result<StdListing>> answer) {
    (void)answer.send(read_dir_std(request.where, request.is_root));
}

Result<void> read_dir_entries(DirLocation where, const std::string& path, std::uint64_t child_depth,
                              ScanContext& context, std::vector<WalkRecord>& files,
                              std::vector<PendingFolder>& pending, std::uint64_t& bytes, SharedDir* opened) {
    // True for the folder the scan starts from: with base_depth 0 its children are at depth 1.
    const bool is_root = child_depth == context.base_depth + 1;
    if (context.network_slice)
        return read_network(std::move(where), path, child_depth, is_root, context, files, pending, bytes, opened);

    auto handle = open_handle(where, is_root);
    // A refusal is final; any other failure to open goes on to the standard listing below.
    if (!handle && handle.error().kind == ErrorKind::PermissionDenied) return std::unexpected(handle.error());
    if (handle) {
        const SharedDir dir = std::move(*handle);
        where.parent.reset();  // the folder is open; its parent need not stay open for it
        NameStore& names = *context.names;
        NameCursor& cursor = name_cursor(names);
        const auto batches = read_dir_batches(*dir, [&](const BatchEntry& entry) {
            if (entry.type == EntryType::Folder) {
                add_pending(context, path, entry.name, child_depth, pending);
                return;
            }
            std::uint64_t size = entry.size_on_disk;
            if ((entry.attributes & CLOUD_PLACEHOLDER_MASK) != 0) {
                size = 0;
            } else if (entry.links > 1 && !first_sighting(context, FileId{entry.device, entry.inode})) {
                // A file with one link cannot be met twice; only the others go to the sets.
                size = 0;
            }
            bytes += size;
            files.push_back(listed_file(names, cursor, entry.name, size, entry.mtime));
        });
        if (batches) {
            if (opened) *opened = dir;
            return {};
        }
        // The batches failed part-way: forget them and list the folder again the standard way.
        files.clear();
        // The lists and the total are wiped, not cut back to an earlier state, so the caller must
        // pass them in empty.
        pending.clear();
        bytes = 0;
        where = DirLocation{dir, "."};
    }
    // After failed batches `where` is "." in the folder already open; if the open failed it is
    // still the location passed in.
    auto listing = read_dir_std(where, is_root);
    if (!listing) return std::unexpected(std::move(listing.error()));
    return process_listing(std::move(*listing), path, child_depth, context, files, pending, bytes, opened);
}

}  // namespace qf
