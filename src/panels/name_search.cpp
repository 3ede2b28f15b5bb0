#include "panels/name_search.h"

#include <algorithm>

#include "core/unicode_text.h"

namespace qf {
namespace {

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ascii_contains(std::string_view name, std::string_view q) {
    if (q.size() > name.size()) return false;
    const std::size_t last = name.size() - q.size();
    for (std::size_t at = 0; at <= last; ++at) {
        std::size_t i = 0;
        while (i < q.size() && ascii_lower(name[at + i]) == q[i]) ++i;
        if (i == q.size()) return true;
    }
    return false;
}

// True when match `a` is listed before match `b`: larger first, then lower index.
struct RanksBefore {
    SizeView sizes;
    bool operator()(std::uint32_t a, std::uint32_t b) const {
        return sizes[a] != sizes[b] ? sizes[a] > sizes[b] : a < b;
    }
};

}  // namespace

std::string prepare_query(std::string_view query) { return lower_full(trim_white_space(query)); }

bool name_matches(std::string_view name, std::string_view q) {
    const bool name_ascii = is_ascii(name);
    if (name_ascii) return is_ascii(q) && ascii_contains(name, q);
    // A name's bytes that are not UTF-8 are no character at all: they split the name into runs
    // of text, each lower-cased and searched on its own, so no query (not even U+FFFD, which
    // is what text made of such bytes shows) matches them.
    std::size_t run = 0;
    for (std::size_t pos = 0; pos < name.size();) {
        const std::size_t at = pos;
        if (next_code_point(name, pos) != INVALID_CODE_POINT) continue;
        if (at > run && lower_full(name.substr(run, at - run)).find(q) != std::string::npos) return true;
        run = pos;
    }
    if (run == 0) return lower_full(name).find(q) != std::string::npos;
    return run < name.size() && lower_full(name.substr(run)).find(q) != std::string::npos;
}

SearchMatches search_largest(const std::vector<TreeNode>& nodes, SizeView sizes,
                             std::string_view q, const std::atomic<bool>* cancel) {
    SearchMatches out;
    const RanksBefore before{sizes};
    // A heap whose top is the match that ranks last among those kept.
    std::vector<std::uint32_t>& heap = out.largest;
    heap.reserve(SEARCH_RESULT_CAP + 1);
    const std::size_t end = std::min(nodes.size(), sizes.size());
    for (std::size_t i = 1; i < end; ++i) {
        if ((i & 0xFFF) == 0 && cancel && cancel->load(std::memory_order_relaxed)) {
            out.cancelled = true;
            return out;
        }
        const TreeNode& node = nodes[i];
        if (sizes[i] == 0 || (node.kind != NodeKind::Folder && node.kind != NodeKind::File)) continue;
        if (!name_matches(node.name.view(), q)) continue;
        ++out.count;
        const auto id = static_cast<std::uint32_t>(i);
        if (heap.size() == SEARCH_RESULT_CAP) {
            if (!before(id, heap.front())) continue;
            std::pop_heap(heap.begin(), heap.end(), before);
            heap.back() = id;
        } else {
            heap.push_back(id);
        }
        std::push_heap(heap.begin(), heap.end(), before);
    }
    std::sort_heap(heap.begin(), heap.end(), before);
    return out;
}

}  // namespace qf
