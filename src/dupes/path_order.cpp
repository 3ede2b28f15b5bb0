#include "dupes/path_order.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qf {

static_assert(std::endian::native == std::endian::little, "the word-wise scan reads the lowest byte first");

namespace {

// The component starting at or after `pos`; moves `pos` past it. The root separator of an
// absolute path is a component of its own.
std::string_view next_component(std::string_view path, std::size_t& pos) {
    if (pos == 0 && !path.empty() && path[0] == '/') {
        while (pos < path.size() && path[pos] == '/') ++pos;
        return path.substr(0, 1);
    }
    while (pos < path.size() && path[pos] == '/') ++pos;
    const std::size_t start = pos;
    while (pos < path.size() && path[pos] != '/') ++pos;
    return path.substr(start, pos - start);
}

int compare_by_components(std::string_view a, std::string_view b) {
    std::size_t pa = 0;
    std::size_t pb = 0;
    for (;;) {
        const std::string_view ca = next_component(a, pa);
        const std::string_view cb = next_component(b, pb);
        if (ca.empty() || cb.empty()) return ca.empty() ? (cb.empty() ? 0 : -1) : 1;
        // char_traits<char>::compare orders by unsigned bytes.
        if (const int c = ca.compare(cb); c != 0) return c;
    }
}

}  // namespace

int path_order_compare(std::string_view a, std::string_view b) {
    // Sorting calls this for every pair it looks at, so the common case goes first: a shared
    // lead splits into the same components on both sides, and when the first differing bytes
    // are both inside a name, they decide. A separator or an end there needs the full rule.
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    std::size_t i = 0;
    // Paths of one search share long leads: find the first difference eight bytes at a time.
    while (i + 8 <= n) {
        std::uint64_t wa = 0;
        std::uint64_t wb = 0;
        std::memcpy(&wa, a.data() + i, 8);
        std::memcpy(&wb, b.data() + i, 8);
        if (const std::uint64_t diff = wa ^ wb; diff != 0) {
            i += static_cast<std::size_t>(__builtin_ctzll(diff)) / 8;  // little-endian: the lowest byte first
            break;
        }
        i += 8;
    }
    while (i < n && a[i] == b[i]) ++i;
    if (i < n && a[i] != '/' && b[i] != '/')
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    return compare_by_components(a, b);
}

}  // namespace qf
