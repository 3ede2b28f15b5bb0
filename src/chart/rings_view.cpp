#include "chart/rings_view.h"

#include <imgui.h>

#include <cfloat>
#include <cmath>

#include "chart/chart_context.h"
#include "chart/chart_response.h"
#include "chart/nav_buttons.h"
#include "ui/ctrl_key_text.h"
#include "chart/scan_disk.h"
#include "cleanup/cleanup_panel.h"
#include "cleanup/cleanup_state.h"
#include "core/disks.h"
#include "core/filter.h"
#include "cleanup/protection.h"
#include "cleanup/scanned_item.h"
#include "core/tree_query.h"
#include "panels/panels_state.h"
#include "rings/chart_actions.h"
#include "rings/chart_settings.h"
#include "rings/context_menu.h"
#include "rings/sunburst_geometry.h"
#include "ui/focus_path.h"
#include "ui/menu_key.h"
#include "core/drag_payload.h"
#include "rings/rings_tooltip.h"
#include "rings/sunburst_painter.h"
#include "rings/view_layout.h"
#include "settings/format.h"
#include "settings/node_label.h"
#include "settings/text_lookup.h"
#include "core/shell_actions.h"
#include "ui/panels.h"
#include "ui/ui_state.h"
#include "ui/widget_info.h"

namespace qf {
namespace {

// What this frame asks of the view. Collected while the chart and its overlays are drawn and
// carried out at the end, so a click sees the layout it was made on.
struct ChartActions {
    bool back = false;  // the back button
    bool up = false;    // the centre disc, the up button
    std::optional<std::uint32_t> zoom;    // a click on a segment
    std::optional<std::uint32_t> select;  // a click on a file-like segment
    // The context menu's choices; the refresh button also asks for a rescan.
    std::optional<std::uint32_t> zoom_target, rescan_target, queue_target;
    std::optional<std::optional<std::string>> queue_verdict;  // the menu's protection answer, when it came in time
};

std::uint64_t size_or_own(SizeView sizes, const ScanTree& tree, std::uint32_t node) {
    return node < sizes.size() ? sizes[node] : tree.nodes[node].size;
}

constexpr float EMPTY_TEXT_GAP = 14;  // points between the centre disc and the empty chart's words

// "Empty" for an empty folder, "Nothing matches the filter" when the filter hides everything.
// It stands below the centre disc, clear of its outline, at every scale.
void draw_empty_state(const ChartContext& c, ImDrawList* draw, ChartRect rect) {
    const std::string text = tr_current(is_active(c.filter) ? "rings.no_match" : "rings.empty");
    ImFont* font = c.ui.fonts.body ? c.ui.fonts.body : ImGui::GetFont();
    const float ppp = c.ui.pixels_per_point;
    const float size = 15.0f * ppp;
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str(), text.c_str() + text.size());
    const ChartGeometry geo = chart_geometry(rect, effective_rings(c.settings.rings), ppp);
    const ImVec2 at(std::round(geo.cx - extent.x * 0.5f), std::round(geo.cy + geo.hole + EMPTY_TEXT_GAP * ppp));
    draw->AddText(font, size, at, to_imgui(c.ui.theme.text_weak), text.c_str(), text.c_str() + text.size());
}

// A fixed floating area at `at` in the popup frame, above every panel, for one frame.
template <class Content>
void floating_area(const char* id, ImVec2 at, Content content) {
    ImGui::SetNextWindowPos(at);
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoDecoration |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_AlwaysAutoResize;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, ImGui::GetStyle().PopupRounding);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_PopupBg));
    if (ImGui::Begin(id, nullptr, flags)) content();
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

// Reveal, open or copy the path of the menu's node; the shell hands the first two to the desktop.
void carry_out_shell_request(ShellRequest request, const MenuFacts& facts, ChartEffects& fx) {
    if (request == ShellRequest::None || !facts.path) return;
    switch (request) {
    case ShellRequest::Reveal: fx.reveal = *facts.path; break;
    case ShellRequest::Open: fx.open = *facts.path; break;
    case ShellRequest::CopyPath: ImGui::SetClipboardText(facts.path->string().c_str()); break;
    case ShellRequest::None: break;
    }
}

void dispatch(ChartContext& c, const ChartActions& actions, double now, ChartEffects& fx) {
    ViewState& view = c.view;
    const std::vector<ScanRecord>& scans = c.scans;
    if (actions.queue_target) {
        fx.queue_node = actions.queue_target;
        fx.queue_verdict = actions.queue_verdict;
    }
    if (actions.rescan_target) fx.rescan_node = actions.rescan_target;
    if (actions.back) {
        navigate_back(view, scans, c.settings, now);
    } else if (actions.up) {
        navigate_up(view, scans, c.settings, now);
    } else if (actions.zoom || actions.zoom_target) {
        navigate_to(view, scans, c.settings, actions.zoom ? *actions.zoom : *actions.zoom_target, now, true);
    }
    // After the zoom, so a clicked file stays selected (and raised) in its folder.
    if (actions.select) view.chart_selection = *actions.select;
}

}  // namespace

std::string chart_label(const ScanTree& tree, SizeView total_sizes, std::uint32_t focus,
                        std::optional<std::uint32_t> selection) {
    const std::string size = format_size(size_or_own(total_sizes, tree, focus));
    const std::string name = node_label(tree.nodes, focus);
    if (selection && *selection != focus && *selection < tree.nodes.size()) {
        const std::string selected_size = format_size(size_or_own(total_sizes, tree, *selection));
        const std::string selected = node_label(tree.nodes, *selection);
        // Names last: a name is filled in as typed, never read for placeholders.
        return tr_args(current_language(), "a11y.chart_selected",
                       {{"size", size}, {"selected_size", selected_size}, {"name", name}, {"selected", selected}});
    }
    return tr_args(current_language(), "a11y.chart", {{"size", size}, {"name", name}});
}

ChartEffects rings_view(ChartContext& c, const PanelRect& area, double now) {
    ChartEffects fx;
    ViewState& view = c.view;
    const std::vector<ScanRecord>& scans = c.scans;
    const Settings& settings = c.settings;
    const ChartRect rect{area.x, area.y, area.x + area.w, area.y + area.h};

    const ScanTree* tree = current_tree(view, scans);
    WidgetInfo label{WidgetRole::Chart, true, std::nullopt, std::nullopt, {}};
    if (tree) label.label = chart_label(*tree, total_sizes(view), view.focus, view.chart_selection);
    const ChartResponse response = chart_interaction(rect, std::move(label));
    if (tree) refresh_layout_cache(view, scans, settings);

    // The three animations, evaluated from the clock; frames are asked for only while one moves.
    const AnimatedPose animated = animate_view(view.view_transition, now, is_cyclic(settings.palette));
    const RaiseFrame raise = step_raise_anims(view.raise_anims, view.chart_selection, now, settings.anim_secs);
    const float intro = intro_progress(now, view.view_reset_time);
    if (animated.running || raise.moving || intro < INTRO_DONE) request_repaint(c.ui, 0);
    // The zoom's end lays the chart out from the focus alone: drawn in this frame, and one more
    // frame asked for, as nothing else may come to show the settled picture.
    if (settle_layout_root(view, intro, animated.running)) {
        if (tree) refresh_layout_cache(view, scans, settings);
        request_repaint(c.ui, 0);
    }

    if (!tree || !view.layout_cache.segments) return fx;
    const ScanRecord& record = scans[*view.current_scan];
    const LayoutCache& cache = view.layout_cache;
    const std::span<const RingSegment> segments(*cache.segments);

    // No pointer for the painter during a zoom or a drag: nothing is highlighted, clicked or
    // explained then.
    const bool payload = ImGui::GetDragDropPayload() != nullptr;
    std::optional<Point2> pointer;
    if (!payload && !animated.running && response.hovered) pointer = response.pointer;

    SunburstInput input;
    input.disk_total = scan_disk_total(c.disks, record.target.root);
    input.list_hover = c.panels.list_hover;
    input.chart_selection = view.chart_selection;
    input.tree = tree;
    input.sizes = view.filtered_sizes;
    refresh_queue_coverage(view.queue_coverage, record);
    input.queue_coverage = &view.queue_coverage;
    input.segments = segments;
    input.layout_focus = cache.layout_focus;
    input.settings = &settings;
    input.raised = raise.raised;
    input.pose = animated.pose;
    input.pointer = pointer;
    input.intro = intro;
    input.ppp = c.ui.pixels_per_point;
    const FontSet& fonts = c.ui.fonts;
    const float ppp = c.ui.pixels_per_point;
    // Sharp rotated glyphs come from the unhinted face on ordinary displays; on dense ones the
    // proportional face is sharp enough.
    input.label_fonts = {fonts.body, 11.0f * ppp, ppp < 1.75f ? fonts.arc_label : fonts.body, 11.0f * ppp,
                         12.0f * ppp};
    input.text_font = fonts.body;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(ImVec2(rect.x0, rect.y0), ImVec2(rect.x1, rect.y1), true);
    const HoverTarget hover = paint_sunburst(draw, rect, input, c.ui.theme.panel_bg, c.ui.theme.text);
    if (view.focus >= view.filtered_sizes.size() || view.filtered_sizes[view.focus] == 0) draw_empty_state(c, draw, rect);
    draw->PopClipRect();

    // Drag: the node under the pointer when the drag began, if it is a real item on disk.
    if (view.drag_source && *view.drag_source < tree->nodes.size() && node_path(tree->nodes, *view.drag_source) &&
        ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) {
        const NodeDragPayload carried = node_drag_payload(record, *view.drag_source);
        ImGui::SetDragDropPayload(NODE_DRAG_PAYLOAD, &carried, sizeof carried, ImGuiCond_Once);
        ImGui::EndDragDropSource();
    }
    if (!response.dragging) view.drag_source = drag_source_of(hover, segments, cache.layout_focus);
    view.chart_hover = drag_source_of(hover, segments, cache.layout_focus);

    if (pointer && hover.kind != HoverKind::Nothing) {
        const bool at_tree_root = hover.kind == HoverKind::Centre && tree->nodes[cache.layout_focus].parent == NO_NODE;
        if (!at_tree_root) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        const float offset = 16.0f * c.ui.pixels_per_point;
        floating_area("##chart_tooltip", ImVec2(pointer->x + offset, pointer->y + offset), [&] {
            rings_tooltip(*tree, view.filtered_sizes, segments, cache.layout_focus, hover,
                          TipLook{fonts.small, nullptr, c.ui.theme}, c.ui.pixels_per_point);
        });
    }

    ChartActions actions;
    if (response.clicked) {
        const ChartClick click = click_action(hover, segments, tree->nodes);
        actions.up = click.up;
        actions.zoom = click.zoom;
        actions.select = click.select;
    }
    if (response.secondary_clicked) view.menu_target = menu_target_of(hover, segments, cache.layout_focus);
    // The Menu key and Shift+F10 open the menu of the chart's selection (else of the node in
    // the centre), at the chart's centre, while the chart has the keys.
    if (chart_has_keys() && menu_key_pressed(c.ui.keys)) {
        view.menu_target = view.chart_selection.value_or(cache.layout_focus);
        ImGui::OpenPopup("##chart_menu");
        ImGui::SetNextWindowPos(ImVec2((rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2));
    }
    // The chart is still ImGui's last item here, so the menu opens on it at the pointer.
    if (view.menu_target && *view.menu_target < tree->nodes.size() && ImGui::BeginPopupContextItem("##chart_menu")) {
        const std::uint32_t node = *view.menu_target;
        // Asked of a worker once per opening: the answers may wait on the disk.
        if (!view.menu_facts || view.menu_facts->node != node) {
            // The protection verdict is about the item as the scan saw it, reached from the
            // scan's root with no link followed.
            view.menu_facts = open_menu_facts(
                *tree, node,
                MenuJudges{is_launchable, [item = scanned_item(record, node)](const std::filesystem::path&) {
                               return item ? protected_reason(*item)
                                           : std::optional<std::string>(
                                                 tr(current_language(), protection_key(ProtectionReason::Changed)));
                           }},
                c.repaint);
            // A new popup is measured in its first frame and shown in the next; once the
            // pointer rests nothing else would ask for that frame.
            request_repaint(c.ui, 0);
        }
        // An answer changes the menu's entries, and so its size: measured now, shown next frame.
        if (take_menu_answer(*view.menu_facts)) request_repaint(c.ui, 0);
        if (view.menu_facts->pending) request_repaint(c.ui, 1.0 / 30.0);  // the spinners turn
        MenuSlots slots;
        rings_context_menu(*tree, view.filtered_sizes, cache.layout_focus, *view.menu_facts,
                           c.rescan_name.has_value(), slots, MenuLook{fonts.small, c.ui.theme, ppp, now});
        ImGui::EndPopup();
        actions.zoom_target = slots.zoom_target;
        actions.rescan_target = slots.rescan_target;
        actions.queue_target = slots.queue_target;
        if (view.menu_facts->protection_known) actions.queue_verdict = view.menu_facts->protected_reason;
        carry_out_shell_request(slots.shell, *view.menu_facts, fx);
    } else {
        view.menu_facts.reset();
    }

    // Overlays, in order: the navigation buttons, the drag label, the cleanup panel. The
    // buttons sit in windows of their own above the chart, so they win the hover over it. The
    // notice box follows the chart in the rings page.
    NavActions nav;
    nav_buttons(c, area, c.rescan_name.has_value(), nav);
    actions.back = nav.back;
    actions.up = actions.up || nav.up;
    if (nav.rescan_target) actions.rescan_target = nav.rescan_target;
    if (payload && response.pointer) {
        // ImGui has no grabbing hand; the pointing hand stands for it.
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        const ImGuiPayload* held = ImGui::GetDragDropPayload();
        const auto carried = held && held->IsDataType(NODE_DRAG_PAYLOAD) ? read_node_payload(held->Data, held->DataSize)
                                                                          : std::nullopt;
        if (const auto node = carried ? dropped_node(*carried, &record) : std::nullopt) {
            const std::string label = drag_label_text(*tree, *node, total_sizes(view));
            floating_area("##chart_drag_label", ImVec2(response.pointer->x + 14.0f * ppp, response.pointer->y + 10.0f * ppp),
                          [&] { drag_label_body(label, c.ui.theme); });
        }
    }

    // The cleanup panel over the chart's bottom-right corner, then what it asked for.
    const bool node_dragged = payload && ImGui::GetDragDropPayload()->IsDataType(NODE_DRAG_PAYLOAD);
    const CleanupLook look{c.ui.pixels_per_point, &fonts, c.ui.theme, trash_display_name(), ctrl_key_text()};
    set_focus_region(FocusRegion::CleanupPanel);
    const CleanupPanelRequests panel = cleanup_panel(
        cleanup_panel_facts(c.cleanup, scans, *view.current_scan, node_dragged), look, rect.x1, rect.y1);
    set_focus_region(FocusRegion::Page);
    fx.cleanup_panel = panel;

    dispatch(c, actions, now, fx);
    return fx;
}

}  // namespace qf
