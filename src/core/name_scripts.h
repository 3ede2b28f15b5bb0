// What a scanned tree's names need of the font atlas: the scripts with a fallback face and
// the non-ASCII characters that must be baked.
#pragma once

#include <cstdint>
#include <set>
#include <string_view>
#include <vector>


namespace qf {

struct TreeNode;

// The script bits (1 Hangul, 2 Arabic, 4 Hebrew, 8 Thai, 16 Devanagari) of one name; an
// all-ASCII name gives 0 without being decoded.
std::uint8_t script_bits_of_name(std::string_view name);

struct NameScripts {
    std::uint8_t bits = 0;                // script bits of every name together
    std::vector<char32_t> code_points;    // non-ASCII characters of the Basic Multilingual Plane and emoji
};

// One pass over the names of `nodes`; all-ASCII names cost one byte test each.
NameScripts name_scripts_of_tree(const std::vector<TreeNode>& nodes);

// Adds what `scripts` found to the seen script bits and the set of characters to bake.
void note_name_scripts(const NameScripts& scripts, std::uint8_t& seen_bits, std::set<char32_t>& glyphs);

}  // namespace qf
