#include "app/scan_mode.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/folder_walker.h"
#include "core/root_scan.h"
#include "core/scan_context.h"
#include "core/scan_types.h"
#include "core/tree.h"
#include "platform/clock.h"
#include "settings/format.h"

namespace qf {
namespace {

// Several paths (or none): each walked with its own context under one "<n> locations" root.
ScanTree scan_locations(const std::vector<std::string>& paths, ScanProgress& progress) {
    const MonoTime start = mono_now();
    std::vector<ScanEntry> locations;
    locations.reserve(paths.size());
    bool disconnected = false;
    for (const std::string& path : paths) {
        const std::uint64_t unreadable_before = progress.unreadable.load();
        reset_progress(progress);
        auto context = root_exclusions(path, progress);
        ScanEntry entry = scan_dir_recursive(path, root_entry_name(path), context->base_depth, *context, nullptr);
        if (!progress.disk_gone.load() && !progress.cancel.load() && progress.unreadable.load() > unreadable_before)
            probe_folder_with_timeout(*context);
        disconnected = disconnected || progress.disk_gone.load();
        locations.push_back(std::move(entry));
    }
    ScanEntry root = make_folder_entry(std::to_string(paths.size()) + " locations", std::move(locations));
    root.kind = NodeKind::Locations;
    const std::uint64_t hint = std::min(progress.files.load() + progress.folders.load(), TREE_CAPACITY_LIMIT);
    ScanTree tree = build_tree(std::move(root), hint);
    tree.unreadable = progress.unreadable.load();
    tree.secs = seconds_since(start);
    tree.disconnected = disconnected;
    return tree;
}

std::string two_decimals(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string scan_summary_line(const ScanTree& tree) {
    const TreeNode& root = tree.nodes.front();
    std::string line = format_size(root.size);
    line += " in ";
    line += format_count(root.files);
    line += " files, ";
    line += format_count(tree.nodes.size());
    line += " nodes kept, ";
    line += format_count(tree.unreadable);
    line += " unreadable, ";
    line += two_decimals(tree.secs);
    line += "s\n";
    return line;
}

int run_scan_mode(const std::vector<std::string>& args) {
    const std::vector<std::string> paths(args.begin() + (args.empty() ? 0 : 1), args.end());
    ScanProgress progress;
    ScanTree tree;
    if (paths.size() == 1) {
        ScanTarget target;
        target.root = paths.front();
        tree = scan_target(target, progress);
    } else {
        tree = scan_locations(paths, progress);
    }
    const std::string line = scan_summary_line(tree);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    // The line is all this mode gives; freeing a tree of millions of nodes one by one would
    // only delay the end of the process, so it ends here and the system takes the memory back.
    std::_Exit(0);
}

}  // namespace qf
