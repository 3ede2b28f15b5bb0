#include "ui/draw_damage.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string_view>

namespace qf {
namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

std::uint64_t bits_of(float a, float b) {
    std::uint32_t x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return (std::uint64_t{x} << 32) | y;
}

std::uint64_t name_digest(const char* name) {
    std::uint64_t h = 1;
    if (name)
        for (const char c : std::string_view(name)) h = mix(h, static_cast<unsigned char>(c));
    return h;
}

// Maps draw-data coordinates to framebuffer pixels.
struct Mapping {
    ImVec2 origin, scale;
    PixelRect screen;
    // The pixels a renderer may touch for the span [lo, hi]: outward to whole pixels.
    PixelRect pixels(ImVec2 lo, ImVec2 hi) const {
        const PixelRect r{static_cast<int>(std::floor((lo.x - origin.x) * scale.x)),
                          static_cast<int>(std::floor((lo.y - origin.y) * scale.y)),
                          static_cast<int>(std::ceil((hi.x - origin.x) * scale.x)),
                          static_cast<int>(std::ceil((hi.y - origin.y) * scale.y))};
        return {std::max(r.x0, screen.x0), std::max(r.y0, screen.y0), std::min(r.x1, screen.x1),
                std::min(r.y1, screen.y1)};
    }
};

PixelRect clip_pixels(const Mapping& m, const ImVec4& clip) {
    return m.pixels(ImVec2(clip.x, clip.y), ImVec2(clip.z, clip.w));
}

PixelRect intersect(PixelRect a, PixelRect b) {
    const PixelRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    return r.empty() ? PixelRect{} : r;
}

DrawnCommand record_command(const ImDrawList& list, const ImDrawCmd& cmd, const Mapping& m) {
    if (cmd.UserCallback) {
        // What a callback draws cannot be seen from here: it is new in every frame.
        static std::uint64_t calls = 0;
        return {mix(0xC0FFEEull, ++calls), clip_pixels(m, cmd.ClipRect)};
    }
    std::uint64_t h = mix(bits_of(cmd.ClipRect.x, cmd.ClipRect.y), bits_of(cmd.ClipRect.z, cmd.ClipRect.w));
    h = mix(h, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(cmd.TextureId)));
    h = mix(h, cmd.ElemCount);
    if (cmd.ElemCount == 0) return {h, {}};
    const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
    const auto [lo_it, hi_it] = std::minmax_element(idx, idx + cmd.ElemCount);
    const unsigned lo = *lo_it, hi = *hi_it;
    // Indices relative to the first vertex, so the same drawing at another place in the
    // buffer has the same digest.
    for (unsigned e = 0; e < cmd.ElemCount; ++e) h = mix(h, idx[e] - lo);
    ImVec2 min(FLT_MAX, FLT_MAX), max(-FLT_MAX, -FLT_MAX);
    const ImDrawVert* v = list.VtxBuffer.Data + cmd.VtxOffset;
    for (unsigned i = lo; i <= hi; ++i) {
        const ImDrawVert& p = v[i];
        h = mix(mix(mix(h, bits_of(p.pos.x, p.pos.y)), bits_of(p.uv.x, p.uv.y)), p.col);
        min = ImVec2(std::min(min.x, p.pos.x), std::min(min.y, p.pos.y));
        max = ImVec2(std::max(max.x, p.pos.x), std::max(max.y, p.pos.y));
    }
    return {h, intersect(m.pixels(min, max), clip_pixels(m, cmd.ClipRect))};
}

PixelRect all_of(const DrawRecord& r, const DrawnList& list) {
    PixelRect d{};
    for (std::uint32_t i = 0; i < list.count; ++i) d = unite(d, r.commands[list.first + i].area);
    return d;
}

// Where two frames of one list differ: pairwise when both have as many commands, else all
// but the common first and last commands.
PixelRect list_damage(const DrawRecord& before, const DrawnList& a, const DrawRecord& now, const DrawnList& b) {
    const DrawnCommand* x = before.commands.data() + a.first;
    const DrawnCommand* y = now.commands.data() + b.first;
    const auto same = [](const DrawnCommand& p, const DrawnCommand& q) {
        return p.digest == q.digest && p.area == q.area;
    };
    PixelRect d{};
    if (a.count == b.count) {
        for (std::uint32_t i = 0; i < a.count; ++i)
            if (!same(x[i], y[i])) d = unite(d, unite(x[i].area, y[i].area));
        return d;
    }
    std::uint32_t head = 0;
    while (head < a.count && head < b.count && same(x[head], y[head])) ++head;
    std::uint32_t tail = 0;
    while (tail < a.count - head && tail < b.count - head && same(x[a.count - 1 - tail], y[b.count - 1 - tail])) ++tail;
    for (std::uint32_t i = head; i < a.count - tail; ++i) d = unite(d, x[i].area);
    for (std::uint32_t i = head; i < b.count - tail; ++i) d = unite(d, y[i].area);
    return d;
}

}  // namespace

PixelRect unite(PixelRect a, PixelRect b) {
    if (a.empty()) return b.empty() ? PixelRect{} : b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

PixelRect frame_damage(const ImDrawData& data, const DrawRecord& before, DrawRecord& now) {
    const int width = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
    const int height = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
    const Mapping m{data.DisplayPos, data.FramebufferScale, {0, 0, width, height}};
    now.lists.clear();
    now.commands.clear();
    now.screen = m.screen;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        DrawnList drawn{name_digest(list._OwnerName), static_cast<std::uint32_t>(now.commands.size()), 0};
        for (const ImDrawCmd& cmd : list.CmdBuffer) now.commands.push_back(record_command(list, cmd, m));
        drawn.count = static_cast<std::uint32_t>(now.commands.size()) - drawn.first;
        now.lists.push_back(drawn);
    }
    if (before.screen.empty() || before.screen != now.screen) return now.screen;

    // Lists are matched by owner in order; a list that came or went damages its own area, and
    // lists that changed their order damage everything.
    PixelRect damage{};
    std::size_t next = 0;
    for (const DrawnList& list : now.lists) {
        std::size_t j = next;
        while (j < before.lists.size() && before.lists[j].owner != list.owner) ++j;
        if (j == before.lists.size()) {
            for (std::size_t k = 0; k < next; ++k)
                if (before.lists[k].owner == list.owner) return now.screen;
            damage = unite(damage, all_of(now, list));
            continue;
        }
        for (std::size_t k = next; k < j; ++k) damage = unite(damage, all_of(before, before.lists[k]));
        damage = unite(damage, list_damage(before, before.lists[j], now, list));
        next = j + 1;
    }
    for (std::size_t k = next; k < before.lists.size(); ++k) damage = unite(damage, all_of(before, before.lists[k]));
    return damage;
}

void clip_draw_data(ImDrawData& data, const DrawRecord& drawn, PixelRect area) {
    const ImVec2 o = data.DisplayPos, s = data.FramebufferScale;
    const ImVec4 keep(area.x0 / s.x + o.x, area.y0 / s.y + o.y, area.x1 / s.x + o.x, area.y1 / s.y + o.y);
    std::size_t i = 0;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        for (ImDrawCmd& cmd : data.CmdLists[n]->CmdBuffer) {
            const bool misses = i < drawn.commands.size() && !cmd.UserCallback &&
                                intersect(drawn.commands[i].area, area).empty();
            ++i;
            if (misses) {
                cmd.ClipRect = ImVec4(0, 0, 0, 0);
                continue;
            }
            cmd.ClipRect.x = std::max(cmd.ClipRect.x, keep.x);
            cmd.ClipRect.y = std::max(cmd.ClipRect.y, keep.y);
            cmd.ClipRect.z = std::min(cmd.ClipRect.z, keep.z);
            cmd.ClipRect.w = std::min(cmd.ClipRect.w, keep.w);
        }
    }
}

}  // namespace qf
