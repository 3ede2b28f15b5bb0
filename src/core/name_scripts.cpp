/*
 * Boils the names of a tree down to a byte of script bits and a sorted list of distinct characters
 * to bake. A name is first tested for bytes of 0x80 and above, and only one that has such a byte
 * is decoded, once for its bits and once for its characters. The result owns its data and can be
 * merged into running totals after the tree is gone.
 */
#include "core/name_scripts.h"

#include <algorithm>

#include "core/glyph_slot.h"
#include "core/tree.h"
#include "core/unicode_text.h"

namespace qf {
namespace {

struct ScriptRange {
    char32_t first, last;
    std::uint8_t bit;
};

// Both ends of a range are included, and one bit may have several rows: U+05D0 lies in
// 0x0590..0x05FF and sets 4.
constexpr ScriptRange SCRIPT_RANGES[] = {
    {0x1100, 0x11FF, 1}, {0x3130, 0x318F, 1}, {0xA960, 0xA97F, 1}, {0xAC00, 0xD7FF, 1},
    {0x0600, 0x06FF, 2}, {0x0750, 0x077F, 2}, {0x08A0, 0x08FF, 2}, {0xFB50, 0xFDFF, 2}, {0xFE70, 0xFEFF, 2},
    {0x0590, 0x05FF, 4}, {0xFB1D, 0xFB4F, 4},
    {0x0E00, 0x0E7F, 8},
    {0x0900, 0x097F, 16}, {0xA8E0, 0xA8FF, 16},
};

bool all_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::uint8_t script_bits_of_name(std::string_view name) {
    if (all_ascii(name)) return 0;
    std::uint8_t bits = 0;
    std::size_t pos = 0;
    while (pos < name.size()) {
        const char32_t cp = next_code_point(name, pos);
        for (const ScriptRange& r : SCRIPT_RANGES) {
            if (cp >= r.first && cp <= r.last) bits |= r.bit;
        }
    }
    return bits;
}

NameScripts name_scripts_of_tree(const std::vector<TreeNode>& nodes) {
    NameScripts out;
    std::vector<char32_t> found;
    for (const TreeNode& node : nodes) {
        const std::string_view name = node.name.view();
        if (all_ascii(name)) continue;
        out.bits |= script_bits_of_name(name);
        add_code_points(name, found);
    }
    std::sort(found.begin(), found.end());
    // std::unique drops only equal neighbours, so the sort has to come first.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (const char32_t cp : found) {
        // U+1F600 passes as a pictograph; U+20000 is dropped, since glyph_slot draws it as U+FFFD.
        if (cp <= 0xFFFF || is_pictograph(cp)) out.code_points.push_back(cp);
    }
    return out;
}

void note_name_scripts(const NameScripts& scripts, std::uint8_t& seen_bits, std::set<char32_t>& glyphs) {
    seen_bits |= scripts.bits;
    glyphs.insert(scripts.code_points.begin(), scripts.code_points.end());
}

}  // namespace qf
