/*
 * Draws the foreground scan's progress anew in each frame. scan_progress_screen takes one snapshot
 * of the running scan, updates the stall reference in HomeState and hands the snapshot to the
 * helpers, which draw the size figure, the counts and target rows, and the folders card, side by
 * side on a wide screen and stacked on a narrow one. The helpers start at the ImGui cursor, so
 * their order is the layout. Lengths written as a number times ppp are points scaled to pixels.
 * The one action that goes back to the scan is the cancel button in title_row.
 */
#include "home/progress_screen.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "cleanup/cleanup_state.h"
#include "home/home_context.h"
#include "home/home_state.h"
#include "platform/repaint.h"
#include "settings/settings.h"
#include "ui/ui_state.h"
#include "home/framed_area.h"
#include "ui/button.h"
#include "home/scan_jobs.h"
#include "rings/palette.h"
#include "rings/sunburst_painter.h"
#include "settings/format.h"
#include "settings/text_lookup.h"
#include "ui/screen_text.h"

namespace qf {
namespace {

constexpr double STALL_NOTICE_AFTER_SECS = 10.0;
constexpr Color32 NOTICE_ORANGE = rgb(220, 140, 40);
constexpr float PI_F = 3.14159265358979f;

// Keeps the part after the decimal point, so a growing value runs through 0 to 1 again and again:
// 1.25 gives 0.25.
float fract(float x) { return x - std::floor(x); }

void weak_text(const ThemeColors& theme, std::string_view text) {
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(theme.text_weak));
    draw_plain_text(text);
    ImGui::PopStyleColor();
}

// A label cut to `max_width` pixels with "…", the whole text as hover text when cut.
void fitted_text(std::string_view text, float max_width, Color32 color) {
    const std::string shown = fit_screen_text(*ImGui::GetFont(), ImGui::GetFontSize(), text, max_width);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(color));
    ImGui::TextUnformatted(shown.c_str());
    ImGui::PopStyleColor();
    // IsItemHovered asks about the text drawn just above, so no other item may come between the
    // two.
    if (shown.size() != text.size() && ImGui::IsItemHovered()) {
        const std::string full = screen_text(text);
        ImGui::BeginTooltip();
        ImGui::TextUnformatted(full.c_str());
        ImGui::EndTooltip();
    }
}

// Draws the bytes found so far in the middle of four arcs that turn with the GUI time; the arcs
// show activity, not a fraction.
void size_figure(const HomeContext& ctx, const ProgressSnapshot& snap, float width, float height) {
    const float ppp = ctx.ui.pixels_per_point;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // Reserves the area and moves the cursor below it; what follows goes through the draw list,
    // which leaves the cursor alone.
    ImGui::Dummy(ImVec2(width, height));
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // Needed because the rings have a minimum width: with a long size text or a small area their
    // outer radius can pass the edge.
    draw->PushClipRect(origin, ImVec2(origin.x + width, origin.y + height), true);
    const ImVec2 m(origin.x + width / 2, origin.y + height / 2);
    const std::string size = format_size(snap.bytes);
    ImFont* font = ImGui::GetFont();
    ImFont* figure = figure_font(ctx.ui.fonts, LARGE_FIGURE_TEXT_POINTS, font);
    const float size_px = LARGE_FIGURE_TEXT_POINTS * ppp;
    const ImVec2 text = figure->CalcTextSizeA(size_px, 1e9f, 0, size.c_str());
    // t is the radius kept free for the text and band the distance from one ring to the next. At
    // scale 1 in a 400 by 400 area with a text 100 wide, t is 88, m_r is 194 and band is (194 - 88
    // - 14) / 4 = 23, so the rings begin at 102, 125, 148 and 171. The floor of t + 40 keeps band
    // at 6.5 points or more, so no ring turns inside out.
    const float t = std::max(0.22f * height, text.x / 2 + 26 * ppp);
    const float m_r = std::min(width, height) / 2 - 6 * ppp;
    const float band = (std::max(m_r, t + 40 * ppp) - t - 14 * ppp) / 4;
    const auto time = static_cast<float>(snap.now);
    for (int k = 0; k < 4; ++k) {
        const float inner = t + 14 * ppp + static_cast<float>(k) * band;
        const float outer = inner + 0.72f * band;
        // Neighbouring rings lie 0.23 apart in the palette and drift by 0.03 a second, one full
        // round in about 33 seconds.
        const Color32 color =
            palette_color(ctx.settings.palette, fract(0.58f + 0.23f * static_cast<float>(k) + 0.03f * time));
        // The sign makes neighbouring rings turn in opposite directions, and the factor below
        // gives them different speeds: 1.4, -1.25, 2.1 and -1.75 radians a second.
        const float s = (k % 2 == 0) ? 1.4f : -1.0f;
        const float a0 = std::fmod((1.0f + 0.25f * static_cast<float>(k)) * s * time, 2 * PI_F);
        // The arc's length swings between 1.2 and 2.1 radians, with a phase shifted from ring to
        // ring so that they do not swell together.
        const float a1 = a0 + 1.2f + 0.9f * (0.5f + 0.5f * std::sin(1.7f * time + static_cast<float>(k)));
        sector_mesh(draw, m.x, m.y, inner, outer, a0, a1, color);
    }
    draw->AddText(figure, size_px, ImVec2(m.x - text.x / 2, m.y - text.y / 2), to_imgui(ctx.ui.theme.text_strong),
                  size.c_str());
    if (snap.all_expected) {
        const std::string about = tr_args_current("scan.of_about", {"size", format_size(snap.expected_sum)});
        const float px = 13.0f * ppp;
        const ImVec2 sz = font->CalcTextSizeA(px, 1e9f, 0, about.c_str());
        draw->AddText(font, px, ImVec2(m.x - sz.x / 2, m.y + 30 * ppp - sz.y / 2), to_imgui(ctx.ui.theme.text_weak),
                      about.c_str());
    }
    draw->PopClipRect();
}

void counts_line(const HomeContext& ctx, const ProgressSnapshot& snap, float width) {
    const float ppp = ctx.ui.pixels_per_point;
    const ThemeColors& theme = ctx.ui.theme;
    // The empty text stops ImGui from writing its own percentage on the bar.
    ImGui::ProgressBar(std::min(overall_fraction(snap), 1.0f), ImVec2(width, 12 * ppp), "");
    // Capped so that the line cannot report more finished targets than there are rows.
    const std::uint64_t done = std::min(snap.roots_done, snap.row_count);
    const std::string line = tr_plural("scan.files", snap.files) + " \u00B7 " +
                             tr_plural("scan.folders_count", snap.folders) + " \u00B7 " +
                             tr_args(current_language(), "scan.targets_done",
                                     {{"done", std::to_string(done)}, {"total", std::to_string(snap.row_count)}});
    weak_text(theme, line);
    ImGui::Dummy(ImVec2(0, 8 * ppp));
    std::uint64_t finished_bytes = 0;
    const std::vector<TargetRow>& rows = ctx.home.target_rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TargetRow& row = rows[i];
        const TargetRowState state = target_row_state(snap, i, row, finished_bytes);
        ImGui::PushID(static_cast<int>(i));
        const float row_top = ImGui::GetCursorPosY();
        // The group makes the name the last item, whose left edge places the bar below: it starts
        // 178 points to the right of that edge, however short the name is.
        ImGui::BeginGroup();
        fitted_text(row.name, 170 * ppp, theme.text_strong);
        ImGui::EndGroup();
        ImGui::SameLine(ImGui::GetCursorPosX() + 0, 0);
        ImGui::SetCursorPosX(ImGui::GetItemRectMin().x - ImGui::GetWindowPos().x + 170 * ppp + 8 * ppp);
        // Takes off 170 points for the name, 230 for the size and status text and 16 for gaps: a
        // width of 800 at scale 1 leaves 384 for the bar.
        const float bar_w = std::max(width - 170 * ppp - 230 * ppp - 16 * ppp, 60 * ppp);
        // Without an expected size there is no fraction to show while the target is being scanned.
        const bool busy = state.scanning && !row.expected_bytes;
        if (busy) {
            // The toolkit's bar has no running animation: a short block sweeps across instead.
            const ImVec2 p = ImGui::GetCursorScreenPos();
            ImGui::Dummy(ImVec2(bar_w, 8 * ppp));
            ImDrawList* draw = ImGui::GetWindowDrawList();
            const ImVec2 y_mid(p.x, p.y + (ImGui::GetItemRectSize().y - 8 * ppp) / 2);
            draw->AddRectFilled(y_mid, ImVec2(p.x + bar_w, y_mid.y + 8 * ppp), ImGui::GetColorU32(ImGuiCol_FrameBg),
                                4 * ppp);
            // One sweep takes 1 / 0.6, about 1.7 seconds. The block is 30% of the bar and starts
            // and ends fully outside it, cut off at both edges: on a bar 100 wide it is empty at f
            // = 0 and covers 35 to 65 at f = 0.5.
            const float f = fract(static_cast<float>(snap.now) * 0.6f);
            const float x0 = p.x + (bar_w * 1.3f) * f - bar_w * 0.3f;
            draw->AddRectFilled(ImVec2(std::max(x0, p.x), y_mid.y),
                                ImVec2(std::min(x0 + bar_w * 0.3f, p.x + bar_w), y_mid.y + 8 * ppp),
                                ImGui::GetColorU32(ImGuiCol_PlotHistogram), 4 * ppp);
        } else {
            ImGui::ProgressBar(state.fill, ImVec2(bar_w, 8 * ppp), "");
        }
        std::string size_text = format_size(state.bytes);
        if (!state.finished && row.expected_bytes)
            size_text += " " + tr_args_current("scan.of_about", {"size", format_size(*row.expected_bytes)});
        const std::string status =
            state.finished ? tr_args_current("scan.done_in", {"secs", format_one_decimal(state.seconds)})
                           : tr_current(state.scanning ? "scan.scanning_ellipsis" : "scan.waiting");
        const std::string tail = size_text + "  \u00B7  " + status;
        const float tail_w = ImGui::CalcTextSize(tail.c_str()).x;
        ImGui::SameLine();
        // The cursor terms cancel out, which leaves start + width - tail_w - spacing: with start
        // 0, width 800, a text 200 wide and spacing 8 the text begins at 592. The outer max keeps
        // a long text from running back over the bar.
        ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetCursorPosX() + (width - (ImGui::GetCursorPosX() - (ImGui::GetCursorStartPos().x))) - tail_w - ImGui::GetStyle().ItemSpacing.x));
        weak_text(theme, tail);
        // Gives the row a height of at least 22 points, also when the font is small.
        ImGui::SetCursorPosY(std::max(ImGui::GetCursorPosY(), row_top + 22 * ppp));
        ImGui::PopID();
    }
}

// Draws one line of the folders card: colour mark, name, percentage, size. The two figures are
// aligned by their right edges, so they form columns across rows. At width 400 and scale 1 the
// name may reach from 14 to 282, the percentage ends at 326 and the size at 400.
void folder_row(const HomeContext& ctx, const std::string& name, std::uint64_t bytes, Color32 color, std::uint64_t share_of,
                float width) {
    const float ppp = ctx.ui.pixels_per_point;
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float row_h = std::max(22 * ppp, ImGui::GetTextLineHeight());
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float mid = p.y + row_h / 2;
    draw->AddRectFilled(ImVec2(p.x, mid - 5 * ppp), ImVec2(p.x + 10 * ppp, mid + 5 * ppp), to_imgui(color), 3 * ppp);
    const float name_w = std::max(width - 132 * ppp, 60 * ppp);
    const float text_y = mid - ImGui::GetTextLineHeight() / 2;
    ImGui::SetCursorScreenPos(ImVec2(p.x + 14 * ppp, text_y));
    fitted_text(name, name_w, ctx.ui.theme.text);
    const std::string size = format_size(bytes);
    const std::string percent = format_percent(bytes, share_of);
    const float size_w = ImGui::CalcTextSize(size.c_str()).x;
    const float pct_w = ImGui::CalcTextSize(percent.c_str()).x;
    draw->AddText(ImVec2(p.x + width - size_w, text_y), to_imgui(ctx.ui.theme.text_strong), size.c_str());
    draw->AddText(ImVec2(p.x + width - 68 * ppp - 6 * ppp - pct_w, text_y), to_imgui(ctx.ui.theme.text_weak),
                  percent.c_str());
    // The name left the cursor at its own text line and the figures did not move it, so it is set
    // to the row's bottom; the empty item makes ImGui count that position in the content size.
    ImGui::SetCursorScreenPos(ImVec2(p.x, p.y + row_h));
    ImGui::Dummy(ImVec2(width, 0));
}

void folders_card(const HomeContext& ctx, const ProgressSnapshot& snap, float width) {
    const float ppp = ctx.ui.pixels_per_point;
    const ThemeColors& theme = ctx.ui.theme;
    FramedArea area;
    begin_framed(area, width, {theme.bg_extreme, at_factor(theme.border, 0.75f), 10 * ppp, 14 * ppp, 12 * ppp, 1});
    // 28 is twice the 14 given to begin_framed as padding; the two have to change together.
    const float inner = width - 28 * ppp;
    // The current font stands in for a missing small one, so something is pushed in either case
    // and PopFont stays balanced.
    ImGui::PushFont(ctx.ui.fonts.small ? ctx.ui.fonts.small : ImGui::GetFont());
    const ImVec2 head = ImGui::GetCursorScreenPos();
    weak_text(theme, tr_current("scan.folders"));
    const std::string total = format_size(snap.bytes);
    // Measured and drawn before PopFont, so that the width used for the right alignment belongs to
    // the font on screen.
    ImGui::GetWindowDrawList()->AddText(ImVec2(head.x + inner - ImGui::CalcTextSize(total.c_str()).x, head.y),
                                        to_imgui(theme.text_strong), total.c_str());
    ImGui::PopFont();
    const LiveRows& live = snap.live;
    if (!live.top.empty()) {
        // ImGui adds the item spacing after an item, so it is taken off here and the cursor moves
        // down by exactly 8 points. The other spacers on this screen that subtract it work the
        // same way.
        ImGui::Dummy(ImVec2(0, 8 * ppp - ImGui::GetStyle().ItemSpacing.y));
        struct Item {
            // Points into the snapshot, which outlives the list; null marks the entry for the
            // rest, whose text is in `other`.
            const std::string* name;
            std::string other;
            std::uint64_t bytes;
            Color32 color;
        };
        std::vector<Item> items;
        for (std::size_t j = 0; j < live.top.size(); ++j) {
            // The colours step through the palette by 0.13 and wrap round: 0.58, 0.71, 0.84, 0.97,
            // 0.10. The bar and the rows below read them from the same items, so they match.
            items.push_back({&live.top[j].first, {}, live.top[j].second,
                             palette_color(ctx.settings.palette, fract(0.58f + 0.13f * static_cast<float>(j)))});
        }
        if (live.rest_bytes > 0) items.push_back({nullptr, tr_current("scan.other"), live.rest_bytes,
                                                  at_factor(theme.text_weak, 0.65f)});
        const ImVec2 bar = ImGui::GetCursorScreenPos();
        const float bar_h = 10 * ppp;
        ImGui::Dummy(ImVec2(inner, bar_h));
        ImDrawList* draw = ImGui::GetWindowDrawList();
        draw->AddRectFilled(bar, ImVec2(bar.x + inner, bar.y + bar_h),
                            to_imgui(theme.dark ? Color32{18, 18, 18, 18} : Color32{0, 0, 0, 18}), 5 * ppp);
        // With expected sizes for all targets the bar stands for the whole job, and its empty end
        // for what is still to come. With 50 GB read of 200 GB, a 20 GB folder fills 10% of it;
        // without expected sizes it fills 40%. The 1 prevents a division by zero.
        const double denom = static_cast<double>(
            std::max<std::uint64_t>(snap.all_expected ? std::max(snap.expected_sum, snap.bytes) : snap.bytes, 1));
        float x = bar.x;
        const float right = bar.x + inner;
        for (std::size_t j = 0; j < items.size() && x < right; ++j) {
            const float w = std::max(static_cast<float>(static_cast<double>(items[j].bytes) / denom) * inner, 0.0f);
            // A sliver this narrow is left out without using up space; its row below the bar is
            // still drawn.
            if (w < 1.5f * ppp) continue;
            // The gaps between segments are not part of the fractions, so the last segments can
            // run past the end and are cut there.
            const float end = std::min(x + w, right);
            // The right end is rounded only where the last item really reaches the end of the
            // track; in a partly filled bar it keeps its small corners.
            const bool last = j + 1 == items.size() && end >= right - 2 * ppp;
            ImDrawFlags corners = 0;
            if (j == 0) corners |= ImDrawFlags_RoundCornersLeft;
            if (last) corners |= ImDrawFlags_RoundCornersRight;
            draw->AddRectFilled(ImVec2(x, bar.y), ImVec2(end, bar.y + bar_h), to_imgui(items[j].color),
                                corners != 0 ? 5 * ppp : 2 * ppp, corners != 0 ? corners : ImDrawFlags_RoundCornersAll);
            x = end + 1.5f * ppp;
        }
        ImGui::Dummy(ImVec2(0, 10 * ppp - ImGui::GetStyle().ItemSpacing.y));
        // The percentages refer to what was found so far, not to the expected size, so a row can
        // read 40% while its segment fills 10% of the bar.
        const std::uint64_t share_of = std::max<std::uint64_t>({snap.bytes, live.all_bytes, 1});
        for (const Item& item : items)
            folder_row(ctx, item.name ? *item.name : item.other, item.bytes, item.color, share_of, inner);
    }
    if (!snap.current_folder.empty()) {
        ImGui::Dummy(ImVec2(0, 6 * ppp - ImGui::GetStyle().ItemSpacing.y));
        ImGui::PushFont(ctx.ui.fonts.small ? ctx.ui.fonts.small : ImGui::GetFont());
        fitted_text(tr_args_current("scan.reading", {"dir", snap.current_folder}), inner, theme.text_weak);
        ImGui::PopFont();
    }
    end_framed(area);
}

void title_row(HomeContext& ctx, float width) {
    const float ppp = ctx.ui.pixels_per_point;
    ScanJob& job = *ctx.home.scan_job;
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const std::string title = tr_args_current("scan.scanning", {"label", ctx.home.scan_label});
    const std::string cancel = tr_current("scan.cancel");
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    const float button_w = ImGui::CalcTextSize(cancel.c_str()).x + 2 * pad.x;
    const float row_h = ImGui::GetFrameHeight();
    // The job's start is a MonoTime, so it is compared with mono_now and not with the GUI time the
    // animations use.
    const std::string secs = elapsed_text(job.started, mono_now());
    const float secs_w = ImGui::CalcTextSize(secs.c_str()).x;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float title_px = 17.0f * ppp;
    // The title gets what the button, the clock and three gaps leave: 800 - 80 - 40 - 3 * 8 = 656.
    const float title_room = width - button_w - secs_w - 3 * ImGui::GetStyle().ItemSpacing.x;
    const std::string shown = fit_screen_text(*ImGui::GetFont(), title_px, title, title_room);
    draw->AddText(ImGui::GetFont(), title_px, ImVec2(start.x, start.y + (row_h - title_px) / 2),
                  to_imgui(ctx.ui.theme.text_strong), shown.c_str());
    ImGui::SetCursorScreenPos(ImVec2(start.x + width - button_w - secs_w - ImGui::GetStyle().ItemSpacing.x,
                                     start.y + (row_h - ImGui::GetTextLineHeight()) / 2));
    weak_text(ctx.ui.theme, secs);
    ImGui::SetCursorScreenPos(ImVec2(start.x + width - button_w, start.y));
    if (button("scan_cancel", cancel, ImVec2(button_w, row_h))) {
        // The call receives the progress and the cancel time, not the job, so scan_job stays in
        // place and the rest of the frame can go on using it.
        cancel_scan_progress(*job.progress, job.cancelled_at, mono_now());
    }
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + row_h));
    ImGui::Dummy(ImVec2(width, 0));
}

}  // namespace

std::string elapsed_text(MonoTime started, MonoTime now) {
    const double secs = now < started ? 0.0 : std::chrono::duration<double>(now - started).count();
    return format_one_decimal(secs) + "s";
}

void scan_progress_screen(HomeContext& ctx, float width, double now) {
    HomeState& home = ctx.home;
    ScanProgress& progress = *home.scan_job->progress;
    // Taken once, so that the figure, the bars and the folders card show the same moment although
    // the scan goes on counting.
    const ProgressSnapshot snap = take_progress_snapshot(progress, home.target_rows, now);
    const std::uint64_t count = snap.files + snap.folders;
    // A difference in either direction counts, so a following scan that starts with a lower count
    // also restarts the stall time.
    if (count != home.stall_count) {
        home.stall_count = count;
        home.stall_since = now;
    }
    const float ppp = ctx.ui.pixels_per_point;
    const ThemeColors& theme = ctx.ui.theme;
    FramedArea frame;
    begin_framed(frame, width, {theme.bg_faint, theme.border, 10 * ppp, 16 * ppp, 16 * ppp, 1});
    // 32 is twice the 16 of padding given to begin_framed above.
    const float w = width - 32 * ppp;
    title_row(ctx, w);
    ImGui::Dummy(ImVec2(0, 6 * ppp - ImGui::GetStyle().ItemSpacing.y));
    if (w >= 820 * ppp) {
        const float gap = 24 * ppp;
        // With w = 1000 at scale 1 the figure gets min(488, 480) = 480 and the card the remaining
        // 496. The cap gives further width to the card, since the figure's height stops at 460
        // anyway.
        const float left = std::min((w - gap) / 2, 480 * ppp);
        const float right = w - left - gap;
        const ImVec2 top = ImGui::GetCursorScreenPos();
        size_figure(ctx, snap, left, std::clamp(left, 300 * ppp, 460 * ppp));
        const float below = ImGui::GetCursorScreenPos().y;
        // Starts at the top, so without a card the figure alone decides where the counts begin.
        float right_bottom = top.y;
        if (snap.show_folders_card) {
            ImGui::SetCursorScreenPos(ImVec2(top.x + left + gap, top.y + 8 * ppp));
            // The group turns the card into one item, whose rectangle then gives its bottom edge.
            ImGui::BeginGroup();
            folders_card(ctx, snap, right);
            ImGui::EndGroup();
            right_bottom = ImGui::GetItemRectMax().y;
        }
        // Continues under the taller column. `below` already includes the item spacing, the card's
        // rectangle does not, so it is added to that side.
        ImGui::SetCursorScreenPos(ImVec2(top.x, std::max(below, right_bottom + ImGui::GetStyle().ItemSpacing.y)));
        ImGui::Dummy(ImVec2(0, 8 * ppp - ImGui::GetStyle().ItemSpacing.y));
        counts_line(ctx, snap, w);
    } else {
        size_figure(ctx, snap, w, std::clamp(w * 0.62f, 300 * ppp, 460 * ppp));
        ImGui::Dummy(ImVec2(0, 8 * ppp - ImGui::GetStyle().ItemSpacing.y));
        counts_line(ctx, snap, w);
        if (snap.show_folders_card) {
            ImGui::Dummy(ImVec2(0, 8 * ppp - ImGui::GetStyle().ItemSpacing.y));
            folders_card(ctx, snap, w);
        }
    }
    // A vanished disk takes precedence over a silent one. If the count last changed at 100.0, the
    // stall notice appears after 110.0 and goes away in the frame that sees a new count.
    const char* notice = nullptr;
    if (snap.disk_gone) {
        notice = "scan.disk_gone_finishing";
    } else if (now - home.stall_since > STALL_NOTICE_AFTER_SECS) {
        notice = "scan.not_responding";
    }
    if (notice) {
        ImGui::Dummy(ImVec2(0, 6 * ppp - ImGui::GetStyle().ItemSpacing.y));
        const std::string text = tr_current(notice);
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(NOTICE_ORANGE));
        // The wrap position is measured from the window's left edge, so the cursor's own offset
        // has to be added to the width.
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + w);
        ImGui::TextUnformatted(text.c_str());
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
    }
    end_framed(frame);
    // Asks for the next frame at once; the arcs, the sweeping blocks and the clock advance only
    // when the screen is drawn again.
    request_repaint(ctx.ui, 0);
}

}  // namespace qf
