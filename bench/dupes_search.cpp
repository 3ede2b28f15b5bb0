// Scans one folder and runs the duplicate search over the tree, as the finder does: prints the
// scan time, the time of a search with an empty hash cache, the time and bytes read of a
// second search with the cache it filled, and the extra peak memory of the search. With
// --groups FILE it writes each group as its sorted "device:inode" list, one group a line.
// Used by bench/dupes-compare; asserts nothing.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "core/root_scan.h"
#include "dupes/dupe_pool.h"
#include "dupes/find_duplicates.h"
#include "dupes/hash_cache.h"

namespace {

long status_kib(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::stol(line.substr(n + 1));
    return -1;
}

// Sets the peak resident size back to the current one, so the next peak is the search's.
void reset_peak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
}

double secs_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// One search with its own pool, as the "duplicates" thread runs it; the outcome and seconds.
std::pair<std::optional<qf::DupeOutcome>, double> timed_search(const qf::DupeSearchRequest& request,
                                                               qf::DupeHashCache& cache) {
    const auto t0 = std::chrono::steady_clock::now();
    qf::DupeProgress progress;
    qf::DupePool pool = qf::make_dupe_pool(qf::dupe_pool_size(std::thread::hardware_concurrency()));
    auto outcome = qf::find_duplicates(request, cache, progress, t0, pool);
    qf::shutdown_dupe_pool(pool);
    return {std::move(outcome), secs_since(t0)};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [--groups FILE]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::string groups_file;
    for (int i = 2; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--groups") groups_file = argv[i + 1];

    auto t0 = std::chrono::steady_clock::now();
    qf::ScanProgress scan_progress;
    const qf::ScanTree tree = qf::scan_target(qf::ScanTarget{folder, {}, {}, {}}, scan_progress);
    const double scan_secs = secs_since(t0);

    qf::DupeSearchRequest request;
    request.tree = &tree;
    request.root_node = 0;
    request.search_root = folder;
    request.min_size = 1;
    request.include_packages = true;  // the other tools look everywhere too

    qf::DupeHashCache cache;
    reset_peak();
    const long rss_before = status_kib("VmRSS:");
    const auto [outcome, search_secs] = timed_search(request, cache);
    const long peak = status_kib("VmHWM:");
    if (!outcome) return 1;
    const auto [again, again_secs] = timed_search(request, cache);

    std::printf("nodes %zu candidates %llu groups %zu\n", tree.nodes.size(),
                static_cast<unsigned long long>(outcome->compared), outcome->groups.size());
    std::printf("scan_secs %.3f\nsearch_secs %.3f\nsecond_search_secs %.3f\n", scan_secs, search_secs, again_secs);
    std::printf("bytes_read %llu\nsecond_bytes_read %llu\n", static_cast<unsigned long long>(outcome->bytes_read),
                static_cast<unsigned long long>(again ? again->bytes_read : 0));
    std::printf("search_extra_peak_kib %ld\n", peak - rss_before);
    std::printf("unreadable %llu changed %llu hard_links %llu\n", static_cast<unsigned long long>(outcome->unreadable),
                static_cast<unsigned long long>(outcome->changed),
                static_cast<unsigned long long>(outcome->hard_links));

    if (!groups_file.empty()) {
        std::ofstream out(groups_file);
        for (const qf::DuplicateGroup& g : outcome->groups) {
            std::vector<std::string> ids;
            for (const qf::DuplicateCopy& c : g.copies) {
                struct stat st {};
                if (::lstat(c.path.c_str(), &st) == 0)
                    ids.push_back(std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino));
            }
            std::sort(ids.begin(), ids.end());
            for (std::size_t i = 0; i < ids.size(); ++i) out << (i ? " " : "") << ids[i];
            out << '\n';
        }
    }
    return 0;
}
