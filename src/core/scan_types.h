// What a scan job is given and what it shares with the user interface while it runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qf {

// What to scan: a folder, or a whole disk when `expected_bytes` is present.
struct ScanTarget {
    std::filesystem::path root;                  // mount point or folder, exact bytes
    std::optional<std::uint64_t> expected_bytes;  // whole disk: used bytes as listed
    std::optional<std::string> volume_id;
    std::optional<std::string> display_name;
};

// One row of the live list of the root's direct sub-folders.
struct LiveFolder {
    std::string name;
    std::shared_ptr<std::atomic<std::uint64_t>> bytes = std::make_shared<std::atomic<std::uint64_t>>(0);
};

// Shared by one job's scanner thread and the user interface. Counters only grow; each
// mutex is held for a single copy or replacement and never together with another.
struct ScanProgress {
    std::atomic<std::uint64_t> files{0};
    std::atomic<std::uint64_t> folders{0};
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<std::uint64_t> unreadable{0};
    std::atomic<std::uint64_t> roots_done{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> disk_gone{false};

    std::mutex root_totals_mutex;
    std::vector<std::pair<std::uint64_t, double>> root_totals;  // (bytes, seconds) per finished root

    std::mutex current_folder_mutex;
    std::string current_folder;

    std::mutex live_folders_mutex;
    std::vector<LiveFolder> live_folders;
};

}  // namespace qf
