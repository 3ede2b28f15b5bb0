// Lists the direct entries of one folder for the walker: files become finished entries with
// their size on disk, sub-folders to enter become pending folders, the file bytes are totalled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/folder_walker.h"
#include "core/scan_context.h"
#include "core/tree.h"
#include "platform/channel.h"
#include "platform/dir_reader.h"
#include "platform/error.h"

namespace qf {

// Reads the folder at `where` (whose path is `path`, which may be empty below the deepest
// excluded folder) with its children at `child_depth`. On an error the outputs may hold what
// was listed before it. `opened`, when given, receives the open folder so that its
// sub-folders can be opened from it.
Result<void> read_dir_entries(DirLocation where, const std::string& path, std::uint64_t child_depth,
                              ScanContext& context, std::vector<WalkRecord>& files,
                              std::vector<PendingFolder>& pending, std::uint64_t& bytes,
                              SharedDir* opened = nullptr);

// Body of a "scan-net" thread: lists the folder with the standard iterator and sends the
// whole result; a send nobody waits for any more is dropped.
void scan_net_reader_body(NetReadRequest request, Sender<Result<StdListing>> answer);

}  // namespace qf
