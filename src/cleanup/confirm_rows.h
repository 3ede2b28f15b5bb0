// What the confirmation dialog lists, computed once per queue snapshot (and again only when
// the tree's state or the size table changes), so a frame draws rows without touching paths,
// flags or texts: names, paths, sizes, file counts and the caution and cloud marks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "cleanup/cleanup_state.h"
#include "core/scan_record.h"
#include "core/size_view.h"

namespace qf {

// A folder at least this large deserves a second look before it goes.
inline constexpr std::uint64_t LARGE_FOLDER_BYTES = 10'000'000'000;

// The rows of the scan's queue in queue order; `home` is the user's home folder when there is one.
ConfirmRows build_confirm_rows(const ScanRecord& scan, SizeView total_sizes,
                               const std::optional<std::filesystem::path>& home);

// True when `path` lies inside a cloud storage folder directly in the home folder (at least
// one level inside it: the folder itself is protected and never queued).
bool in_cloud_folder(const std::filesystem::path& path, const std::optional<std::filesystem::path>& home);

// Brings `rows` up to date with the scan's queue (by its revision), the tree's generation and
// the size table: rebuilt only when one of them changed.
void refresh_confirm_rows(ConfirmRows& rows, const ScanRecord& scan, SizeView total_sizes);

// The rows of the nodes `gone` (sorted) leave, with their share of the totals; the rest stay
// as they are, now standing for the queue of revision `queue_revision`.
void drop_confirm_rows(ConfirmRows& rows, std::span<const std::uint32_t> gone, std::uint64_t queue_revision);

}  // namespace qf
