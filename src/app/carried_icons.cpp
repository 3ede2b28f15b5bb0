/*
 * Packs PNG files into one block of bytes and finds one again by its size. The reader walks the
 * same 12-byte records that the writer lays down, so the two must change together. A lookup
 * returns a view into the caller's bytes, not a copy, and is good only as long as they are.
 */
#include "app/carried_icons.h"

namespace qf {
namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::optional<std::uint32_t> get_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
    // The subtraction comes after the range test, so the unsigned difference cannot wrap.
    if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

}  // namespace

std::vector<std::uint8_t> pack_carried_icons(const std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>& pngs) {
    std::vector<std::uint8_t> out;
    put_u32(out, static_cast<std::uint32_t>(pngs.size()));
    // Offsets count from the start of the block: with two files the first begins at 4 + 2 * 12 =
    // 28, and if it is 100 bytes long the second begins at 128.
    std::size_t offset = 4 + pngs.size() * 12;
    for (const auto& [size, png] : pngs) {
        put_u32(out, size);
        put_u32(out, static_cast<std::uint32_t>(offset));
        put_u32(out, static_cast<std::uint32_t>(png.size()));
        offset += png.size();
    }
    for (const auto& entry : pngs) out.insert(out.end(), entry.second.begin(), entry.second.end());
    return out;
}

std::optional<std::span<const std::uint8_t>> find_carried_icon(std::span<const std::uint8_t> carried, std::uint32_t size) {
    const auto count = get_u32(carried, 0);
    if (!count) return std::nullopt;
    for (std::size_t i = 0; i < *count; ++i) {
        const std::size_t record = 4 + i * 12;
        const auto at_size = get_u32(carried, record), offset = get_u32(carried, record + 4),
                   length = get_u32(carried, record + 8);
        if (!at_size || !offset || !length) return std::nullopt;
        if (*at_size != size) continue;
        if (*offset > carried.size() || carried.size() - *offset < *length) return std::nullopt;
        return carried.subspan(*offset, *length);
    }
    return std::nullopt;
}

}  // namespace qf
