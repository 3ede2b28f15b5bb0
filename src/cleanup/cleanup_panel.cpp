/*
 * Turns the cleanup state into a plain set of facts, draws the floating panel from those facts
 * alone, and draws the header and rows of the home card. cleanup_panel_facts runs first in a frame
 * and is the part that reads the jobs, the queues and the undo stack; cleanup_panel then answers
 * with requests and changes no queue itself. The small helpers at the top share one pattern: they
 * draw at absolute screen positions and then reserve the space with a Dummy, so that ImGui's
 * layout and the window's automatic height follow what was drawn. Widget texts are also handed to
 * record_widget_info, because text put straight on the draw list is no ImGui item.
 */
#include "cleanup/cleanup_panel.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "cleanup/queue_requests.h"
#include "settings/format.h"
#include "settings/text_lookup.h"
#include "ui/button.h"
#include "ui/pressable.h"
#include "ui/screen_text.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

// Bundles the look so that helpers take one argument. It holds a reference, so a Pen must not
// outlive the CleanupLook it was made from; here each one lives for a single draw call.
struct Pen {
    const CleanupLook& look;
    float pt(float points) const { return look.pt(points); }
    ImFont* font(bool small) const { return look.font(small); }
};

// The wrap width of 0 turns wrapping off, and the explicit end pointer measures the whole string
// without looking for a terminator.
ImVec2 measure(ImFont* font, float px, const std::string& text) {
    return font->CalcTextSizeA(px, FLT_MAX, 0.0f, text.c_str(), text.c_str() + text.size());
}

// Plain text at the cursor (never a format string), advancing the layout.
void label(const Pen& p, bool small, float points, Color32 color, const std::string& text) {
    ImFont* font = p.font(small);
    const float px = p.pt(points);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddText(font, px, at, to_imgui(color), text.c_str(), text.c_str() + text.size());
    // Draw-list text does not move the cursor, so the Dummy claims the text's box; without it the
    // next item would land on top.
    ImGui::Dummy(measure(font, px, text));
    record_widget_info({WidgetRole::Label, true, std::nullopt, std::nullopt, text});
}

// Plain text ending at `right` on the row starting at `top` of height `height`.
void label_right(const Pen& p, bool small, float points, Color32 color, const std::string& text, float right, float top,
                 float height) {
    // Reserves no space, so the cursor stays where the caller left it and the row's height must be
    // claimed separately.
    ImFont* font = p.font(small);
    const float px = p.pt(points);
    const ImVec2 e = measure(font, px, text);
    // Rounded down to whole pixels to keep the glyphs sharp. For a row at 100 that is 20 high,
    // text 13 high starts at 103.5, drawn at 103.
    ImGui::GetWindowDrawList()->AddText(font, px, ImVec2(std::floor(right - e.x), std::floor(top + (height - e.y) / 2)),
                                        to_imgui(color), text.c_str(), text.c_str() + text.size());
    record_widget_info({WidgetRole::Label, true, std::nullopt, std::nullopt, text});
}

// Vertical space has to be asked for this way in the panel, since it sets ImGui's own item spacing
// to zero.
void gap(const Pen& p, float points) { ImGui::Dummy(ImVec2(1, p.pt(points))); }

// Small text wrapped at `width` pixels (a long name breaks where it must), advancing the layout.
void wrapped_label(const Pen& p, Color32 color, const std::string& text, float width) {
    ImFont* font = p.font(true);
    const float px = p.pt(SMALL_TEXT_POINTS);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const char* end = text.c_str() + text.size();
    ImGui::GetWindowDrawList()->AddText(font, px, at, to_imgui(color), text.c_str(), end, width);
    // Measured with the same wrap width as the drawing above; a different width would give another
    // line count and reserve the wrong height.
    ImGui::Dummy(font->CalcTextSizeA(px, FLT_MAX, width, text.c_str(), end));
    record_widget_info({WidgetRole::Label, true, std::nullopt, std::nullopt, text});
}

// The one look for both review buttons, in the panel and in a card row, so that they stay alike.
// The returned bool is the click.
bool delete_button(const Pen& p, const char* id, const std::string& text, ImVec2 size, bool enabled) {
    ButtonLook look;
    look.kind = ButtonKind::Accent;
    look.fill = DELETE_COLOR;
    look.enabled = enabled;
    look.radius = p.pt(7);
    look.font = p.font(false);
    look.font_px = p.pt(BUTTON_TEXT_POINTS);
    return button(id, text, size, look);
}

// A small text button; `framed` false leaves only the hover fill.
bool small_button(const Pen& p, const char* id, const std::string& text, bool enabled, bool framed, ImVec2 at) {
    // Placed at an absolute position, which leaves the cursor near the button; callers set the
    // cursor again before they go on.
    ImGui::SetCursorScreenPos(at);
    ButtonLook look;
    look.framed = framed;
    look.enabled = enabled;
    look.font = p.font(true);
    look.font_px = look.font->FontSize;
    const float text_w = measure(look.font, look.font_px, text).x;
    return button(id, text, ImVec2(std::ceil(text_w + 2 * ImGui::GetStyle().FramePadding.x), look.font_px), look);
}

// Lets a caller know the width before drawing, to place the button by its right edge: the text
// plus the frame padding on both sides.
float small_button_width(const Pen& p, const std::string& text) {
    return measure(p.font(true), p.pt(SMALL_TEXT_POINTS), text).x + 2 * ImGui::GetStyle().FramePadding.x;
}

// A turning arc of the default size.
void spinner(const Pen& p, Color32 color) {
    const float r = p.pt(6);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The centre sits one pixel further in than the radius, matching the 2 * r + 2 box reserved
    // below. At one pixel per point that is a 14 pixel box with its centre at 7.
    const ImVec2 c(at.x + r + 1, at.y + r + 1);
    // The angle comes from the clock and not from a frame count, so the speed does not depend on
    // the frame rate: 6 radians a second is a little under one turn. It moves only if frames keep
    // being drawn, which is what `animating` asks for.
    const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // 4.2 radians is about two thirds of a circle, so the gap makes the turning visible.
    draw->PathArcTo(c, r, start, start + 4.2f, 16);
    draw->PathStroke(to_imgui(color), 0, p.pt(2));
    ImGui::Dummy(ImVec2(2 * r + 2, 2 * r + 2));
}

// 4 points of space, then a spinner and a line of small text beside it.
void spinner_line(const Pen& p, Color32 color, const std::string& text) {
    gap(p, 4);
    // Kept so that the text can start level with the spinner's top once SameLine has moved the
    // cursor to the right of it.
    const float top = ImGui::GetCursorScreenPos().y;
    spinner(p, color);
    ImGui::SameLine(0, p.pt(6));
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top));
    label(p, true, SMALL_TEXT_POINTS, color, text);
}

}  // namespace

// Takes a snapshot for one frame. Facts that do not depend on the shown scan are filled first, so
// they hold even when `shown` is no valid index; everything else then keeps its empty default.
CleanupPanelFacts cleanup_panel_facts(const CleanupState& state, const std::vector<ScanRecord>& scans, std::size_t shown,
                                      bool dragging, std::chrono::steady_clock::time_point now) {
    CleanupPanelFacts f;
    f.dragging = dragging;
    f.busy = state.cleanup_job.has_value() || state.put_back_job.has_value();
    if (shown >= scans.size()) return f;
    const ScanRecord& scan = scans[shown];
    f.queued = scan.cleanup_queue.size();
    f.checking = queue_check_waiting(state, scan.scan_id);
    f.queued_bytes = scan.cleanup_queue.bytes();
    // Sums the other scans' queues so the panel can tell that items wait outside the shown scan.
    // With queues of 2, 3 and 4 items and the second scan shown, this gives 6.
    for (std::size_t i = 0; i < scans.size(); ++i) {
        if (i != shown) f.elsewhere += scans[i].cleanup_queue.size();
    }
    if (state.cleanup_job) {
        const CleanupJob& job = *state.cleanup_job;
        // Relaxed order is enough because the number is only displayed and no other data is read
        // on the strength of it. Setting `done`, even to 0, is what tells the panel that a move
        // runs.
        f.done = job.done ? job.done->load(std::memory_order_relaxed) : 0;
        f.total = job.total;
        if (job.progress) {
            // `current` and `current_since` are read under one lock so that the index and its
            // start time belong together. The lock is held only for these few reads.
            std::lock_guard held(job.progress->lock);
            const auto since = job.progress->current_since;
            // An item is named only after three seconds, so quick moves do not make the panel
            // flicker. The index is checked against the job's own list before it is used.
            if (since && now - *since >= MOVE_WAIT_NAMED_AFTER && job.progress->current < job.items.size())
                f.waiting_for = job.items[job.progress->current].name;
        }
    }
    // What a move has moved can be put back while it still runs (a later item may hold it up).
    const bool may_put_back = !state.put_back_job && (!state.cleanup_job || state.cleanup_job->undo_open);
    // Only the top undo entry counts, because undo works from the end. If a later edit lies above
    // the move, or the move belongs to another scan, no link is offered.
    if (may_put_back && !state.undo_stack.empty()) {
        if (const auto* moved = std::get_if<UndoMoved>(&state.undo_stack.back()); moved && moved->scan_id == scan.scan_id)
            f.put_back_count = moved->items.size();
    }
    return f;
}

// Draws one frame of the panel from top to bottom: title row, size and review button or a hint,
// items in other scans, running work, the put-back link. The frame is also the drop target. Clicks
// and drops only set fields of the result, so the facts stay valid for the whole drawing.
CleanupPanelRequests cleanup_panel(const CleanupPanelFacts& facts, const CleanupLook& look, float right,
                                   float bottom) {
    const Pen p{look};
    CleanupPanelRequests out;
    const ThemeColors& theme = look.theme;
    // The pivot (1, 1) pins the bottom-right corner, so the panel grows upwards as lines are
    // added. With `right` at 1000 and one pixel per point, it spans 730 to 990.
    ImGui::SetNextWindowPos(ImVec2(right - p.pt(CLEANUP_PANEL_INSET), bottom - p.pt(CLEANUP_PANEL_INSET)), ImGuiCond_Always,
                            ImVec2(1, 1));
    // A height of 0 leaves the height to ImGui's automatic fit, while the width stays fixed.
    ImGui::SetNextWindowSize(ImVec2(p.pt(CLEANUP_PANEL_WIDTH), 0));
    // The fill colour must be pushed before Begin, when this frame's window does not exist yet, so
    // the test uses the rectangle the window had last. On the first frame there is no such window
    // and the answer is false.
    const bool hovered_drop = facts.dragging && [&] {
        const ImGuiWindow* w = ImGui::FindWindowByName("##cleanup_panel");
        return w && w->WasActive && ImRect(w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y)).Contains(ImGui::GetIO().MousePos);
    }();
    const Color32 fill = facts.dragging ? (hovered_drop ? theme.widget_active : theme.widget_inactive)
                                        : at_factor(theme.panel_bg, 0.96f);
    const Color32 border = facts.dragging ? theme.selection : theme.border;
    ImGui::PushStyleColor(ImGuiCol_WindowBg, to_imgui(fill));
    ImGui::PushStyleColor(ImGuiCol_Border, to_imgui(border));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(p.pt(10), p.pt(10)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, p.pt(10));
    // The thicker border shows during a drag that the panel accepts drops.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, facts.dragging ? 2.0f : 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoScrollWithMouse;
    if (ImGui::Begin("##cleanup_panel", nullptr, flags)) {
        // The panel's width less the 10 points of padding on each side: 240 points.
        const float width = p.pt(CLEANUP_PANEL_WIDTH - 20);
        const float left = ImGui::GetCursorScreenPos().x;
        // Title row.
        const float row_top = ImGui::GetCursorScreenPos().y;
        const float row_h = p.pt(20);
        // The smaller text height is centred in the 20 point row, as the clear button shares that
        // row.
        ImGui::SetCursorScreenPos(ImVec2(left, row_top + (row_h - p.pt(BODY_TEXT_POINTS)) / 2));
        label(p, false, BODY_TEXT_POINTS, theme.text_strong, tr(current_language(), "cleanup.title"));
        if (facts.queued == 0) {
            ImGui::SameLine(0, p.pt(6));
            ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, row_top + (row_h - p.pt(BODY_TEXT_POINTS)) / 2));
            label(p, false, BODY_TEXT_POINTS, theme.text_weak, tr(current_language(), "cleanup.empty"));
        } else {
            const std::string clear = tr(current_language(), "cleanup.clear");
            // Disabled during a move or a put-back, matching clear_cleanup_queue, which would do
            // nothing then.
            if (small_button(p, "clear", clear, !facts.busy, true,
                             ImVec2(left + width - small_button_width(p, clear), row_top)))
                out.clear = true;
        }
        // The title and the clear button leave the cursor at different places, so the next line
        // starts from the row's known bottom.
        ImGui::SetCursorScreenPos(ImVec2(left, row_top + row_h));
        // An item of no height but full width makes the content as wide as the panel whatever the
        // texts measure.
        ImGui::Dummy(ImVec2(width, 0));

        if (facts.queued > 0) {
            gap(p, 4);
            const float top = ImGui::GetCursorScreenPos().y;
            label(p, false, 20, theme.text_strong, format_size(facts.queued_bytes));
            // During a drag the item count gives way to the drop hint, in the same place.
            const std::string side = facts.dragging ? tr(current_language(), "cleanup.drop_to_add")
                                                    : tr_plural("cleanup.items", facts.queued);
            label_right(p, true, SMALL_TEXT_POINTS, theme.text_weak, side, left + width, top, p.pt(20));
            gap(p, 6);
            const std::string review = tr_args(current_language(), "cleanup.review_move", {{"trash", look.trash_name}});
            // Asks for the confirmation dialog only; nothing is moved from here.
            if (delete_button(p, "review", review, ImVec2(width, p.pt(30)), !facts.busy)) out.review = true;
        } else {
            gap(p, 2);
            const std::string hint = facts.dragging
                                         ? tr_args(current_language(), "cleanup.drop_hint", {{"trash", look.trash_name}})
                                         : tr(current_language(), "cleanup.drag_hint");
            label(p, true, SMALL_TEXT_POINTS, theme.text_weak, hint);
        }
        if (facts.elsewhere > 0) {
            gap(p, 4);
            label(p, true, SMALL_TEXT_POINTS, theme.text_weak, tr_plural("cleanup.elsewhere", facts.elsewhere));
        }
        // True exactly when at least one of the spinners below is drawn. A put-back alone disables
        // the buttons but shows no spinner.
        out.animating = facts.checking || facts.done.has_value();
        if (facts.checking) spinner_line(p, theme.text_weak, tr(current_language(), "cleanup.checking"));
        if (facts.done) {
            // Shows the item being worked on, not the number finished, and stops at the total. Of
            // 3 items, 0 handled shows 1, and 3 handled still shows 3.
            const std::uint64_t shown_done = std::min(*facts.done + 1, facts.total);
            spinner_line(p, theme.text,
                         tr_args(current_language(), "cleanup.moving",
                                 {{"done", std::to_string(shown_done)}, {"total", std::to_string(facts.total)},
                                  {"trash", look.trash_name}}));
            if (facts.waiting_for) {
                gap(p, 2);
                // Wrapped, because an item's name can be longer than the fixed panel width.
                wrapped_label(p, theme.text_weak, tr_args_current("cleanup.waiting_for", {"name", *facts.waiting_for}),
                              width);
            }
        }
        if (facts.put_back_count) {
            gap(p, 2);
            // ctrl_text already ends in its separator, so "Ctrl+" gives "(Ctrl+Z)".
            const std::string link = tr_plural("cleanup.put_back", *facts.put_back_count) + " (" + look.ctrl_text + "Z)";
            ImFont* font = p.font(true);
            const float px = p.pt(SMALL_TEXT_POINTS);
            const ImVec2 e = measure(font, px, link);
            const ImVec2 at = ImGui::GetCursorScreenPos();
            // The ID is a fixed string and not the link text, since the text changes with the
            // count while a running move adds items, and a changed ID would lose a press in
            // progress.
            const WidgetResponse r = pressable(ImGui::GetID("##put_back"), e.x, e.y,
                                               {WidgetRole::Button, true, std::nullopt, std::nullopt, link});
            if (r.clicked) out.put_back = true;
            const bool hot = r.hovered;
            if (hot) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
            const Color32 color = theme.dark ? rgb(120, 170, 255) : rgb(30, 90, 200);
            ImDrawList* draw = ImGui::GetWindowDrawList();
            draw->AddText(font, px, at, to_imgui(color), link.c_str(), link.c_str() + link.size());
            if (hot) draw->AddLine(ImVec2(at.x, at.y + e.y), ImVec2(at.x + e.x, at.y + e.y), to_imgui(color), 1.0f);
        }
        // The whole frame takes node drops.
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        // The frame fits its content one frame late: when the content changed size, ask for
        // the frame that shows it whole.
        const float wanted = window->DC.CursorMaxPos.y - window->Pos.y + window->WindowPadding.y;
        // Half a pixel of slack keeps rounding differences from asking for a new frame without
        // end.
        out.relayout = std::abs(wanted - window->Size.y) > 0.5f;
        // The custom form takes a rectangle and an ID, since a window is not an item that the
        // usual drop target could attach to.
        if (ImGui::BeginDragDropTargetCustom(window->Rect(), window->ID)) {
            // Without extra flags ImGui hands the payload over only when the mouse is released, so
            // `dropped` stays empty while a node merely hovers.
            if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(NODE_DRAG_PAYLOAD)) {
                out.dropped = read_node_payload(payload->Data, payload->DataSize);
            }
            ImGui::EndDragDropTarget();
        }
    }
    // End is called even when Begin returned false, and the pops must match the four style
    // variables and two colours pushed above.
    ImGui::End();
    ImGui::PopStyleVar(4);
    ImGui::PopStyleColor(2);
    return out;
}

// Title and count share a 24 point row, each centred by its own text size, and the total size is
// set against the right edge. The row is then claimed as a whole.
void cleanup_card_header(std::uint64_t count, std::uint64_t bytes, const CleanupLook& look, float width) {
    const Pen p{look};
    const ThemeColors& theme = look.theme;
    const float left = ImGui::GetCursorScreenPos().x;
    const float top = ImGui::GetCursorScreenPos().y;
    const float h = p.pt(24);
    ImGui::SetCursorScreenPos(ImVec2(left, top + (h - p.pt(17)) / 2));
    label(p, false, 17, theme.text_strong, tr(current_language(), "cleanup.title"));
    ImGui::SameLine(0, p.pt(8));
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top + (h - p.pt(BODY_TEXT_POINTS)) / 2));
    label(p, false, BODY_TEXT_POINTS, theme.text_weak, tr_plural("cleanup.items", count));
    label_right(p, false, 17, theme.text_strong, format_size(bytes), left + width, top, h);
    ImGui::SetCursorScreenPos(ImVec2(left, top + h));
    // Claims the full width and extends the layout to the row's bottom, which moving the cursor
    // alone does not do.
    ImGui::Dummy(ImVec2(width, 0));
}

// Works inwards from both ends: name and count from the left, buttons and size from the right. The
// two slots are written only on a click, so the same pair can be passed for every row without one
// row wiping out another's answer.
void cleanup_card_row(const CleanupCardRow& row, bool busy, const CleanupLook& look, float width,
                      std::optional<std::size_t>& review_queue, std::optional<std::size_t>& clear_queue) {
    const Pen p{look};
    const ThemeColors& theme = look.theme;
    // Every row uses the button IDs "review" and "clear"; the pushed index keeps them apart, or
    // ImGui would mix up the rows' clicks.
    ImGui::PushID(static_cast<int>(row.scan_index));
    const float left = ImGui::GetCursorScreenPos().x;
    const float top = ImGui::GetCursorScreenPos().y;
    const float h = p.pt(30);
    // Name cell: the scan's name cut to fit, then its item count.
    const float cell = std::max(width - p.pt(260), p.pt(80));
    ImFont* body = p.font(false);
    ImFont* small = p.font(true);
    const std::string count = tr_plural("cleanup.items", row.count);
    const float count_w = measure(small, p.pt(SMALL_TEXT_POINTS), count).x;
    // The count is never cut; the name gives way. In a 340 pixel cell with a count 50 wide, at one
    // pixel per point, the name gets 340 - 50 - 6 = 284.
    const std::string name = fit_screen_text(*body, p.pt(BODY_TEXT_POINTS), row.name,
                                      std::max(cell - count_w - p.pt(6), p.pt(20)));
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 ne = measure(body, p.pt(BODY_TEXT_POINTS), name);
    draw->AddText(body, p.pt(BODY_TEXT_POINTS), ImVec2(left, std::floor(top + (h - ne.y) / 2)), to_imgui(theme.text_strong),
                  name.c_str(), name.c_str() + name.size());
    const ImVec2 ce = measure(small, p.pt(SMALL_TEXT_POINTS), count);
    // Follows the name as drawn, after cutting, so a short name has its count close by.
    draw->AddText(small, p.pt(SMALL_TEXT_POINTS), ImVec2(left + ne.x + p.pt(6), std::floor(top + (h - ce.y) / 2)),
                  to_imgui(theme.text_weak), count.c_str(), count.c_str() + count.size());
    // Records the full name, although the drawn one may be shortened.
    record_widget_info({WidgetRole::Label, true, std::nullopt, std::nullopt, row.name + ", " + count});
    // Right end, right to left: review, clear, size.
    const std::string review = tr_args(current_language(), "cleanup.review_move", {{"trash", look.trash_name}});
    const float review_w = measure(body, p.pt(BUTTON_TEXT_POINTS), review).x + p.pt(24);
    const float review_h = p.pt(28);
    ImGui::SetCursorScreenPos(ImVec2(left + width - review_w, top + (h - review_h) / 2));
    if (delete_button(p, "review", review, ImVec2(review_w, review_h), !busy)) review_queue = row.scan_index;
    const std::string clear = tr(current_language(), "cleanup.clear");
    const float clear_w = small_button_width(p, clear);
    // Worked out from the right: in a row 600 wide with buttons of 120 and 40 at one pixel per
    // point, clear starts at 434 and the size text ends at 426.
    const float clear_x = left + width - review_w - p.pt(6) - clear_w;
    if (small_button(p, "clear", clear, !busy, false, ImVec2(clear_x, top + (h - ImGui::GetFrameHeight()) / 2)))
        clear_queue = row.scan_index;
    label_right(p, false, BODY_TEXT_POINTS, theme.text_strong, format_size(row.bytes), clear_x - p.pt(8), top, h);
    // The buttons have moved the cursor, so it is set back to the left edge under the row before
    // the row's space is claimed.
    ImGui::SetCursorScreenPos(ImVec2(left, top + h));
    ImGui::Dummy(ImVec2(width, 0));
    ImGui::PopID();
}

}  // namespace qf
