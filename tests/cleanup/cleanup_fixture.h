// A real scanned folder in a private home with its own Trash, as one open scan.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cleanup/cleanup_state.h"
#include "core/root_scan.h"
#include "core/scan_record.h"
#include "core/tree_query.h"
#include "platform/trash.h"
#include "platform/trash_step.h"
#include "settings/current_language_guard.h"
#include "support/private_trash_home.h"
#include "support/temp_dir.h"

namespace qf::test {

// What the test executable's replacement of the Trash step hook runs; empty: nothing.
extern std::function<void(TrashStep)> on_trash_step;

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool exists_no_follow(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

// How long tests let the Trash risk check take: long enough that a busy machine never makes a
// file system look silent; the check's own limit is tested with a file system that hangs.
inline constexpr std::chrono::milliseconds PATIENT_RISK_CHECK = std::chrono::minutes(5);

struct CleanupFixture : PrivateTrashHome {
    CurrentLanguageGuard language{Language::En};
    std::vector<ScanRecord> scans;
    CleanupState state;

    CleanupFixture() {
        for (const char* name : {"a.txt", "b.txt", "c.txt", "docs/x.txt", "docs/y.txt", "sub/deep/z.txt"})
            dir.write_file(std::filesystem::path("root") / name, std::string("content of ") + name);
        scans.push_back(scan(7));
    }

    ScanRecord scan(std::uint64_t id) const {
        ScanProgress progress;
        ScanRecord record;
        record.target.root = root;
        record.tree = std::make_shared<const ScanTree>(scan_target(record.target, progress));
        record.removed.assign(record.tree->nodes.size(), 0);
        record.scan_id = id;
        return record;
    }

    std::uint32_t node(const std::string& relative, std::size_t scan_index = 0) const {
        const auto found = find_node_by_path(scans[scan_index].tree->nodes, relative);
        EXPECT_TRUE(found) << relative;
        return found.value_or(0);
    }

    std::vector<std::uint64_t> sizes(std::size_t scan_index = 0) const {
        std::vector<std::uint64_t> out;
        for (const auto& n : scans[scan_index].tree->nodes) out.push_back(n.size);
        return out;
    }
};

}  // namespace qf::test
