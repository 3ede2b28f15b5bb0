/*
 * Draws one frame of the cleanup confirmation with ImGui and hands back the clicks; the queue
 * itself is not touched here. The content is laid out from top to bottom with the cursor moved by
 * hand: title, totals, clipped list, notes, footnote, buttons. Row data arrives ready in the
 * state, and the risk lookup adds the reason shown on a risky row. The height of all but the list
 * is measured at the end of a frame and stored in the state, where the next frame reads it to size
 * the list, so a change of layout reaches the list one frame later.
 */
#include "cleanup/confirm_dialog.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "cleanup/confirm_risk.h"
#include "settings/format.h"
#include "settings/text_lookup.h"
#include "ui/button.h"
#include "ui/pressable.h"
#include "ui/screen_text.h"
#include "ui/small_icon.h"
#include "ui/tick_box.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

// Keeps only a reference to the look, so it must not outlive the one passed to
// show_cleanup_confirm. It is built anew on the stack for each frame.
struct Ctx {
    const CleanupLook& look;
    float pt(float points) const { return look.pt(points); }
    ImFont* font(bool small) const { return look.font(small); }
};

// Measures a single unwrapped line: no width limit and a wrap width of 0. `px` is a final pixel
// size, so callers convert from points first.
ImVec2 text_size(ImFont* font, float px, const std::string& text) {
    return font->CalcTextSizeA(px, FLT_MAX, 0.0f, text.c_str(), text.c_str() + text.size());
}

// One line of plain text at the cursor, in `font` at `points`, cut to `max_width` pixels.
void text_line(const Ctx& c, ImFont* font, float points, Color32 color, const std::string& text,
               float max_width = FLT_MAX) {
    const float px = c.pt(points);
    // Without a limit the text is only made fit for the screen. The measuring and the painting
    // below both use this shortened string, so the reserved space matches what is seen.
    const std::string shown = max_width < FLT_MAX ? fit_screen_text(*font, px, text, max_width) : screen_text(text);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 size = text_size(font, px, shown);
    ImGui::GetWindowDrawList()->AddText(font, px, at, to_imgui(color), shown.c_str(), shown.c_str() + shown.size());
    // AddText only paints and leaves the cursor where it was. This item reserves the space, which
    // moves the layout on and gives an enclosing group its size. Empty text still takes one pixel
    // of width.
    ImGui::Dummy(ImVec2(std::max(size.x, 1.0f), px));
}

// Unlike text_line, this goes through ImGui's own text item, so long text breaks into lines and
// the layout grows by their real height.
void wrapped_text(const Ctx& c, Color32 color, const std::string& text, float width) {
    ImGui::PushFont(c.font(true));
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(color));
    // The wrap position is an x inside the window, not a width, so the cursor's x is added. Inside
    // an indented note the cursor already stands further right.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

// ImGui adds the item spacing after each item, so it is taken off here to leave exactly `points`.
// With a spacing of 4 pixels and 10 points at one pixel each, the item is 6 high and the gap 10.
// Under the dialog's zero spacing nothing is taken off.
void space(const Ctx& c, float points) { ImGui::Dummy(ImVec2(1, c.pt(points) - ImGui::GetStyle().ItemSpacing.y)); }

// The trash-can pictogram in a 22 x 22 point box.
void paint_trash_can(ImDrawList* draw, ImVec2 min, float box, Color32 color) {
    // All coordinates are in twentieths of the box, measured from its centre. A 22-pixel box gives
    // e = 1.1, so the lid line of 13 units is 14.3 pixels long.
    const float e = box / 20.0f;
    const ImVec2 c(min.x + box / 2, min.y + box / 2);
    const ImU32 col = to_imgui(color);
    // The lower bounds on this width and on the slats keep the strokes visible when the box is
    // small.
    const float w = std::max(1.6f * e, 1.2f);
    draw->AddLine(ImVec2(c.x - 6.5f * e, c.y - 4.5f * e), ImVec2(c.x + 6.5f * e, c.y - 4.5f * e), col, w);
    draw->AddRect(ImVec2(c.x - 2.6f * e, c.y - 7.2f * e), ImVec2(c.x + 2.6f * e, c.y - 4.5f * e), col,
                  std::round(1.5f * e), 0, w);
    draw->AddRect(ImVec2(c.x - 5.2f * e, c.y - 4.5f * e), ImVec2(c.x + 5.2f * e, c.y + 7.2f * e), col,
                  std::round(2.0f * e), 0, w);
    const float slat = std::max(1.3f * e, 1.0f);
    for (const float dx : {-1.9f * e, 1.9f * e})
        draw->AddLine(ImVec2(c.x + dx, c.y - 1.6f * e), ImVec2(c.x + dx, c.y + 4.4f * e), col, slat);
}

// A button of the dialog's look: the body face at the buttons' size.
bool dialog_button(const Ctx& c, const char* id, const std::string& text, ImVec2 size, ButtonLook look) {
    // `look` is a copy, so the caller's is unchanged. Font and size are overwritten here; code
    // that works out a button's width has to measure with the same two values.
    look.font = c.font(false);
    look.font_px = c.pt(BUTTON_TEXT_POINTS);
    return button(id, text, size, look);
}

// A frameless "×" button of `box` points, with a hover text.
bool cross_button(const Ctx& c, const char* id, float box, float points, const std::string& hint, float radius) {
    // The button gets the hint as its text, and the cross is painted afterwards, so it lies on top
    // of whatever the button drew.
    ButtonLook look;
    look.framed = false;
    look.icon_only = true;
    look.radius = c.pt(radius);
    const bool clicked = button(id, hint, ImVec2(c.pt(box), c.pt(box)), look);
    // These read the last item, so nothing may be submitted between the button and here.
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    const std::string cross = "\u00D7";
    ImFont* font = c.font(false);
    const float px = c.pt(points);
    const ImVec2 extent = text_size(font, px, cross);
    // Centred on both axes: a button from x = 100 to 122 and a cross 8 wide put the cross at (100
    // + 122 - 8) / 2 = 107.
    ImGui::GetWindowDrawList()->AddText(font, px, ImVec2((min.x + max.x - extent.x) / 2, (min.y + max.y - extent.y) / 2),
                                        to_imgui(c.look.theme.text), cross.c_str(), cross.c_str() + cross.size());
    // Painting the cross added no item, so the hover test still refers to the button. The "%s"
    // keeps a percent sign in the hint from being read as a format.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", hint.c_str());
    return clicked;
}

// A note in its own frame as wide as the dialog.
template <class Body>
void note_frame(const Ctx& c, Color32 fill, Color32 border, Body body) {
    // The frame's height is known only once the body has been laid out, yet the frame must lie
    // beneath it. So the body is drawn into channel 1, the frame afterwards into channel 0, and
    // the merge puts 0 first. Channel splits of one draw list cannot be nested, so a body must not
    // split this list again.
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->ChannelsSplit(2);
    draw->ChannelsSetCurrent(1);
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = c.pt(CONFIRM_WIDTH);
    // The group turns padding and body into one item, whose lower edge then gives the height of
    // the frame.
    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(width, c.pt(8) - ImGui::GetStyle().ItemSpacing.y));
    ImGui::Indent(c.pt(10));
    // The body is told the width left between the 10-point indents on both sides: 520 - 20 = 500
    // points.
    body(width - c.pt(20));
    ImGui::Unindent(c.pt(10));
    ImGui::Dummy(ImVec2(width, c.pt(8) - ImGui::GetStyle().ItemSpacing.y));
    ImGui::EndGroup();
    // Only the lower edge is taken from the group. The width stays fixed, so a body that is too
    // wide does not stretch the frame.
    const ImVec2 end = ImGui::GetItemRectMax();
    draw->ChannelsSetCurrent(0);
    draw->AddRectFilled(start, ImVec2(start.x + width, end.y), to_imgui(fill), c.pt(8));
    draw->AddRect(start, ImVec2(start.x + width, end.y), to_imgui(border), c.pt(8), 0, 1.0f);
    draw->ChannelsMerge();
}

// Used for the stripe of rows that are neither risky nor marked with caution.
Color32 accent_of(const ThemeColors& theme) { return theme.dark ? rgb(82, 138, 244) : rgb(42, 92, 198); }

// The list's height: at most its fixed cap, and never more than the window leaves once the
// header, the notes and the buttons (as tall as they were last drawn) have their room, so those
// always show; a short window scrolls the list instead.
float confirm_list_room(const ConfirmState& state, const CleanupLook& look) {
    // Worked at one pixel per point: a 600 high window, 16 of padding, a gap of 8 and 250 of
    // chrome leave 600 - 32 - 16 - 250 = 302 for the list. A 700 high window leaves 402, which is
    // cut to 320. The lower bound also catches a negative result.
    const float window_h = ImGui::GetMainViewport()->Size.y;
    const float room = window_h - 2 * ImGui::GetCurrentWindow()->WindowPadding.y - 2 * look.pt(CONFIRM_WINDOW_GAP) - state.chrome_px;
    return std::clamp(room, look.pt(CONFIRM_LIST_MIN), look.pt(CONFIRM_LIST_MAX));
}

}  // namespace

// Picks the wording by how many items the Trash cannot take. Of 5 items, 0 risky gives the move
// text with 5, 2 risky gives the mixed text with 2, and 5 risky gives the delete text with 5. The
// mixed text counts the risky items, not the whole queue.
std::string confirm_button_text(std::size_t count, std::size_t risky_count, const std::string& trash_name) {
    if (risky_count == 0) return tr_plural("modal.move_button", count, {{"trash", trash_name}});
    if (risky_count < count) return tr_plural("modal.delete_and_move_button", risky_count, {{"trash", trash_name}});
    return tr_plural("modal.delete_button", risky_count, {{"trash", trash_name}});
}

ConfirmFrame show_cleanup_confirm(ConfirmState& state, const CleanupLook& look) {
    const Ctx c{look};
    // Clicks are only noted here and drawing goes on to the end, so every push meets its pop and
    // the height is measured in a frame with a click too.
    ConfirmFrame out;
    const ConfirmRows& rows = state.rows;
    const ThemeColors& theme = look.theme;
    // While a long queue's rows are being made, the dialog shows the count and waits.
    const bool listing = state.listing.has_value() || !rows.built;
    // The rows cannot be counted while they are being made, so the queue's snapshot stands in for
    // them.
    const std::size_t count = listing ? state.queue_snapshot.size() : rows.rows.size();
    // The cap keeps the unsigned subtraction below from wrapping: 4 risky entries against 3 rows
    // would count as 3, leaving 0 for the Trash.
    const std::size_t risky_count = std::min(state.risky.size(), count);
    const std::size_t to_trash = count - risky_count;
    const float width = c.pt(CONFIRM_WIDTH);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float top = ImGui::GetCursorScreenPos().y;
    // With no spacing, heights add up to exactly the points asked for, which the row pitch and the
    // height measured at the end rely on.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));

    // Title row.
    {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float row_h = c.pt(28);
        paint_trash_can(draw, ImVec2(at.x, at.y + (row_h - c.pt(22)) / 2), c.pt(22), DELETE_COLOR);
        // A single item that can go to the Trash is enough for the move title; the permanent one
        // needs `to_trash` to be 0.
        const std::string title = to_trash > 0 ? tr_args(current_language(), "modal.move_title", {{"trash", look.trash_name}})
                                               : tr(current_language(), "modal.delete_perm_title");
        ImFont* font = c.font(false);
        const float px = c.pt(19);
        const ImVec2 extent = text_size(font, px, title);
        draw->AddText(font, px, ImVec2(at.x + c.pt(26), at.y + (row_h - extent.y) / 2), to_imgui(theme.text_strong),
                      title.c_str(), title.c_str() + title.size());
        // The title was painted straight onto the draw list, so it is recorded by hand as a label.
        record_widget_info({WidgetRole::Label, true, std::nullopt, std::nullopt, title});
        ImGui::SetCursorScreenPos(ImVec2(at.x + width - c.pt(28), at.y));
        if (cross_button(c, "close", 28, 18, tr(current_language(), "common.close_esc"), 14)) out.close = true;
        ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + row_h));
        // Moving the cursor alone does not extend the window's content. An empty item at the new
        // place does, and the same pattern closes the later hand-placed blocks.
        ImGui::Dummy(ImVec2(width, 0));
    }

    // Totals.
    space(c, 10);
    {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // The number of items is known from the snapshot at once. Files and size need the finished
        // rows, so they show an ellipsis until then.
        const std::string cells[3][2] = {
            {tr(current_language(), "modal.items"), std::to_string(count)},
            {tr(current_language(), "modal.files"), listing ? "\u2026" : format_count(rows.files)},
            {tr(current_language(), "modal.total_size"), listing ? "\u2026" : format_size(rows.size)},
        };
        float x = at.x;
        float bottom = at.y;
        for (const auto& cell : cells) {
            // Each cell starts again at the common top, because the group before it left the
            // cursor below itself.
            ImGui::SetCursorScreenPos(ImVec2(x, at.y));
            ImGui::BeginGroup();
            text_line(c, c.font(true), SMALL_TEXT_POINTS, theme.text_weak, cell[0]);
            ImGui::Dummy(ImVec2(1, c.pt(2)));
            text_line(c, c.font(false), 14.5f, theme.text_strong, cell[1]);
            ImGui::EndGroup();
            // The next cell begins 28 points after the wider of label and value: a cell from x =
            // 20 to 60 puts it at 88, at one pixel per point.
            x = ImGui::GetItemRectMax().x + c.pt(28);
            bottom = std::max(bottom, ImGui::GetItemRectMax().y);
        }
        ImGui::SetCursorScreenPos(ImVec2(at.x, bottom));
        ImGui::Dummy(ImVec2(width, 0));
    }
    space(c, 10);
    {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        draw->AddLine(at, ImVec2(at.x + width, at.y), to_imgui(theme.border), 1.0f);
        ImGui::Dummy(ImVec2(width, 1));
    }
    space(c, 8);

    // The list: one row per queued item, only the visible ones drawn.
    const bool any_reason = !state.risky.empty();
    // The clipper needs equal rows, so one risky item makes all of them taller, with room for
    // name, path and reason. That gives a frame of 44 + 20 = 64 points and a pitch of 72; without
    // any risk it is 52 and 60.
    const float inner_h = c.pt(any_reason ? 44 : 32);
    const float frame_h = inner_h + c.pt(20);
    const float pitch = frame_h + c.pt(8);
    // The clipper spaces every row, the last included, by the pitch.
    const std::size_t shown_rows = rows.rows.size();
    // Three rows without risk ask for 3 x 60 = 180 points and get them if the window has room. Ten
    // would ask for 600 and scroll within the cap of 320.
    const float list_h = std::min(pitch * static_cast<float>(shown_rows), confirm_list_room(state, look));
    // ImGui takes a child height of 0 as "fill what is left", so an empty list is given one pixel
    // instead.
    ImGui::BeginChild("##confirm_items", ImVec2(width, std::max(list_h, 1.0f)), false, ImGuiWindowFlags_NoSavedSettings);
    {
        // The child has its own draw list, which clips to the scrolling area. Rows painted on the
        // outer `draw` would spill over the rest of the dialog.
        ImDrawList* list = ImGui::GetWindowDrawList();
        // Measured inside the child, so a visible scroll bar is already taken off.
        const float row_w = ImGui::GetContentRegionAvail().x;
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(shown_rows), pitch);
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                const ConfirmRow& row = rows.rows[static_cast<std::size_t>(i)];
                // Null for a row without risk. The pointer leads into `state.risky`, so it is good
                // only while that list stays unchanged, as it does during drawing.
                const RiskyItem* risk = risk_of(state, row.node);
                // Risk wins over caution when a row has both.
                const Color32 stripe = risk ? DANGER_COLOR : row.caution ? CAUTION_COLOR : accent_of(theme);
                // The rows share the ids "remove" and "##path"; the row number keeps them apart.
                ImGui::PushID(i);
                const ImVec2 at = ImGui::GetCursorScreenPos();
                list->AddRectFilled(at, ImVec2(at.x + row_w, at.y + frame_h), to_imgui(theme.bg_faint), c.pt(10));
                list->AddRect(at, ImVec2(at.x + row_w, at.y + frame_h), to_imgui(at_factor(theme.border, 0.75f)),
                              c.pt(10), 0, 1.0f);
                const float x0 = at.x + c.pt(12);
                const float y0 = at.y + c.pt(10);
                list->AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + c.pt(3.5f), y0 + inner_h), to_imgui(stripe), c.pt(2));
                paint_small_icon(list, x0 + c.pt(3.5f + 6 + 9), y0 + inner_h / 2, static_cast<SmallIcon>(row.icon),
                                 risk ? DANGER_COLOR : theme.text, look.ppp);
                // Stripe 3.5, gap 6, icon slot 18 and gap 6 put the text 33.5 points from the
                // stripe's left edge. The icon above is centred 9 points into its slot.
                const float text_x = x0 + c.pt(3.5f + 6 + 18 + 6);
                // The 24-point terms cancel out, leaving the row less 33.5 and 104 points. A
                // 520-point row gives 382.5, after which 54 points remain for the size before the
                // remove button's gap.
                const float text_w = std::max(row_w - c.pt(24) - c.pt(3.5f + 6 + 18 + 6) - c.pt(104) + c.pt(24), c.pt(120));
                // Lines of the text column, centred vertically.
                const float line_gap = c.pt(2);
                const float name_px = c.pt(13.5f);
                const float small_px = c.pt(SMALL_TEXT_POINTS);
                // Only lines that are present count. A name alone in a 32-point row starts (32 -
                // 13.5) / 2 = 9.25 points down.
                float block = name_px;
                if (!row.path.empty()) block += line_gap + small_px;
                if (risk) block += line_gap + small_px;
                float y = y0 + (inner_h - block) / 2;
                ImFont* body = c.font(false);
                ImFont* small = c.font(true);
                // The name may take 70 percent of the column, so a long one still leaves room for
                // the file count beside it.
                const std::string name = fit_screen_text(*body, name_px, row.label, text_w * 0.7f);
                list->AddText(body, name_px, ImVec2(text_x, y), to_imgui(theme.text_strong), name.c_str(),
                              name.c_str() + name.size());
                if (!row.files_text.empty()) {
                    const float nx = text_x + text_size(body, name_px, name).x + c.pt(4);
                    const std::string files = fit_text(*small, small_px, row.files_text, text_x + text_w - nx);
                    // Moved down by the difference of the two sizes, so the smaller text ends
                    // level with the name.
                    list->AddText(small, small_px, ImVec2(nx, y + (name_px - small_px)), to_imgui(theme.text_weak),
                                  files.c_str(), files.c_str() + files.size());
                }
                y += name_px + line_gap;
                if (!row.path.empty()) {
                    const std::string path = fit_screen_text(*small, small_px, row.path, text_w);
                    list->AddText(small, small_px, ImVec2(text_x, y), to_imgui(theme.text_weak), path.c_str(),
                                  path.c_str() + path.size());
                    // The painted path cannot be hovered, so an area of the same place and size is
                    // laid over it. Its tooltip shows the whole path, even where the row cuts it.
                    ImGui::SetCursorScreenPos(ImVec2(text_x, y));
                    if (hover_area("##path", std::max(text_w, 1.0f), small_px)) {
                        ImGui::BeginTooltip();
                        draw_plain_text(row.path);
                        ImGui::EndTooltip();
                    }
                    y += small_px + line_gap;
                }
                if (risk) {
                    const std::string reason = fit_text(*small, small_px, "\u26A0 " + risk->reason, text_w);
                    list->AddText(small, small_px, ImVec2(text_x, y), to_imgui(DANGER_COLOR), reason.c_str(),
                                  reason.c_str() + reason.size());
                }
                // Right end: the remove button, and the size to its left.
                const float right = at.x + row_w - c.pt(12);
                ImGui::SetCursorScreenPos(ImVec2(right - c.pt(22), y0 + (inner_h - c.pt(22)) / 2));
                // The answer is the row's place in this frame's rows, not its node, so it goes
                // stale once the rows are rebuilt or shortened.
                if (cross_button(c, "remove", 22, 15, tr(current_language(), "modal.remove_item"), 11))
                    out.answer.remove_index = static_cast<std::uint64_t>(i);
                const std::string size = format_size(row.size);
                const float size_px = c.pt(13);
                const ImVec2 se = text_size(body, size_px, size);
                list->AddText(body, size_px, ImVec2(right - c.pt(22) - c.pt(4) - se.x, y0 + (inner_h - se.y) / 2),
                              to_imgui(theme.text_weak), size.c_str(), size.c_str() + size.size());
                record_widget_info({WidgetRole::Label, true, std::nullopt, std::nullopt, row.label + ", " + size});
                // The step must equal the pitch given to the clipper, or the drawn rows would
                // drift from the places it worked out.
                ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + pitch));
                ImGui::Dummy(ImVec2(row_w, 0));
                ImGui::PopID();
            }
        }
        clipper.End();
    }
    ImGui::EndChild();

    // Notes.
    if (rows.any_caution) {
        space(c, 10);
        note_frame(c, at_factor(CAUTION_COLOR, 0.12f), at_factor(CAUTION_COLOR, 0.5f), [&](float w) {
            wrapped_text(c, CAUTION_COLOR,
                         "\u26A0 " + tr_args(current_language(), "modal.caution", {{"trash", look.trash_name}}), w);
        });
    }
    if (rows.any_cloud) {
        space(c, 10);
        note_frame(c, at_factor(CAUTION_COLOR, 0.12f), at_factor(CAUTION_COLOR, 0.5f),
                   [&](float w) { wrapped_text(c, CAUTION_COLOR, "\u2601 " + tr(current_language(), "modal.cloud"), w); });
    }
    // Also holds back the primary button below, since the number of risky items may still grow.
    const bool checking = listing || state.check != nullptr;
    if (checking) {
        space(c, 10);
        wrapped_text(c, theme.text_weak, tr_args(current_language(), "modal.checking", {{"trash", look.trash_name}}),
                     width);
        record_widget_info({WidgetRole::Label, true, std::nullopt, std::nullopt,
                            tr_args(current_language(), "modal.checking", {{"trash", look.trash_name}})});
    }
    if (risky_count > 0) {
        space(c, 10);
        note_frame(c, at_factor(DELETE_COLOR, 0.12f), at_factor(DELETE_COLOR, 0.75f), [&](float w) {
            const std::string risky = "\u26A0 " + tr_plural("modal.risky", risky_count, {{"trash", look.trash_name}});
            wrapped_text(c, DANGER_COLOR, risky, w);
            record_widget_info({WidgetRole::Label, true, std::nullopt, std::nullopt, risky});
            ImGui::Dummy(ImVec2(1, c.pt(4)));
            const std::string ack = tr_plural("modal.risky_ack", risky_count, {});
            // Gives the tick box a horizontal spacing again, in place of the dialog's zero.
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(c.pt(6), 0));
            ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(theme.text_strong));
            // The tick is read further down in the same frame, so the primary button follows it at
            // once.
            tick_box("##risky_ack", state.acknowledged, ack, theme);
            ImGui::PopStyleColor();
            ImGui::PopStyleVar();
        });
    }

    space(c, 12);
    {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        draw->AddLine(at, ImVec2(at.x + width, at.y), to_imgui(theme.border), 1.0f);
        ImGui::Dummy(ImVec2(width, 1));
    }
    space(c, 10);
    const std::string footnote =
        to_trash > 0 ? tr_args(current_language(), "modal.note_trash", {{"trash", look.trash_name}, {"cmd", look.ctrl_text}})
                     : tr_args(current_language(), "modal.note_perm", {{"trash", look.trash_name}});
    wrapped_text(c, theme.text_weak, footnote, width);
    space(c, 8);

    // Buttons, right to left: the primary at the right edge, Cancel to its left. Cancel is
    // drawn first so the keyboard meets it before the primary.
    {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const std::string primary = confirm_button_text(count, risky_count, look.trash_name);
        const std::string cancel = tr(current_language(), "modal.cancel");
        ImFont* font = c.font(false);
        const float pad = c.pt(14);
        // Measured with the font and size that dialog_button sets, so the text fits with 14 points
        // on either side.
        const float primary_w = text_size(font, c.pt(BUTTON_TEXT_POINTS), primary).x + 2 * pad;
        const float cancel_w = std::max(text_size(font, c.pt(BUTTON_TEXT_POINTS), cancel).x + 2 * pad, c.pt(72));
        const float h = c.pt(32);
        const float gap = c.pt(8);
        // Placed from the right edge: with a primary 180 wide and a Cancel of 72, Cancel starts at
        // 520 - 180 - 8 - 72 = 260 points.
        ImGui::SetCursorScreenPos(ImVec2(at.x + width - primary_w - gap - cancel_w, at.y));
        ButtonLook quiet;
        quiet.text = theme.text;
        quiet.radius = c.pt(8);
        // Where the focus starts, so Enter alone never confirms anything.
        quiet.focus_start = true;
        if (dialog_button(c, "cancel", cancel, ImVec2(cancel_w, h), quiet)) out.close = true;
        // Needs a finished check, and the tick as well if anything is risky. Without risky items
        // an old tick makes no difference.
        const bool enabled = !checking && (risky_count == 0 || state.acknowledged);
        ImGui::SetCursorScreenPos(ImVec2(at.x + width - primary_w, at.y));
        ButtonLook accent;
        accent.kind = ButtonKind::Accent;
        accent.fill = DELETE_COLOR;
        accent.radius = c.pt(8);
        accent.enabled = enabled;
        if (dialog_button(c, "primary", primary, ImVec2(primary_w, h), accent)) out.answer.confirmed = true;
        ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + h));
        ImGui::Dummy(ImVec2(width, 0));
    }
    ImGui::PopStyleVar();
    // Takes off the same height that was given to the child, with its one-pixel minimum. A dialog
    // 552 high with a list of 302 stores 250.
    state.chrome_px = ImGui::GetCursorScreenPos().y - top - std::max(list_h, 1.0f);
    return out;
}

}  // namespace qf
