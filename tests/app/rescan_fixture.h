// An application with open scans of real temporary folders, a private home and Trash, and
// helpers that run the folder rescans and the cleanup workers to their end.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/app.h"
#include "app/cleanup_actions.h"
#include "core/name_scripts.h"
#include "core/path_compare.h"
#include "core/root_scan.h"
#include "core/tree_query.h"
#include "app/scan_requests.h"
#include "home/scan_records.h"
#include "platform/trash.h"
#include "settings/current_language_guard.h"
#include "support/private_trash_home.h"
#include "support/temp_dir.h"

namespace qf::test {

// A scan of `root` as the scanning thread hands it over, its names' characters collected.
inline ScanTree fresh_scan(const std::filesystem::path& root) {
    ScanTarget target;
    target.root = root;
    ScanProgress progress;
    ScanTree tree = scan_target(target, progress);
    tree.names = name_scripts_of_tree(tree.nodes);
    return tree;
}

// Waits for work that a worker thread answers; the cap only keeps a broken worker from
// hanging the run.
template <class Done, class Step>
void run_until(Done done, Step step) {
    for (int i = 0; i < 60000 && !done(); ++i) {
        step();
        if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done());
}

// Every queued and running folder rescan, to its end.
inline void finish_rescans(App& app) {
    run_until([&] { return !app.home.rescan_job && app.home.rescan_queue.empty(); },
              [&] { receive_rescan_result(app); });
}

// The running move to the Trash or put-back, to its end.
inline void finish_cleanup(App& app) {
    run_until([&] { return !app.cleanup.cleanup_job && !app.cleanup.put_back_job; },
              [&] { poll_cleanup_jobs(app); });
}

struct RescanFixture : PrivateTrashHome {
    CurrentLanguageGuard language{Language::En};
    App app;

    void write(const std::string& relative, std::size_t bytes) const {
        dir.write_file(std::filesystem::path("root") / relative, std::string(bytes, 'q'));
    }

    // Opens the scan of `root` and shows it.
    void open_scan() {
        ScanTarget target;
        target.root = root;
        merge_scan_result(app, target, fresh_scan(root));
        app.view.current_scan = 0;
        app.view.showing_rings = true;
    }

    const ScanRecord& scan() const { return app.home.scans.at(0); }
    const std::vector<TreeNode>& nodes() const { return scan().tree->nodes; }

    std::uint32_t node(const std::string& relative) const {
        const auto found = find_node_by_path(nodes(), relative);
        EXPECT_TRUE(found) << relative;
        return found.value_or(0);
    }

    std::string path_of(std::uint32_t index) const {
        const auto path = node_path(nodes(), index);
        if (!path) return "-";
        const auto below = path_below(*path, root);
        return below ? below->string() : "-";
    }

    std::string toast() const { return app.toast ? app.toast->message : std::string(); }
};

}  // namespace qf::test
