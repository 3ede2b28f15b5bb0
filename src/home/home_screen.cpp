/*
 * Lays out the home page anew each frame: disk cards, folder cards, the scan button and the
 * cleanup card. A card returns a `CardAction`, its section turns that into `HomeRequests`, and the
 * caller receives those, so no scan is opened, started or forgotten while the lists are being
 * drawn. Ticks, the time of the last disk listing and the caches are changed in place. Cards
 * position their parts absolutely, then submit one item of the card's size for the layout to
 * advance by. `home_panel` puts it all in a scroll area, or shows the progress screen while a scan
 * job exists.
 */
#include "home/home_screen.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "cleanup/cleanup_state.h"
#include "home/home_context.h"
#include "home/home_state.h"
#include "platform/repaint.h"
#include "settings/settings.h"
#include "ui/ui_state.h"
#include "cleanup/cleanup_look.h"
#include "cleanup/cleanup_panel.h"
#include "cleanup/protection.h"
#include "core/display_path.h"
#include "core/path_compare.h"
#include "core/unicode_text.h"
#include "home/disk_list.h"
#include "home/framed_area.h"
#include "home/home_scan_button.h"
#include "home/progress_screen.h"
#include "home/ring_widget.h"
#include "home/scan_jobs.h"
#include "home/scan_preview.h"
#include "home/scan_records.h"
#include "settings/format.h"
#include "settings/node_label.h"
#include "settings/text_lookup.h"
#include "ui/button.h"
#include "ui/points.h"
#include "ui/screen_text.h"
#include "ui/tick_box.h"

namespace qf {
namespace {

constexpr Color32 REMOVED_DRIVE_COLOUR = rgb(225, 145, 45);
const char* const DOT = " \u00B7 ";

// What one card asks for.
struct CardAction {
    enum Kind { None, View, ViewNode, Scan, Cancel, Remove, Forget } kind = None;
    // Read for ViewNode only; View opens node 0 for a drive and the matched node for a folder.
    std::uint32_t node = 0;
};

// Built once per frame in `home_screen` and passed to the drawing functions. It holds references,
// so it must not be kept beyond the frame's context.
struct Ctx {
    HomeContext& ctx;
    float ppp;
    const ThemeColors& theme;
    ImFont* small;
    float pt(float points) const { return points_to_pixels(points, ppp); }
};

float text_width(const std::string& text) { return ImGui::CalcTextSize(text.c_str()).x; }

// Refers to the last submitted item, so it has to follow its widget directly. Disabled widgets
// show their text too, which lets a dimmed button explain itself.
void hover_text(const std::string& text) {
    if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(text.c_str());
    ImGui::EndTooltip();
}

// Text at `pos`, cut to `max_width` with "…"; the hover text when given (or when cut).
void text_at(ImVec2 pos, const std::string& text, float max_width, Color32 color, const std::string& hover = {}) {
    // The clamp turns a negative width, left over when the parts before it used up the room, into
    // zero.
    const std::string shown = fit_screen_text(*ImGui::GetFont(), ImGui::GetFontSize(), text, std::max(max_width, 0.0f));
    ImGui::SetCursorScreenPos(pos);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(color));
    ImGui::TextUnformatted(shown.c_str());
    ImGui::PopStyleColor();
    if (!hover.empty()) {
        hover_text(hover);
    } else if (shown.size() != text.size()) {
        hover_text(screen_text(text));
    }
}

// A button with a translated label; `id` keeps its identity whatever the label reads.
bool labelled_button(const std::string& label, const char* id, ImVec2 size, bool strong, const Ctx& c) {
    ButtonLook look;
    if (strong) look.text = c.theme.text_strong;
    return button(id, label, size, look);
}

// A null `font` keeps the current one. The caller has to measure `size` in the same font, or the
// label will not fit.
bool frameless_button(const std::string& label, const char* id, ImVec2 size, ImFont* font) {
    if (font) ImGui::PushFont(font);
    ButtonLook look;
    look.framed = false;
    const bool clicked = button(id, label, size, look);
    if (font) ImGui::PopFont();
    return clicked;
}

// The refresh icon button that scans a covered card again; dimmed and explained when not.
bool scan_again_button(const Ctx& c, bool enabled, ImVec2 pos) {
    ImGui::SetCursorScreenPos(pos);
    ButtonLook look;
    look.enabled = enabled;
    look.icon_only = true;
    // The texture is requested in whole pixels: 16 points at scale 1.25 are 20.
    look.icon = icon_texture(c.ctx.ui.icons, ToolbarIcon::Refresh, static_cast<std::uint32_t>(std::lround(c.pt(16))));
    look.icon_px = c.pt(16);
    look.icon_tint = enabled ? c.theme.text : at_factor(c.theme.text_weak, 0.5f);
    const std::string name = tr_current(enabled ? "home.scan_again" : "home.not_scanned");
    // The ID is the same on every card; the PushID around each card keeps the buttons apart. The
    // name is not painted, so it serves as the hover text.
    const bool clicked = button("again", name, ImVec2(c.pt(30), c.pt(30)), look);
    hover_text(name);
    return clicked;
}

// The frameless "Forget" button ending at `right` (moved left past it), centred on the card.
bool forget_button(const Ctx& c, float& right, float card_y, float card_h) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // The small font must be current while the label is measured, because the button is drawn in
    // it below.
    ImGui::PushFont(c.small);
    const std::string forget = tr_current("home.forget");
    const float fw = text_width(forget) + 2 * style.FramePadding.x;
    ImGui::PopFont();
    // The gap is taken here together with the width: with `right` at 700, a gap of 8 and a width
    // of 60, the button starts at 632 and ends at 692.
    right -= style.ItemSpacing.x + fw;
    ImGui::SetCursorScreenPos(ImVec2(right, card_y + (card_h - c.pt(26)) / 2));
    const bool clicked = frameless_button(forget, "forget", ImVec2(fw, c.pt(26)), c.small);
    hover_text(tr_current("home.forget_hint"));
    return clicked;
}

// "View scan" ending at `right` (moved left past it), with the scan's size line on hover.
bool view_button(const Ctx& c, float& right, float y, const std::string& hover) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const std::string view = tr_current("home.view_scan");
    const float vw = std::max(c.pt(96), text_width(view) + 2 * style.FramePadding.x);
    // Takes no gap, unlike `forget_button`; the callers subtract the item spacing themselves.
    right -= vw;
    ImGui::SetCursorScreenPos(ImVec2(right, y));
    const bool clicked = labelled_button(view, "view", ImVec2(vw, c.pt(30)), true, c);
    hover_text(hover);
    return clicked;
}

// Writes the heading and then a colour square, a name and a size for each segment, moving `x`
// along by hand. It paints into the draw list only, so the line adds no item to the layout. An
// empty ring draws nothing, not even the heading.
void biggest_line(const Ctx& c, ImVec2 pos, const PreviewRing& ring, float max_width) {
    const std::vector<const PreviewSegment*> items = biggest_segments(ring);
    if (items.empty()) return;
    ImGui::PushFont(c.small);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float h = ImGui::GetTextLineHeight();
    float x = pos.x;
    const float right = pos.x + max_width;
    const auto put = [&](const std::string& text, Color32 color) {
        // Each piece is cut to the room left before `right`, and the loop below stops once `x` has
        // reached it.
        const std::string shown = fit_text(*ImGui::GetFont(), ImGui::GetFontSize(), text, right - x);
        draw->AddText(ImVec2(x, pos.y), to_imgui(color), shown.c_str());
        x += ImGui::CalcTextSize(shown.c_str()).x + c.pt(4);
    };
    put(tr_current("home.biggest"), c.theme.text_weak);
    for (std::size_t i = 0; i < items.size() && x < right; ++i) {
        if (i > 0) put("\u00B7", c.theme.text_weak);
        const float sw = c.pt(8);
        draw->AddRectFilled(ImVec2(x, pos.y + (h - sw) / 2), ImVec2(x + sw, pos.y + (h + sw) / 2), items[i]->color, c.pt(2));
        x += sw + c.pt(4);
        put(screen_text(items[i]->label) + " " + format_size(items[i]->size), c.theme.text);
    }
    ImGui::PopFont();
}

// The two counters are loaded separately while the scan may be running, so they need not describe
// the same instant.
std::string status_line(const BackgroundScan& job, std::optional<std::uint64_t> of_bytes) {
    const std::uint64_t bytes = job.progress->bytes.load();
    std::string line = tr_current("home.scanning") + " " + format_size(bytes);
    if (of_bytes) line += " " + tr_args_current("scan.of_about", {"size", format_size(*of_bytes)});
    line += DOT + tr_plural("scan.files", job.progress->files.load()) + DOT + elapsed_text(job.started, mono_now());
    return line;
}

// A bar that sweeps while the size to reach is unknown; else filled to `fraction`.
void progress_bar(const Ctx& c, ImVec2 pos, float width, std::optional<float> fraction, double now) {
    ImGui::SetCursorScreenPos(pos);
    if (fraction) {
        ImGui::ProgressBar(*fraction, ImVec2(width, c.pt(8)), "");
        return;
    }
    ImGui::Dummy(ImVec2(width, c.pt(8)));
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(pos, ImVec2(pos.x + width, pos.y + c.pt(8)), ImGui::GetColorU32(ImGuiCol_FrameBg), c.pt(4));
    // The fraction runs from 0 to 1 about every 1.67 seconds, which is 1 / 0.6.
    const float f = static_cast<float>(now * 0.6 - std::floor(now * 0.6));
    // The moving piece is 30 percent of the bar and starts just outside its left end. For a width
    // of 100, `x0` is -30 at phase 0, 35 at 0.5 and close to 100 at the end; the min and max below
    // cut off what lies outside the bar.
    const float x0 = pos.x + width * 1.3f * f - width * 0.3f;
    draw->AddRectFilled(ImVec2(std::max(x0, pos.x), pos.y), ImVec2(std::min(x0 + width * 0.3f, pos.x + width), pos.y + c.pt(8)),
                        ImGui::GetColorU32(ImGuiCol_PlotHistogram), c.pt(4));
    // The position depends on the time alone, so the sweep needs the next frame without delay. A
    // filled bar has returned before this.
    request_repaint(c.ctx.ui, 0);
}

// The result points into the list of background scans, so it is good only until that list changes.
const BackgroundScan* background_job(const HomeState& home, const std::filesystem::path& root) {
    for (const BackgroundScan& job : home.background_scans) {
        if (paths_equal(job.target.root, root)) return &job;
    }
    return nullptr;
}

// The mount path has to match in any case. Volume ids decide when both sides have one, so a
// different drive mounted at the same place does not take over the old scan; if either id is
// missing, the path alone is enough.
bool scan_belongs_to_disk(const ScanRecord& scan, const DiskInfo& disk) {
    if (!paths_equal(scan.target.root, disk.mount_path)) return false;
    if (scan.target.volume_id && disk.volume_id) return *scan.target.volume_id == *disk.volume_id;
    return true;
}

void section_header(const Ctx& c, float width, const std::string& title, const std::string& count) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float row_h = ImGui::GetFrameHeight();
    const float px = c.pt(17);
    ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), px, ImVec2(p.x, p.y + (row_h - px) / 2),
                                        to_imgui(c.theme.text_strong), title.c_str());
    if (!count.empty()) {
        // Measured at the title's own pixel size, because CalcTextSize would use the current font
        // size and misplace the count.
        const float tw = ImGui::GetFont()->CalcTextSizeA(px, 1e9f, 0, title.c_str()).x;
        ImGui::GetWindowDrawList()->AddText(ImVec2(p.x + tw + c.pt(8), p.y + (row_h - ImGui::GetTextLineHeight()) / 2),
                                            to_imgui(c.theme.text_weak), count.c_str());
    }
    // Title and count were only painted, so this item is what takes up the row. Callers put their
    // header button over it afterwards.
    ImGui::Dummy(ImVec2(width, row_h));
}

// ---- Disks ----

CardAction disk_card(const Ctx& c, DiskInfo& disk, std::size_t index, std::optional<std::size_t> scan_index,
                     const PreviewRing* preview, float width, double now) {
    // Holds the one request this card can make in a frame; a later widget's click replaces an
    // earlier one's.
    CardAction action;
    HomeContext& ctx = c.ctx;
    const ImGuiStyle& style = ImGui::GetStyle();
    const float small_h = c.small->FontSize;
    const float row_h = std::max(ImGui::GetTextLineHeight(), ImGui::GetFrameHeight());
    // The height follows the fonts, with a floor of 62 points so that the 56 point ring fits.
    const float h = std::max(3 * style.ItemSpacing.y + 2 * small_h + row_h + c.pt(8), c.pt(62));
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const BackgroundScan* job = background_job(ctx.home, disk.mount_path);
    // The subtraction is unsigned, so more free than total bytes counts as nothing used instead of
    // wrapping round. A total of 0 gives a share of 0 and avoids the division. With 500 GB in
    // total and 125 GB free, 375 GB are used and the ring reads 75%.
    const std::uint64_t used = disk.free_bytes > disk.total_bytes ? 0 : disk.total_bytes - disk.free_bytes;
    const float share = disk.total_bytes == 0 ? 0.0f : static_cast<float>(used) / static_cast<float>(disk.total_bytes);
    ImGui::PushID(static_cast<int>(index));

    float x = p.x;
    const float box = ImGui::GetFrameHeight();
    ImGui::SetCursorScreenPos(ImVec2(x, p.y + (h - box) / 2));
    // The tick stays visible but locked during the disk's scan; `ticked_targets` skips such a disk
    // anyway.
    if (job) ImGui::BeginDisabled();
    tick_box("##tick", disk.ticked, disk.name, c.theme, false);
    if (job) ImGui::EndDisabled();
    x += box + style.ItemSpacing.x;

    ImGui::SetCursorScreenPos(ImVec2(x, p.y + (h - c.pt(56)) / 2));
    RingContent content;
    // Segments need a preview and no running scan. In the other cases the ring shows how full the
    // disk is.
    if (job || !preview) {
        content.mode = RingMode::Progress;
        content.progress = share;
    } else {
        content.mode = RingMode::Segments;
        content.ring = preview;
    }
    const RingResponse ring = ring_widget("ring", 56, 9, content, std::to_string(static_cast<int>(share * 100)) + "%", c.theme, c.ppp);
    // A click on a folder's segment wins over a click on the ring as a whole. The progress ring
    // also accepts a plain item click, and either way an open scan is needed, so the ring of a
    // disk without one does nothing.
    if (ring.folder_node) {
        action = {CardAction::ViewNode, *ring.folder_node};
    } else if ((ring.clicked || (ImGui::IsItemClicked() && content.mode == RingMode::Progress)) && scan_index) {
        action = {CardAction::View, 0};
    }
    x += c.pt(56) + c.pt(4);

    // Room for the buttons at the right end: Cancel alone during a scan, three buttons with an
    // open scan, otherwise just the dimmed refresh button. The text column gets the rest, but at
    // least 120 points.
    const float reserve = job ? style.ItemSpacing.x + c.pt(64)
                              : scan_index ? 3 * style.ItemSpacing.x + c.pt(196) : style.ItemSpacing.x + c.pt(30);
    const float col_w = std::max(width - (x - p.x) - reserve, c.pt(120));
    // Centres the text rows on the card; the clamp keeps them from starting above its top edge.
    float y = p.y + std::max(0.0f, (h - (2 * style.ItemSpacing.y + 2 * small_h + row_h)) * 0.5f);
    // Title row: name, chips, mount path.
    const std::string mount = display_path(disk.mount_path);
    const float name_w = 0.6f * col_w;
    text_at(ImVec2(x, y + (row_h - ImGui::GetTextLineHeight()) / 2), disk.name, name_w, c.theme.text_strong,
            screen_text(disk.name) + "\n" + mount);
    // Measures the name as it was cut, so the chips follow a short name closely and a long one at
    // its limit.
    float cx = x + std::min(name_w, text_width(fit_screen_text(*ImGui::GetFont(), ImGui::GetFontSize(), disk.name, name_w))) + c.pt(8);
    std::vector<std::string> chips;
    chips.push_back(tr_current(disk.storage == StorageKind::Network    ? "storage.network"
                               : disk.storage == StorageKind::External ? "storage.external"
                                                                       : "storage.internal"));
    if (disk.media == MediaKind::Ssd) chips.emplace_back("SSD");
    if (disk.media == MediaKind::Hdd) chips.emplace_back("HDD");
    if (!disk.fs_name.empty()) chips.push_back(disk.fs_name);
    // External storage has its own chip already, so this one is added for the other kinds only.
    if (disk.removable && disk.storage != StorageKind::External) chips.emplace_back("removable");
    if (disk.read_only) chips.emplace_back("read-only");
    ImGui::PushFont(c.small);
    const float chip_y = y + (row_h - ImGui::GetTextLineHeight()) / 2;
    for (const std::string& chip : chips) {
        const std::string shown = screen_text(chip);
        ImGui::GetWindowDrawList()->AddText(ImVec2(cx, chip_y), to_imgui(c.theme.text_weak), shown.c_str());
        cx += text_width(shown) + c.pt(6);
    }
    ImGui::PopFont();
    const float room = x + col_w - cx;
    // The mount path is left out where it repeats the name or where 40 points or less remain; the
    // name's hover text still contains it.
    if (mount != disk.name && room > c.pt(40))
        text_at(ImVec2(cx, y + (row_h - ImGui::GetTextLineHeight()) / 2), mount, room, c.theme.text_weak);
    y += row_h + style.ItemSpacing.y;

    if (job) {
        const float bar_w = std::min(c.pt(500), std::max(c.pt(120), col_w - c.pt(8)));
        // Stays empty when no used size is known, which makes the bar sweep. Otherwise it is the
        // scanned part of the used bytes, capped because the count can pass that figure: 150 of
        // 300 GB give 0.5, and 310 of 300 GB give 0.99.
        std::optional<float> fraction;
        if (used != 0)
            fraction = std::min(static_cast<float>(static_cast<double>(job->progress->bytes.load()) / static_cast<double>(used)), 0.99f);
        progress_bar(c, ImVec2(x, y + (small_h - c.pt(8)) / 2), bar_w, fraction, now);
        y += small_h + style.ItemSpacing.y;
        ImGui::PushFont(c.small);
        text_at(ImVec2(x, y), status_line(*job, used), col_w, c.theme.text_weak);
        ImGui::PopFont();
        // Cancel, at the right end.
        const ImVec2 size(c.pt(64), c.pt(30));
        ImGui::SetCursorScreenPos(ImVec2(p.x + width - size.x, p.y + (h - size.y) / 2));
        if (labelled_button(tr_current("common.cancel"), "cancel", size, false, c)) action = {CardAction::Cancel, 0};
    } else {
        ImGui::PushFont(c.small);
        text_at(ImVec2(x, y), tr_args(current_language(), "home.disk_usage",
                                      {{"used", format_size(used)}, {"free", format_size(disk.free_bytes)},
                                       {"total", format_size(disk.total_bytes)}}),
                col_w, c.theme.text_weak);
        ImGui::PopFont();
        y += small_h + style.ItemSpacing.y;
        if (preview && scan_index) biggest_line(c, ImVec2(x, y), *preview, col_w);
        // The buttons are placed from right to left, each moving `right`. From 700 with a gap of
        // 8, a 96 wide View starts at 604, the 30 wide refresh button at 566, and Forget ends at
        // 558.
        float right = p.x + width;
        const float button_y = p.y + (h - c.pt(30)) / 2;
        if (scan_index) {
            // Dereferences the tree without a test: `disks_section` pairs a disk only with a scan
            // that has one.
            if (view_button(c, right, button_y, scanned_size_line(*ctx.home.scans[*scan_index].tree)))
                action = {CardAction::View, 0};
            right -= style.ItemSpacing.x;
        }
        right -= c.pt(30);
        if (scan_again_button(c, scan_index.has_value(), ImVec2(right, button_y))) action = {CardAction::Scan, 0};
        if (scan_index && forget_button(c, right, p.y, h)) action = {CardAction::Forget, 0};
    }
    ImGui::PopID();
    // The parts left the cursor wherever the last one ended. Going back to the corner and
    // submitting the whole card makes the next card start below it, and lets the surrounding group
    // measure its full size.
    ImGui::SetCursorScreenPos(p);
    ImGui::Dummy(ImVec2(width, h));
    return action;
}

// Tries the stored display name, then the last part of the root path, then the label of the tree's
// root. The last part is empty for a path such as "/", and it is passed over when it is not valid
// UTF-8. The final step needs a tree.
std::string removed_drive_name(const ScanRecord& scan) {
    if (scan.target.display_name && !scan.target.display_name->empty()) return *scan.target.display_name;
    const std::string last = scan.target.root.filename().string();
    if (!last.empty() && is_valid_utf8(last)) return last;
    return node_label(scan.tree->nodes, 0);
}

// Shows an open disk scan whose disk is not in the current listing. It can be viewed and
// forgotten, while the tick and the refresh button are drawn disabled to keep the columns of the
// disk cards.
CardAction removed_drive_card(const Ctx& c, std::size_t scan_index, const PreviewRing& preview, float width) {
    CardAction action;
    const ScanRecord& scan = c.ctx.home.scans[scan_index];
    const ImGuiStyle& style = ImGui::GetStyle();
    const float small_h = c.small->FontSize;
    const float row_h = std::max(ImGui::GetTextLineHeight(), ImGui::GetFrameHeight());
    const float h = std::max(3 * style.ItemSpacing.y + 2 * small_h + row_h + c.pt(4), c.pt(62));
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // Disk cards use IDs from 0 in the same scope; the offset keeps scan 0 from sharing its
    // widgets' IDs with disk 0.
    ImGui::PushID(static_cast<int>(1000000 + scan_index));
    float x = p.x;
    const float box = ImGui::GetFrameHeight();
    ImGui::SetCursorScreenPos(ImVec2(x, p.y + (h - box) / 2));
    // Gives the disabled tick box a value to show; nothing reads it afterwards.
    bool never = false;
    ImGui::BeginDisabled();
    tick_box("##tick", never, removed_drive_name(scan), c.theme, false);
    ImGui::EndDisabled();
    x += box + style.ItemSpacing.x;
    ImGui::SetCursorScreenPos(ImVec2(x, p.y + (h - c.pt(56)) / 2));
    const RingResponse ring = ring_widget("ring", 56, 9, {RingMode::Segments, 0, &preview}, std::nullopt, c.theme, c.ppp);
    if (ring.folder_node) {
        action = {CardAction::ViewNode, *ring.folder_node};
    } else if (ring.clicked) {
        action = {CardAction::View, 0};
    }
    x += c.pt(60);
    const float col_w = std::max(width - (x - p.x) - (3 * style.ItemSpacing.x + c.pt(196)), c.pt(120));
    float y = p.y + style.ItemSpacing.y;
    const std::string name = removed_drive_name(scan);
    const std::string path = display_path(scan.target.root);
    const float name_w = std::max(0.48f * col_w, c.pt(80));
    text_at(ImVec2(x, y + (row_h - ImGui::GetTextLineHeight()) / 2), name, name_w, c.theme.text_strong,
            screen_text(name) + "\n" + path);
    float bx = x + std::min(name_w, text_width(screen_text(name))) + c.pt(8);
    ImGui::PushFont(c.small);
    const std::string badge = tr_current("home.removed_drive");
    const float bw = text_width(badge) + c.pt(14);
    const float bh = ImGui::GetTextLineHeight() + c.pt(2);
    const float by = y + (row_h - bh) / 2;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // The radius exceeds half the badge's height and ImGui limits it, which gives fully round
    // ends.
    draw->AddRectFilled(ImVec2(bx, by), ImVec2(bx + bw, by + bh), to_imgui(at_factor(REMOVED_DRIVE_COLOUR, 0.16f)), c.pt(99));
    draw->AddRect(ImVec2(bx, by), ImVec2(bx + bw, by + bh), to_imgui(at_factor(REMOVED_DRIVE_COLOUR, 0.55f)), c.pt(99));
    draw->AddText(ImVec2(bx + c.pt(7), by + c.pt(1)), to_imgui(REMOVED_DRIVE_COLOUR), badge.c_str());
    ImGui::PopFont();
    bx += bw + c.pt(8);
    if (path != name && x + col_w - bx > c.pt(40))
        text_at(ImVec2(bx, y + (row_h - ImGui::GetTextLineHeight()) / 2), path, x + col_w - bx, c.theme.text_weak);
    y += row_h + style.ItemSpacing.y;
    ImGui::PushFont(c.small);
    text_at(ImVec2(x, y), scanned_size_line(*scan.tree), col_w, c.theme.text_weak);
    ImGui::PopFont();
    y += small_h + style.ItemSpacing.y;
    biggest_line(c, ImVec2(x, y), preview, col_w);
    float right = p.x + width;
    if (view_button(c, right, p.y + (h - c.pt(30)) / 2, scanned_size_line(*scan.tree))) action = {CardAction::View, 0};
    right -= style.ItemSpacing.x + c.pt(30);
    // Drawn for its place in the row and its hover text; the result is dropped because this card
    // never asks for a scan.
    scan_again_button(c, false, ImVec2(right, p.y + (h - c.pt(30)) / 2));
    if (forget_button(c, right, p.y, h)) action = {CardAction::Forget, 0};
    ImGui::PopID();
    ImGui::SetCursorScreenPos(p);
    ImGui::Dummy(ImVec2(width, h));
    return action;
}

// Draws the connected disks first, then the open disk scans that match none of them. Each disk is
// paired with its scan before drawing, and the cards' answers all pass through `carry` into
// `requests`.
void disks_section(const Ctx& c, HomeRequests& requests, float width, double now) {
    HomeContext& ctx = c.ctx;
    HomeState& home = ctx.home;
    const ImGuiStyle& style = ImGui::GetStyle();
    // Header with the refresh button at the right.
    const ImVec2 head = ImGui::GetCursorScreenPos();
    section_header(c, width, tr_current("home.disks"), tr_plural("home.connected", home.disks.size()));
    const ImVec2 after = ImGui::GetCursorScreenPos();
    const std::string refresh = tr_current("home.refresh");
    // A small button: one text line high, centred in the header row.
    const ImVec2 refresh_size(text_width(refresh) + 2 * style.FramePadding.x, ImGui::GetTextLineHeight());
    // The button goes on top of the header row, which is already submitted; the cursor is then put
    // back so that the cards continue below the header.
    ImGui::SetCursorScreenPos(ImVec2(head.x + width - refresh_size.x,
                                     head.y + (ImGui::GetFrameHeight() - refresh_size.y) / 2));
    // Makes the time since the last listing infinite, so `home_panel` starts a new one at the
    // first frame on which no scan or listing is running, without waiting for the interval.
    if (button("refresh", refresh, refresh_size)) home.last_disk_listing = -std::numeric_limits<double>::infinity();
    ImGui::SetCursorScreenPos(after);
    // ImGui adds the item spacing after this item, so it is subtracted beforehand: for 6 pixels
    // with a spacing of 4, the item is 2 high and the cursor moves by exactly 6. The other gaps on
    // this page are made the same way.
    ImGui::Dummy(ImVec2(0, c.pt(6) - style.ItemSpacing.y));

    // A target with `expected_bytes` is treated as a disk's scan in this section; folder scans are
    // left to the folder cards.
    const bool any_disk_scan = std::any_of(home.scans.begin(), home.scans.end(),
                                           [](const ScanRecord& s) { return s.target.expected_bytes.has_value(); });
    if (home.disks.empty() && home.disk_list_job) {
        text_at(ImGui::GetCursorScreenPos(), tr_current("home.listing_disks"), width, c.theme.text_weak);
    } else if (home.disks.empty() && !any_disk_scan) {
        text_at(ImGui::GetCursorScreenPos(), tr_current("home.no_disks"), width, c.theme.text_weak);
    }
    // Pairing before drawing: which open scan belongs to each disk, with its preview.
    std::vector<std::optional<std::size_t>> paired(home.disks.size());
    // The first scan in list order that matches and has a tree is taken, so a disk gets at most
    // one.
    for (std::size_t d = 0; d < home.disks.size(); ++d) {
        for (std::size_t s = 0; s < home.scans.size(); ++s) {
            if (home.scans[s].tree && scan_belongs_to_disk(home.scans[s], home.disks[d])) {
                paired[d] = s;
                break;
            }
        }
    }
    // Turns a card's answer into a request with the scan's index or the disk's data. Removed
    // drives pass no disk, so Scan and Cancel have no effect for them.
    const auto carry = [&](const CardAction& action, std::optional<std::size_t> scan, const DiskInfo* disk) {
        switch (action.kind) {
            case CardAction::View: if (scan) requests.open = {*scan, 0}; break;
            case CardAction::ViewNode: if (scan) requests.open = {*scan, action.node}; break;
            case CardAction::Scan:
                if (disk) {
                    requests.scan_again = scan_target_for_disk(*disk);
                    requests.scan_again_label = disk->name;
                }
                break;
            case CardAction::Cancel: if (disk) requests.cancel_background = disk->mount_path; break;
            case CardAction::Forget: if (scan) requests.forget = *scan; break;
            default: break;
        }
    };
    for (std::size_t d = 0; d < home.disks.size(); ++d) {
        const PreviewRing* preview = nullptr;
        if (paired[d])
            preview = &scan_preview_ring(home.preview_cache, home.scans[*paired[d]], 0, home.disks[d].total_bytes, ctx.settings);
        const CardAction action = disk_card(c, home.disks[d], d, paired[d], preview, width, now);
        carry(action, paired[d], &home.disks[d]);
        ImGui::Dummy(ImVec2(0, c.pt(4) - style.ItemSpacing.y));
    }
    for (std::size_t s = 0; s < home.scans.size(); ++s) {
        const ScanRecord& scan = home.scans[s];
        if (!scan.tree || !scan.target.expected_bytes) continue;
        // Tests against all connected disks, not the pairing, so a second scan of a connected disk
        // is not shown as a removed drive.
        if (std::any_of(home.disks.begin(), home.disks.end(), [&](const DiskInfo& d) { return scan_belongs_to_disk(scan, d); }))
            continue;
        const PreviewRing& preview = scan_preview_ring(home.preview_cache, scan, 0, 0, ctx.settings);
        carry(removed_drive_card(c, s, preview, width), s, nullptr);
        ImGui::Dummy(ImVec2(0, c.pt(4) - style.ItemSpacing.y));
    }
}

// ---- Folders ----

CardAction folder_card(const Ctx& c, std::size_t index, const std::filesystem::path& folder, bool& ticked,
                       const std::optional<ScanMatch>& match, const PreviewRing* preview, const BackgroundScan* job,
                       float width, double now) {
    CardAction action;
    const ImGuiStyle& style = ImGui::GetStyle();
    const float small_h = c.small->FontSize;
    const float row_h = std::max(ImGui::GetTextLineHeight(), ImGui::GetFrameHeight());
    // An idle card is one 30 point row; a running scan adds the bar and the status line. At scale
    // 1, with a spacing of 4, a row of 20 and small text of 11, that makes 8 + 20 + 8 + 11 = 47.
    const float h = job ? std::max(2 * style.ItemSpacing.y + row_h + c.pt(8) + small_h, c.pt(30)) : c.pt(30);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const std::string shown = display_path(folder);
    const std::string full = lossy_utf8(folder.string());
    ImGui::PushID(static_cast<int>(index));
    float x = p.x;
    const float box = ImGui::GetFrameHeight();
    ImGui::SetCursorScreenPos(ImVec2(x, p.y + (h - box) / 2));
    if (job) ImGui::BeginDisabled();
    tick_box("##tick", ticked, shown, c.theme, false);
    if (job) ImGui::EndDisabled();
    x += box + style.ItemSpacing.x;
    ImGui::SetCursorScreenPos(ImVec2(x, p.y + (h - c.pt(26)) / 2));
    RingContent content;
    // While the folder is being scanned, or when no open scan covers it, the ring keeps its
    // default content.
    if (!job && preview) {
        content.mode = RingMode::Segments;
        content.ring = preview;
    }
    const RingResponse ring = ring_widget("ring", 26, 5, content, std::nullopt, c.theme, c.ppp);
    if (ring.folder_node) {
        action = {CardAction::ViewNode, *ring.folder_node};
    } else if (ring.clicked && preview) {
        action = {CardAction::View, 0};
    }
    x += c.pt(26) + style.ItemSpacing.x;
    if (job) {
        float y = p.y + style.ItemSpacing.y;
        text_at(ImVec2(x, y + (row_h - ImGui::GetTextLineHeight()) / 2), shown, width, c.theme.text_strong, full);
        y += row_h;
        const float bar_w = std::min(c.pt(520), std::max(c.pt(120), width - (x - p.x) - c.pt(100)));
        progress_bar(c, ImVec2(x, y), bar_w, std::nullopt, now);
        y += c.pt(8) + style.ItemSpacing.y / 2;
        ImGui::PushFont(c.small);
        text_at(ImVec2(x, y), status_line(*job, std::nullopt), width - (x - p.x) - c.pt(70), c.theme.text_weak);
        ImGui::PopFont();
        const ImVec2 size(c.pt(64), c.pt(30));
        ImGui::SetCursorScreenPos(ImVec2(p.x + width - size.x, p.y + (h - size.y) / 2));
        if (labelled_button(tr_current("common.cancel"), "cancel", size, false, c)) action = {CardAction::Cancel, 0};
    } else {
        const bool covered = match.has_value();
        // Remove and refresh take room on every idle card, View and Forget on covered ones only.
        // Forget's room is kept even when the folder merely lies inside a scan and the button is
        // not drawn, so the text columns line up.
        const float reserve = (c.pt(30) + style.ItemSpacing.x) + (c.pt(26) + style.ItemSpacing.x) +
                              (covered ? c.pt(166) + 2 * style.ItemSpacing.x : 0.0f);
        const float strip = std::max(width - (x - p.x) - reserve, c.pt(100));
        const std::string size_line = covered ? card_size_line(*match) : std::string();
        if (covered) {
            // The name gets at most 60 percent of the strip, so that some is left for the size
            // line. In a strip of 400 pixels at scale 1, a name of 100 puts the size line at 108,
            // and one of 300 is cut to 240 with the size line at 248.
            const float name_w = std::min(text_width(screen_text(shown)), strip * 0.6f);
            text_at(ImVec2(x, p.y + (h - ImGui::GetTextLineHeight()) / 2), shown, name_w, c.theme.text_strong, full);
            ImGui::PushFont(c.small);
            const float sx = x + name_w + c.pt(8);
            text_at(ImVec2(sx, p.y + (h - ImGui::GetTextLineHeight()) / 2), size_line, x + strip - sx, c.theme.text_weak);
            ImGui::PopFont();
        } else {
            text_at(ImVec2(x, p.y + (h - ImGui::GetTextLineHeight()) / 2), shown, strip, c.theme.text_strong, full);
        }
        // Placed from right to left: Remove, View when covered, the refresh button, and Forget
        // where it applies.
        float right = p.x + width;
        const float button_y = p.y + (h - c.pt(30)) / 2;
        const float remove_w = std::max(c.pt(26), text_width("\u00D7") + 2 * style.FramePadding.x);
        right -= remove_w;
        ImGui::SetCursorScreenPos(ImVec2(right, p.y + (h - c.pt(26)) / 2));
        if (frameless_button("\u00D7", "remove", ImVec2(remove_w, c.pt(26)), nullptr)) action = {CardAction::Remove, 0};
        hover_text(tr_current("home.remove_from_list"));
        if (covered) {
            right -= style.ItemSpacing.x;
            if (view_button(c, right, button_y, size_line)) action = {CardAction::View, 0};
        }
        right -= style.ItemSpacing.x + c.pt(30);
        if (scan_again_button(c, covered, ImVec2(right, button_y))) action = {CardAction::Scan, 0};
        // Offered only where the folder is itself the root of a scan. Inside a larger scan,
        // forgetting would take away the whole of that scan.
        if (covered && std::holds_alternative<RootMatch>(match->detail) && forget_button(c, right, p.y, h))
            action = {CardAction::Forget, 0};
    }
    ImGui::PopID();
    ImGui::SetCursorScreenPos(p);
    ImGui::Dummy(ImVec2(width, h));
    return action;
}

// Draws the header with its add button, then one card per recent folder. Ticks are written back to
// the home state at once, while clicks become requests for the caller.
void folders_section(const Ctx& c, HomeRequests& requests, float width, double now) {
    HomeContext& ctx = c.ctx;
    HomeState& home = ctx.home;
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 head = ImGui::GetCursorScreenPos();
    section_header(c, width, tr_current("home.folders"), {});
    const ImVec2 after = ImGui::GetCursorScreenPos();
    const std::string add = tr_current("home.add_folder");
    const float add_w = std::max(c.pt(120), text_width(add) + 2 * style.FramePadding.x);
    const float add_h = std::max(c.pt(28), ImGui::GetFrameHeight());
    ImGui::SetCursorScreenPos(ImVec2(head.x + width - add_w, head.y + (ImGui::GetFrameHeight() - add_h) / 2));
    // Disabled while the picker is open: it runs on a worker and answers later.
    const bool picking = home.folder_picker.has_value();
    if (picking) ImGui::BeginDisabled();
    // The extra test keeps the request false while a picker is open, whatever the button reports.
    requests.add_folders = labelled_button(add, "add_folder", ImVec2(add_w, add_h), true, c) && !picking;
    if (picking) ImGui::EndDisabled();
    ImGui::SetCursorScreenPos(after);
    text_at(ImGui::GetCursorScreenPos(), tr_current("home.add_folder_hint"), width, c.theme.text_weak);
    if (ctx.recent_folders.empty()) return;
    ImGui::Dummy(ImVec2(0, c.pt(8) - style.ItemSpacing.y));

    // Both lists are copies in the same order, so `matches[i]` belongs to `folders[i]` throughout
    // the loop and the references into them stay valid.
    const std::vector<std::optional<ScanMatch>> matches = recent_folder_matches(home, ctx.recent_folders);
    const std::vector<std::filesystem::path> folders = ctx.recent_folders;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const std::filesystem::path& folder = folders[i];
        const std::optional<ScanMatch>& match = matches[i];
        const PreviewRing* preview = nullptr;
        if (match && match->scan < home.scans.size())
            preview = &scan_preview_ring(home.preview_cache, home.scans[match->scan], match->node, 0, ctx.settings);
        const BackgroundScan* job = background_job(home, folder);
        // The tick is a local value worked out from the home state; the card may flip it, and the
        // lines after the switch store the result.
        bool ticked = contains_path(home.ticked_folders, folder);
        const CardAction action = folder_card(c, i, folder, ticked, match, preview, job, width, now);
        switch (action.kind) {
            // For a folder inside a larger scan, the matched node is its place in that scan's
            // tree, so View opens the folder and not the root.
            case CardAction::View: if (match) requests.open = {match->scan, match->node}; break;
            case CardAction::ViewNode: if (match) requests.open = {match->scan, action.node}; break;
            case CardAction::Scan: {
                // Only the root is set. Without `expected_bytes`, the scan is not taken for a
                // drive by `disks_section`.
                ScanTarget target;
                target.root = folder;
                requests.scan_again = std::move(target);
                requests.scan_again_label = display_path(folder);
                break;
            }
            case CardAction::Cancel: requests.cancel_background = folder; break;
            case CardAction::Remove: requests.remove_folder = folder; break;
            case CardAction::Forget:
                // Looks for a scan rooted at exactly this folder, so a scan that only contains it
                // is never the one forgotten.
                for (std::size_t s = 0; s < home.scans.size(); ++s) {
                    if (paths_equal(home.scans[s].target.root, folder)) {
                        requests.forget = s;
                        break;
                    }
                }
                break;
            default: break;
        }
        // Adds the folder only when it is not there yet, so an unchanged tick creates no
        // duplicate; clearing a tick removes every equal entry.
        if (ticked && !contains_path(home.ticked_folders, folder)) home.ticked_folders.push_back(folder);
        if (!ticked) std::erase_if(home.ticked_folders, [&](const std::filesystem::path& p) { return paths_equal(p, folder); });
        if (job) ImGui::Dummy(ImVec2(0, c.pt(4) - style.ItemSpacing.y));
    }
}

// One row per open scan with a queue, in the order of the scans; sizes unfiltered, as the
// confirmation totals them.
std::vector<CleanupCardRow> cleanup_rows(HomeState& home) {
    std::vector<CleanupCardRow> rows;
    for (std::size_t i = 0; i < home.scans.size(); ++i) {
        const ScanRecord& scan = home.scans[i];
        if (scan.cleanup_queue.empty() || !scan.tree) continue;
        CleanupCardRow row;
        row.name = root_display_name(home.disks, scan.target);
        // This is the position among the open scans, not the row's number. Scans without a queue
        // leave gaps, and the card's requests have to name the right scan.
        row.scan_index = i;
        row.count = scan.cleanup_queue.size();
        row.bytes = scan.cleanup_queue.bytes();
        rows.push_back(std::move(row));
    }
    return rows;
}

// The cleanup card: every open scan with queued items, with the totals, the way to each
// scan's confirmation and the clearing of its queue; disabled while a move or a put-back runs.
void cleanup_card(const Ctx& c, const std::vector<CleanupCardRow>& rows, float width, HomeRequests& requests) {
    const HomeContext& ctx = c.ctx;
    // The header shows the sums over all rows, so they are added up before any row is drawn.
    std::uint64_t count = 0, bytes = 0;
    for (const CleanupCardRow& row : rows) {
        count += row.count;
        bytes += row.bytes;
    }
    const CleanupLook look{c.ppp, &ctx.ui.fonts, c.theme, trash_display_name(), {}};
    cleanup_card_header(count, bytes, look, width);
    text_at(ImGui::GetCursorScreenPos(), tr_args(current_language(), "home.cleanup_hint", {{"trash", look.trash_name}}),
            width, c.theme.text_weak);
    ImGui::Dummy(ImVec2(0, c.pt(6) - ImGui::GetStyle().ItemSpacing.y));
    const bool busy = ctx.cleanup.cleanup_job.has_value() || ctx.cleanup.put_back_job.has_value();
    for (const CleanupCardRow& row : rows) {
        // Using the scan's index keeps a row's widgets the same when the queue of an earlier scan
        // becomes empty and its row disappears.
        ImGui::PushID(static_cast<int>(row.scan_index));
        cleanup_card_row(row, busy, look, width, requests.review_queue, requests.clear_queue);
        ImGui::PopID();
    }
}

FrameLook section_look(const Ctx& c) {
    // The 10 point margins are the reason why `home_screen` gives each section 20 points less than
    // the frame's width.
    return {c.theme.bg_faint, c.theme.border, c.pt(16), c.pt(10), c.pt(10), 1};
}

}  // namespace

// The totals are those of node 0, the root. The tree must have at least that node, since `at`
// throws on an empty one.
std::string scanned_size_line(const ScanTree& tree) {
    const TreeNode& root = tree.nodes.at(0);
    return tr_current("home.scanned") + DOT +
           tr_plural("home.size_in_files", root.files, {{"size", format_size(root.size)}}) + DOT +
           format_one_decimal(tree.secs) + "s";
}

// A folder that is a scan's own root shows the whole scan's line with its duration. A folder
// inside a scan shows its own size and file count, without a duration.
std::string card_size_line(const ScanMatch& match) {
    if (const auto* root = std::get_if<RootMatch>(&match.detail)) return scanned_size_line(*root->tree);
    const auto& inside = std::get<InsideMatch>(match.detail);
    return tr_current("home.from_previous") + DOT +
           tr_plural("home.size_in_files", inside.files, {{"size", format_size(inside.size)}});
}

// Returns one match per recent folder, in the same order. The search runs again only when the
// folders, the scans or their trees have changed, since this is asked for in each frame. The
// result lives in the home state and is refilled by a later call, so callers should copy it if
// they need it longer.
const std::vector<std::optional<ScanMatch>>& recent_folder_matches(HomeState& home,
                                                                    const std::vector<std::filesystem::path>& recent) {
    FolderMatchCache& cache = home.folder_matches;
    std::vector<std::pair<std::uint64_t, const ScanTree*>> scans;
    scans.reserve(home.scans.size());
    // The tree's address is part of the key, so a scan that keeps its id but receives another tree
    // is matched afresh.
    for (const ScanRecord& s : home.scans) scans.emplace_back(s.scan_id, s.tree.get());
    if (cache.scans != scans || cache.folders != recent || cache.matches.size() != recent.size()) {
        cache.matches.clear();
        for (const std::filesystem::path& folder : recent) cache.matches.push_back(find_scan_for_path(home.scans, folder));
        cache.scans = std::move(scans);
        cache.folders = recent;
    }
    return cache.matches;
}

HomeRequests home_screen(HomeContext& ctx, float width, double now) {
    HomeRequests requests;
    // Without a small font the current one stands in, so the cards can read its size without a
    // null test.
    const Ctx c{ctx, ctx.ui.pixels_per_point, ctx.ui.theme, ctx.ui.fonts.small ? ctx.ui.fonts.small : ImGui::GetFont()};
    // Runs before the cards ask for previews, so those of scans no longer open are gone by then.
    drop_closed_previews(ctx.home.preview_cache, ctx.home.scans);

    FramedArea disks;
    begin_framed(disks, width, section_look(c));
    ImGui::PushID("disks");  // disk and folder cards number their widgets from 0 each
    disks_section(c, requests, width - c.pt(20), now);
    ImGui::PopID();
    end_framed(disks);
    ImGui::Dummy(ImVec2(0, c.pt(14) - ImGui::GetStyle().ItemSpacing.y));
    FramedArea folders;
    begin_framed(folders, width, section_look(c));
    ImGui::PushID("folders");
    folders_section(c, requests, width - c.pt(20), now);
    ImGui::PopID();
    end_framed(folders);
    ImGui::Dummy(ImVec2(0, c.pt(16) - ImGui::GetStyle().ItemSpacing.y));

    // The scan button right under the cards it scans; the cleanup card after it.
    const TickedTargets ticked = ticked_targets(ctx.home, ctx.recent_folders);
    // The ticks are counted after the cards were drawn, so one changed in this frame already shows
    // in the label.
    const std::uint64_t total = ticked.disks + ticked.folders;
    const std::string label = home_scan_label(ticked.disks, ticked.folders);
    // Repeats the width rule of `home_scan_button` to find the left edge. The two have to agree,
    // or the button no longer ends flush with the frames above it.
    const float button_w = std::max(c.pt(160), text_width(label) + 2 * ImGui::GetStyle().FramePadding.x);
    const float left = ImGui::GetCursorScreenPos().x;
    ImGui::SetCursorScreenPos(ImVec2(left + width - button_w, ImGui::GetCursorScreenPos().y));
    requests.scan_ticked = home_scan_button(total, ticked.disks, ticked.folders, c.theme, c.ppp);
    // With nothing queued in any open scan, the card and the gap before it are both left out.
    if (const std::vector<CleanupCardRow> rows = cleanup_rows(ctx.home); !rows.empty()) {
        ImGui::SetCursorScreenPos(ImVec2(left, ImGui::GetCursorScreenPos().y));
        ImGui::Dummy(ImVec2(0, c.pt(14) - ImGui::GetStyle().ItemSpacing.y));
        FramedArea cleanup;
        begin_framed(cleanup, width, section_look(c));
        ImGui::PushID("cleanup");
        cleanup_card(c, rows, width - c.pt(20), requests);
        ImGui::PopID();
        end_framed(cleanup);
    }
    return requests;
}

HomeRequests home_panel(HomeContext& ctx, double now) {
    HomeState& home = ctx.home;
    // Lists the disks again once the interval has passed, but not while a scan or another listing
    // is running. The time is noted at the start of the listing, so a slow one does not push back
    // the next.
    if (!home.scan_job && home.background_scans.empty() && !home.disk_list_job &&
        now - home.last_disk_listing > DISK_RELIST_INTERVAL_SECS) {
        refresh_disk_list(home, ctx.repaint, now);
        home.last_disk_listing = now;
    }
    // Asks for a frame after the interval, so the listing is renewed even when the user does
    // nothing.
    request_repaint(ctx.ui, DISK_RELIST_INTERVAL_SECS);

    HomeRequests requests;
    const float ppp = ctx.ui.pixels_per_point;
    // The scroll area shows the panel behind it; only the sections' frames stand out.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
    ImGui::BeginChild("##home_scroll", ImVec2(0, 0), false);
    const float avail = ImGui::GetContentRegionAvail().x;
    // The progress screen may grow wider than the cards. The content is centred: with 1000 pixels
    // available at scale 1, the cards take 760 and leave a margin of 120 on each side.
    const float cap = (home.scan_job ? 1120.0f : 760.0f) * ppp;
    const float width = std::min(avail, cap);
    const float margin = std::max((avail - width) / 2, 0.0f);
    // The margin is rounded to a 32nd of a pixel, so 10.51 becomes 10.5.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::round(margin * 32) / 32);
    ImGui::Dummy(ImVec2(0, 18 * ppp - ImGui::GetStyle().ItemSpacing.y));
    // The gap above ended its line and returned the cursor to the left edge, so the margin is
    // applied a second time. The group then makes this position the start of every line inside it.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::round(margin * 32) / 32);
    ImGui::BeginGroup();
    // The progress screen takes the place of the cards, and the requests stay empty for as long as
    // the scan job exists.
    if (home.scan_job) {
        scan_progress_screen(ctx, width, now);
    } else {
        requests = home_screen(ctx, width, now);
    }
    ImGui::Dummy(ImVec2(width, 24 * ppp));
    ImGui::EndGroup();
    ImGui::EndChild();
    ImGui::PopStyleColor();
    return requests;
}

}  // namespace qf
