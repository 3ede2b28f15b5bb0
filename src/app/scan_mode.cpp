#include "app/scan_mode.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/root_scan.h"
#include "core/scan_types.h"
#include "core/tree.h"
#include "settings/format.h"

namespace qf {
namespace {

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
    std::vector<ScanTarget> targets;
    for (auto it = args.begin() + (args.empty() ? 0 : 1); it != args.end(); ++it) {
        ScanTarget target;
        target.root = *it;
        targets.push_back(std::move(target));
    }
    ScanProgress progress;
    const ScanTree tree = scan_paths(targets, progress);
    const std::string line = scan_summary_line(tree);
    const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
    if (!written || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // The line is all this mode gives: not delivering it is a failure, as for du.
        const int error = errno;
        std::fprintf(stderr, "quenfarl: cannot write the summary line: %s\n",
                     error != 0 ? std::strerror(error) : "write error");
        std::_Exit(1);
    }
    // Freeing a tree of millions of nodes one by one would only delay the end of the process,
    // so it ends here and the system takes the memory back.
    std::_Exit(0);
}

}  // namespace qf
