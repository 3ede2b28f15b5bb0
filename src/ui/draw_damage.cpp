#include "ui/draw_damage.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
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

std::uint64_t vertex_digest(const ImDrawVert& p) {
    return mix(mix(mix(0x5EED, bits_of(p.pos.x, p.pos.y)), bits_of(p.uv.x, p.uv.y)), p.col);
}

// One command's digest and area.
DrawnCommand record_command(const ImDrawList& list, const ImDrawCmd& cmd, const Mapping& m) {
    DrawnCommand c;
    if (cmd.UserCallback) {
        // What a callback draws cannot be seen from here: it is new in every frame.
        static std::uint64_t calls = 0;
        c.digest = mix(0xC0FFEEull, ++calls);
        c.area = clip_pixels(m, cmd.ClipRect);
        return c;
    }
    c.state = mix(mix(bits_of(cmd.ClipRect.x, cmd.ClipRect.y), bits_of(cmd.ClipRect.z, cmd.ClipRect.w)),
                  static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(cmd.TextureId)));
    std::uint64_t h = mix(c.state, cmd.ElemCount);
    if (cmd.ElemCount == 0) {
        c.digest = h;
        return c;
    }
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
        h = mix(h, vertex_digest(p));
        min = ImVec2(std::min(min.x, p.pos.x), std::min(min.y, p.pos.y));
        max = ImVec2(std::max(max.x, p.pos.x), std::max(max.y, p.pos.y));
    }
    c.digest = h;
    c.area = intersect(m.pixels(min, max), clip_pixels(m, cmd.ClipRect));
    return c;
}

// Keeps each triangle of a command of at most MAX_FINE_TRIANGLES triangles in `now`.
void record_triangles(const ImDrawList& list, const ImDrawCmd& cmd, const Mapping& m, DrawRecord& now,
                      DrawnCommand& c) {
    if (cmd.UserCallback || cmd.ElemCount == 0 || cmd.ElemCount % 3 != 0 || cmd.ElemCount / 3 > MAX_FINE_TRIANGLES)
        return;
    const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
    const ImDrawVert* v = list.VtxBuffer.Data + cmd.VtxOffset;
    const PixelRect clip = clip_pixels(m, cmd.ClipRect);
    c.fine = true;
    c.first_triangle = static_cast<std::uint32_t>(now.triangles.size());
    c.triangle_count = cmd.ElemCount / 3;
    for (unsigned e = 0; e < cmd.ElemCount; e += 3) {
        const ImDrawVert &a = v[idx[e]], &b = v[idx[e + 1]], &t = v[idx[e + 2]];
        const std::uint64_t d = mix(mix(mix(0x7121, vertex_digest(a)), vertex_digest(b)), vertex_digest(t));
        const ImVec2 tmin(std::min({a.pos.x, b.pos.x, t.pos.x}), std::min({a.pos.y, b.pos.y, t.pos.y}));
        const ImVec2 tmax(std::max({a.pos.x, b.pos.x, t.pos.x}), std::max({a.pos.y, b.pos.y, t.pos.y}));
        now.triangles.push_back({d, intersect(m.pixels(tmin, tmax), clip)});
    }
}

// An unchanged command's triangles, taken over from the frame before.
void carry_triangles(const DrawRecord& before, const DrawnCommand& x, DrawRecord& now, DrawnCommand& y) {
    y.fine = true;
    y.first_triangle = static_cast<std::uint32_t>(now.triangles.size());
    y.triangle_count = x.triangle_count;
    const DrawnTriangle* from = before.triangles.data() + x.first_triangle;
    now.triangles.insert(now.triangles.end(), from, from + x.triangle_count);
}

PixelRect all_of(const DrawRecord& r, const DrawnList& list) {
    PixelRect d{};
    for (std::uint32_t i = 0; i < list.count; ++i) d = unite(d, r.commands[list.first + i].area);
    return d;
}

std::int64_t area_of(PixelRect r) {
    return r.empty() ? 0 : std::int64_t{r.x1 - r.x0} * std::int64_t{r.y1 - r.y0};
}

// Joins rectangles until at most `most` are left and no two overlap or touch, each time the two
// whose union adds the least area that neither covered. Beyond 16, neighbours in drawing order
// (mostly neighbours on screen too) are joined first, so that the search stays small.
void merge_down(std::vector<PixelRect>& areas, std::size_t most) {
    std::erase_if(areas, [](const PixelRect& r) { return r.empty(); });
    while (areas.size() > 16) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < areas.size(); i += 2)
            areas[kept++] = i + 1 < areas.size() ? unite(areas[i], areas[i + 1]) : areas[i];
        areas.resize(kept);
    }
    while (areas.size() > 1) {
        std::size_t bi = 0, bj = 1;
        std::int64_t best = INT64_MAX;
        for (std::size_t i = 0; i < areas.size(); ++i)
            for (std::size_t j = i + 1; j < areas.size(); ++j) {
                const std::int64_t added = area_of(unite(areas[i], areas[j])) - area_of(areas[i]) - area_of(areas[j]);
                if (added < best) {
                    best = added;
                    bi = i;
                    bj = j;
                }
            }
        if (areas.size() <= most && best > 0) break;
        areas[bi] = unite(areas[bi], areas[bj]);
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bj));
    }
}

// The triangles of one command kept triangle by triangle in both frames (same clip rectangle
// and texture): those of the new frame matched, in drawing order, by equal ones of the old
// frame are drawn alike; the others (changed, come, gone, or drawn in another order, so
// painted over differently) damage where they lie, as runs of neighbours in drawing order.
// A pixel that no unmatched triangle touches is covered by the same triangles in the same
// order in both frames.
void triangle_damage(const DrawRecord& before, const DrawnCommand& x, DrawRecord& now, const DrawnCommand& y,
                     std::vector<PixelRect>& out) {
    const DrawnTriangle* old_t = before.triangles.data() + x.first_triangle;
    const DrawnTriangle* new_t = now.triangles.data() + y.first_triangle;
    // The first old triangle of each digest, in an open-addressed table.
    std::size_t slots = 16;
    while (slots < 2 * std::size_t{x.triangle_count}) slots *= 2;
    std::vector<std::uint64_t>& keys = now.scratch_keys;
    std::vector<std::uint32_t>& where = now.scratch_where;
    keys.assign(slots, 0);
    where.resize(slots);
    const auto key_of = [](std::uint64_t d) { return d == 0 ? 1 : d; };
    for (std::uint32_t i = 0; i < x.triangle_count; ++i) {
        const std::uint64_t k = key_of(old_t[i].digest);
        std::size_t s = k & (slots - 1);
        while (keys[s] != 0 && keys[s] != k) s = (s + 1) & (slots - 1);
        if (keys[s] == 0) {
            keys[s] = k;
            where[s] = i;
        }
    }
    std::vector<std::uint8_t>& kept = now.scratch_kept;
    kept.assign(x.triangle_count, 0);
    std::vector<PixelRect> runs;
    PixelRect run{};
    const auto end_run = [&] {
        if (!run.empty()) runs.push_back(run);
        run = {};
    };
    std::uint32_t next_old = 0;
    for (std::uint32_t i = 0; i < y.triangle_count; ++i) {
        const std::uint64_t k = key_of(new_t[i].digest);
        std::size_t s = k & (slots - 1);
        while (keys[s] != 0 && keys[s] != k) s = (s + 1) & (slots - 1);
        const bool matched = keys[s] == k && where[s] >= next_old && !kept[where[s]];
        if (matched) {
            kept[where[s]] = 1;
            next_old = where[s] + 1;
            end_run();
        } else {
            run = unite(run, new_t[i].area);
        }
    }
    end_run();
    for (std::uint32_t i = 0; i < x.triangle_count; ++i) {
        if (kept[i]) end_run();
        else run = unite(run, old_t[i].area);
    }
    end_run();
    // Many small runs (glyphs of changed figures) become a few areas per command.
    merge_down(runs, 2 * MAX_DAMAGE_AREAS);
    out.insert(out.end(), runs.begin(), runs.end());
}

// Where one command differs between two frames, added to `out`. A command that changed keeps
// its triangles (`fine`, through `keep_triangles`) for the next frame: where it changes again,
// as an animation's or a counter's command does, only its changed triangles are repainted.
template <class KeepTriangles>
void command_damage(const DrawRecord& before, const DrawnCommand& x, DrawRecord& now, std::uint32_t y_index,
                    const KeepTriangles& keep_triangles, std::vector<PixelRect>& out) {
    const DrawnCommand& y = now.commands[y_index];
    if (x.digest == y.digest && x.area == y.area) {
        // Still kept triangle by triangle: the chart under a moving pointer changes one frame
        // in several (another segment lit), and each change must find the triangles of the
        // frame before it.
        if (x.fine) carry_triangles(before, x, now, now.commands[y_index]);
        return;
    }
    keep_triangles(y_index);
    if (x.fine && y.fine && x.state == y.state) {
        triangle_damage(before, x, now, y, out);
        return;
    }
    out.push_back(x.area);
    out.push_back(y.area);
}

// Where two frames of one list differ: pairwise when both have as many commands, else all
// but the common first and last commands.
template <class KeepTriangles>
void list_damage(const DrawRecord& before, const DrawnList& a, DrawRecord& now, const DrawnList& b,
                 const KeepTriangles& keep_triangles, std::vector<PixelRect>& out) {
    const DrawnCommand* x = before.commands.data() + a.first;
    if (a.count == b.count) {
        for (std::uint32_t i = 0; i < a.count; ++i) command_damage(before, x[i], now, b.first + i, keep_triangles, out);
        return;
    }
    const DrawnCommand* y = now.commands.data() + b.first;
    const auto same = [](const DrawnCommand& p, const DrawnCommand& q) {
        return p.digest == q.digest && p.area == q.area;
    };
    std::uint32_t head = 0;
    while (head < a.count && head < b.count && same(x[head], y[head])) ++head;
    std::uint32_t tail = 0;
    while (tail < a.count - head && tail < b.count - head && same(x[a.count - 1 - tail], y[b.count - 1 - tail])) ++tail;
    for (std::uint32_t i = head; i < a.count - tail; ++i) out.push_back(x[i].area);
    for (std::uint32_t i = head; i < b.count - tail; ++i) out.push_back(y[i].area);
}

}  // namespace

PixelRect unite(PixelRect a, PixelRect b) {
    if (a.empty()) return b.empty() ? PixelRect{} : b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

PixelRect FrameDamage::bounds() const {
    PixelRect b{};
    for (const PixelRect& r : areas) b = unite(b, r);
    return b;
}

FrameDamage frame_damage(const ImDrawData& data, const DrawRecord& before, DrawRecord& now) {
    const int width = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
    const int height = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
    const Mapping m{data.DisplayPos, data.FramebufferScale, {0, 0, width, height}};
    now.lists.clear();
    now.commands.clear();
    now.triangles.clear();
    now.screen = m.screen;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        DrawnList drawn{name_digest(list._OwnerName), static_cast<std::uint32_t>(now.commands.size()), 0};
        for (const ImDrawCmd& cmd : list.CmdBuffer) now.commands.push_back(record_command(list, cmd, m));
        drawn.count = static_cast<std::uint32_t>(now.commands.size()) - drawn.first;
        now.lists.push_back(drawn);
    }
    FrameDamage whole{{now.screen}};
    if (now.screen.empty()) whole.areas.clear();
    if (before.screen.empty() || before.screen != now.screen) return whole;

    // Lists are matched by owner in order; a list that came or went damages its own area, and
    // lists that changed their order damage everything.
    const auto keep_triangles = [&](std::uint32_t k) {
        std::uint32_t list = 0;
        while (list + 1 < now.lists.size() && now.lists[list + 1].first <= k) ++list;
        const ImDrawList& drawn = *data.CmdLists[list];
        record_triangles(drawn, drawn.CmdBuffer[static_cast<int>(k - now.lists[list].first)], m, now, now.commands[k]);
    };
    std::vector<PixelRect> areas;
    std::size_t next = 0;
    for (const DrawnList& list : now.lists) {
        std::size_t j = next;
        while (j < before.lists.size() && before.lists[j].owner != list.owner) ++j;
        if (j == before.lists.size()) {
            for (std::size_t k = 0; k < next; ++k)
                if (before.lists[k].owner == list.owner) return whole;
            areas.push_back(all_of(now, list));
            continue;
        }
        for (std::size_t k = next; k < j; ++k) areas.push_back(all_of(before, before.lists[k]));
        list_damage(before, before.lists[j], now, list, keep_triangles, areas);
        next = j + 1;
    }
    for (std::size_t k = next; k < before.lists.size(); ++k) areas.push_back(all_of(before, before.lists[k]));
    merge_down(areas, MAX_DAMAGE_AREAS);
    // Areas that cover most of what holds them all are drawn as one: each area drawn on its own
    // costs the renderer a pass over the frame's vertices.
    FrameDamage damage{std::move(areas)};
    std::int64_t covered = 0;
    for (const PixelRect& r : damage.areas) covered += area_of(r);
    if (damage.areas.size() > 1 && covered * 4 >= area_of(damage.bounds()) * 3) damage.areas = {damage.bounds()};
    return damage;
}

namespace {

// A command kept triangle by triangle is handed to the renderer with only the triangles that
// touch `area`, in their order: the rest would be set up and binned only to be scissored away,
// and a still chart under a moving pointer is tens of thousands of them for a tooltip's few
// pixels.
void keep_touching_triangles(ImDrawList& list, ImDrawCmd& cmd, const DrawRecord& drawn, const DrawnCommand& c,
                             PixelRect area) {
    if (!c.fine || cmd.UserCallback || std::size_t{c.triangle_count} * 3 != cmd.ElemCount) return;
    ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
    const DrawnTriangle* triangles = drawn.triangles.data() + c.first_triangle;
    unsigned kept = 0;
    for (unsigned t = 0; t < c.triangle_count; ++t) {
        if (intersect(triangles[t].area, area).empty()) continue;
        if (kept != t) std::copy_n(idx + 3 * t, 3, idx + 3 * kept);
        ++kept;
    }
    cmd.ElemCount = 3 * kept;
}

}  // namespace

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
            if (i <= drawn.commands.size()) keep_touching_triangles(*data.CmdLists[n], cmd, drawn, drawn.commands[i - 1], area);
        }
    }
}

}  // namespace qf
