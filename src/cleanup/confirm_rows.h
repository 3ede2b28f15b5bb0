// What the confirmation dialog lists, made once per queue (a removal only drops rows), so a
// frame draws rows without touching paths, flags or texts: names, paths, sizes, file counts
// and the caution and cloud marks. A long queue's rows are made on a worker, so the frame that
// opens the dialog does not grow with the queue.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "cleanup/cleanup_state.h"
#include "core/scan_record.h"
#include "platform/channel.h"

namespace qf {

// A folder at least this large deserves a second look before it goes.
inline constexpr std::uint64_t LARGE_FOLDER_BYTES = 10'000'000'000;

// Queues up to this long have their rows made in the frame; longer ones on a worker.
inline constexpr std::size_t ROWS_IN_FRAME = 1000;

// The rows of the queue `ids` of revision `revision` of `tree`, in queue order, each entry
// sized by `bytes` (the queue's entry bytes); `home` is the user's home folder when there is
// one.
ConfirmListing list_confirm_rows(const ScanTree& tree, std::span<const std::uint32_t> ids,
                                 std::span<const std::uint64_t> bytes, std::uint64_t revision,
                                 const std::optional<std::filesystem::path>& home);

// The same for the scan's queue.
ConfirmListing list_confirm_rows(const ScanRecord& scan, const std::optional<std::filesystem::path>& home);

// Starts making the scan's rows on a worker named "confirm-rows" and returns at once; the
// channel brings them.
Receiver<ConfirmListing> start_confirm_listing(const ScanRecord& scan, std::optional<std::filesystem::path> home);

// True when `path` lies inside a cloud storage folder directly in the home folder (at least
// one level inside it: the folder itself is protected and never queued).
bool in_cloud_folder(const std::filesystem::path& path, const std::optional<std::filesystem::path>& home);

// The rows of the nodes `gone` (sorted) leave, with their share of the totals; the rest stay
// as they are, now standing for the queue of revision `queue_revision`.
void drop_confirm_rows(ConfirmRows& rows, std::span<const std::uint32_t> gone, std::uint64_t queue_revision);

}  // namespace qf
