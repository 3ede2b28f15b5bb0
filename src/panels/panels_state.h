// The side panel's and the filter toolbar's state in the application record: the name search,
// the cached details of the focus, the contents list of the focus, and the row under the
// pointer in the panel's lists. Plain data; the operations live beside it in this folder.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/channel.h"
#include "rings/ring_layout.h"
#include "ui/color32.h"

namespace qf {

struct ScanTree;

// What one search walk found: the 200 largest matches and how many matched in all.
struct SearchOutcome {
    std::string query;  // as typed, untrimmed
    std::uint64_t generation = 0;
    std::vector<std::uint32_t> results;
    std::uint64_t match_count = 0;
};

// A search walk running on a worker.
struct SearchJob {
    std::string query;
    std::uint64_t generation = 0;
    std::shared_ptr<std::atomic<bool>> cancel;
    Receiver<SearchOutcome> results;
};

struct SearchState {
    std::string query;           // the query, UTF-8 in full
    std::string box_text;        // the query as the box edits it (see ui/wide_text.h)
    std::string searched_query;  // the query `results` belong to, untrimmed
    std::vector<std::uint32_t> results;
    std::uint64_t match_count = 0;  // every match of the last walk, not only the kept ones
    std::uint64_t results_generation = 0;
    double last_edit = -1e9;  // GUI time of the last typed change
    bool run_now = false;     // Enter on leaving the box: search without the pause
    bool focus_request = false;  // Ctrl+F: the box takes the keyboard focus
    std::optional<SearchJob> job;
};

// The subtree walk of one node under one generation of the size tables.
struct DetailsCache {
    std::uint64_t generation = 0;
    std::uint32_t node = 0;
    std::vector<std::uint32_t> top_files;  // at most 10, largest first, ties lower index first
    std::uint64_t file_count = 0;
    std::uint32_t folder_count = 0;
};

struct DetailsJob {
    std::uint64_t generation = 0;
    std::uint32_t node = 0;
    std::shared_ptr<std::atomic<bool>> cancel;
    Receiver<DetailsCache> result;
};

// The focus's children as the chart groups them, with their colours; rebuilt only when one
// of its keys changes.
struct ContentsCache {
    bool valid = false;
    std::uint64_t scan_id = 0;
    std::uint64_t generation = 0;
    std::uint32_t focus = 0;
    std::uint32_t lump = 0;
    std::uint8_t palette = 0;
    float color_position = 0;
    std::uint32_t depth = 0;
    std::vector<RingEntry> entries;
    std::vector<Color32> colors;
    std::optional<Color32> files_color;
};

struct PanelsState {
    SearchState search;
    std::optional<DetailsCache> details_cache;
    std::optional<DetailsJob> details_job;
    ContentsCache contents;
    std::optional<std::uint32_t> list_hover;  // the node whose row is under the pointer
    // The tree the panel last drew: another scan or a replaced tree empties hover and search.
    std::uint64_t seen_scan_id = 0;
    const ScanTree* seen_tree = nullptr;
};

}  // namespace qf
