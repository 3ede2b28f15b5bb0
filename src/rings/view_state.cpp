/*
 * Moves the view between scans and folders and keeps its size tables matched to the current tree.
 * Selecting a scan makes the tables at once, while a refilter may hand the work to a worker and
 * pick up the answer on a later call. Each navigation computes the pose of the new focus from the
 * filtered sizes, then stores focus, layout root and transition, and invalidates the cached
 * layout. Node numbers are meaningful for one tree only, so state holding them has to be dropped
 * when the tree is replaced.
 */
#include "rings/view_state.h"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "core/filter.h"
#include "core/scan_record.h"
#include "core/tree_query.h"
#include "rings/chart_settings.h"
#include "rings/palette.h"
#include "settings/settings.h"

namespace qf {

namespace {

// Null without a selection, with an index past the list, or for a record that has no tree. Callers
// that get a record may therefore use both the index and the tree unchecked.
const ScanRecord* current_record(const ViewState& view, const std::vector<ScanRecord>& scans) {
    if (!view.current_scan || *view.current_scan >= scans.size()) return nullptr;
    const ScanRecord& rec = scans[*view.current_scan];
    return rec.tree ? &rec : nullptr;
}

// A folder filtered down to zero counts as hidden. The index is checked against the tree and the
// size table separately, as the two can differ in length.
bool is_shown_folder(const ViewState& view, const ScanTree& tree, std::uint32_t node) {
    return node < tree.nodes.size() && is_container(tree.nodes[node].kind) && node < view.filtered_sizes.size() &&
           view.filtered_sizes[node] != 0;
}

// The colour position at the end of `path` given the spans of every node on it.
float color_position_along(const ViewState& view, Palette palette, std::span<const std::uint32_t> path,
                           std::span<const std::pair<double, double>> spans) {
    // The path runs from the root to the node, and spans[i] belongs to path[i]. A stored position
    // wins over a computed one, both for the node itself and for each folder on the way.
    const std::uint32_t n = path.back();
    if (n == 0) return 0.0f;
    if (auto it = view.color_positions.find(n); it != view.color_positions.end()) return it->second;
    if (path.size() < 2) return 0.0f;
    const bool cyclic = is_cyclic(palette);
    auto [prev_start, prev_end] = spans[1];
    float pos;
    // A folder directly below the root takes the middle of its span: 0.2 to 0.6 gives 0.4.
    if (auto it = view.color_positions.find(path[1]); it != view.color_positions.end()) pos = it->second;
    else pos = static_cast<float>((prev_start + prev_end) / 2.0);
    for (std::size_t i = 2; i < path.size(); ++i) {
        const auto [s, e] = spans[i];
        if (auto it = view.color_positions.find(path[i]); it != view.color_positions.end()) {
            pos = it->second;
        } else {
            // How far into its parent the child begins, as a fraction. With the parent at 0.2 to
            // 0.6 and the child at 0.3 to 0.5 this is 0.25, so a position of 0.4 moves to 0.475.
            // The lower bound on the divisor keeps an empty parent from dividing by zero.
            const double r = std::clamp((s - prev_start) / std::max(prev_end - prev_start, 1e-12), 0.0, 1.0);
            const auto rf = static_cast<float>(r);
            if (cyclic) pos = wrap_unit(pos + 0.3f * rf);
            else if (pos + 0.3f <= 1.0f) pos = pos + 0.3f * rf;
            else pos = std::max(pos - 0.3f * rf, 0.0f);
        }
        prev_start = s;
        prev_end = e;
    }
    return pos;
}

ViewPose pose_along(const ViewState& view, Palette palette, std::span<const std::uint32_t> path,
                    std::span<const std::pair<double, double>> spans) {
    ViewPose p;
    p.start = spans.back().first;
    p.end = spans.back().second;
    // The root has depth 0, which is what animate_view tests to tell that an end of the zoom has
    // no colour of its own.
    p.depth = static_cast<double>(path.size() - 1);
    p.color_pos = color_position_along(view, palette, path, spans);
    return p;
}

// The deepest node on both root-first paths.
std::uint32_t common_ancestor(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    // Both paths begin at node 0, so that is the answer when nothing deeper is shared. Paths 0, 1,
    // 4 and 0, 1, 5, 9 give 1.
    std::uint32_t common = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i) common = a[i];
    return common;
}

}  // namespace

const ScanTree* current_tree(const ViewState& view, const std::vector<ScanRecord>& scans) {
    const ScanRecord* rec = current_record(view, scans);
    return rec ? rec->tree.get() : nullptr;
}

ViewPose view_target(const ViewState& view, const std::vector<ScanRecord>& scans, const Settings& settings,
                     std::uint32_t node) {
    const ScanTree* tree = current_tree(view, scans);
    // Without a tree the result is the default pose, the full circle at depth 0.
    if (!tree) return {};
    const std::vector<std::uint32_t> path = ancestors(tree->nodes, node);
    const auto spans = path_spans(tree->nodes, view.filtered_sizes, path, settings.lump_files_over_dirs);
    return pose_along(view, settings.palette, path, spans);
}

float node_color_position(const ViewState& view, const std::vector<ScanRecord>& scans, const Settings& settings,
                          std::uint32_t node) {
    if (node == 0) return 0.0f;
    // Looked up before the path is built, so a node with a stored colour costs no walk to the
    // root.
    if (auto it = view.color_positions.find(node); it != view.color_positions.end()) return it->second;
    const ScanTree* tree = current_tree(view, scans);
    if (!tree) return 0.0f;
    const std::vector<std::uint32_t> path = ancestors(tree->nodes, node);
    if (path.size() < 2) return 0.0f;
    const auto spans = path_spans(tree->nodes, view.filtered_sizes, path, settings.lump_files_over_dirs);
    return color_position_along(view, settings.palette, path, spans);
}

SizeView total_sizes(const ViewState& view) {
    return view.unfiltered_sizes.empty() ? view.filtered_sizes.view() : SizeView(view.unfiltered_sizes);
}

namespace {

// Compares ownership, not addresses, so a new tree placed where a freed one stood is not taken for
// it. An empty or expired handle matches nothing.
bool same_tree(const std::weak_ptr<const ScanTree>& held, const std::shared_ptr<const ScanTree>& tree) {
    return !held.owner_before(tree) && !tree.owner_before(held) && !held.expired();
}

ViewSizesInput sizes_input(const ScanRecord& rec, const Settings& settings, const Filter& filter) {
    return ViewSizesInput{rec.tree, rec.removed, filter, settings.show_hidden};
}

// Puts new tables in place for the record's present state, then lifts a hidden focus to its
// nearest shown ancestor and puts the view at it without animation.
void install_sizes(ViewState& view, const std::vector<ScanRecord>& scans, const Settings& settings,
                   const ScanRecord& rec, ViewSizes sizes, double now) {
    const ScanTree& tree = *rec.tree;
    view.filtered_sizes = std::move(sizes.filtered);
    view.unfiltered_sizes = std::move(sizes.unfiltered);
    view.sizes_tree = rec.tree;
    view.sizes_scan_id = rec.scan_id;
    view.sizes_generation = rec.generation;
    // The layout key contains this counter, so new tables also change the key when focus and
    // settings stay the same.
    ++view.filter_generation;
    invalidate(view.layout_cache);
    // A tree swapped in may be smaller than the one the focus was taken from.
    if (view.focus >= tree.nodes.size()) view.focus = 0;
    while (view.focus != 0 && view.filtered_sizes[view.focus] == 0) view.focus = tree.nodes[view.focus].parent;
    view.layout_root = view.focus;
    // Has to follow the steps above: the target pose is computed from the new sizes and the
    // settled focus.
    view.view_transition = still_transition(view_target(view, scans, settings, view.focus));
    view.view_reset_time = now;
}

// Without `repaint` the tables are made here and now.
void update_sizes(ViewState& view, const std::vector<ScanRecord>& scans, const Settings& settings,
                  const Filter& filter, double now, const RepaintHandle* repaint) {
    const ScanRecord* rec = current_record(view, scans);
    if (!rec) {
        view.sizes_job.reset();
        return;
    }
    // A job for another state of the record (a tree swapped in, marks changed) is of no use.
    if (view.sizes_job && (view.sizes_job->scan_id != rec->scan_id || view.sizes_job->generation != rec->generation ||
                           !same_tree(view.sizes_job->tree, rec->tree)))
        view.sizes_job.reset();
    // The tables may be indexed by this tree's nodes only if they were made from it and have one
    // entry per node.
    const bool fits = same_tree(view.sizes_tree, rec->tree) && view.filtered_sizes.size() == rec->tree->nodes.size();
    const bool same_state = view.sizes_scan_id == rec->scan_id && view.sizes_generation == rec->generation;
    // A pending job keeps the call going even when nothing else changed, since its answer is still
    // to be collected below.
    if (!view.sizes_dirty && fits && same_state && !view.sizes_job) return;
    if (!repaint || !fits) {
        // Nothing of the old tables fits another tree. They go first: the view holding both
        // would double the peak of a refilter (workers keep what they still read).
        view.sizes_job.reset();
        view.filtered_sizes.clear();
        std::vector<std::uint64_t>().swap(view.unfiltered_sizes);
        view.sizes_dirty = false;
        install_sizes(view, scans, settings, *rec, compute_view_sizes(sizes_input(*rec, settings, filter)), now);
        return;
    }
    // Also reached with the flag clear, when the record's generation moved on and no job exists
    // for it yet. Later calls find the job and go on to poll it, so it is not started again each
    // time.
    if (view.sizes_dirty || !view.sizes_job) {
        // A newer request replaces one under way; the old tables stay on screen meanwhile.
        view.sizes_job = start_view_sizes(sizes_input(*rec, settings, filter), rec->scan_id, rec->generation, *repaint);
        view.sizes_dirty = false;
        return;
    }
    auto answer = view.sizes_job->answer.try_recv();
    // No answer yet: the job stays for the next call and the old tables remain in use.
    if (!answer) return;
    view.sizes_job.reset();
    install_sizes(view, scans, settings, *rec, std::move(*answer), now);
}

}  // namespace

void refilter_sizes(ViewState& view, const std::vector<ScanRecord>& scans, const Settings& settings,
                    const Filter& filter, double now, const RepaintHandle& repaint) {
    update_sizes(view, scans, settings, filter, now, &repaint);
}

// Clears what refers to nodes by number and marks the sizes for remaking. The transition is left
// alone, so the caller has to set a pose that suits the new tree.
void drop_tree_node_state(ViewState& view) {
    view.focus = 0;
    view.layout_root = 0;
    view.view_history.clear();
    view.chart_selection.reset();
    view.chart_hover.reset();
    view.menu_target.reset();
    view.drag_source.reset();
    view.menu_facts.reset();
    view.sizes_job.reset();
    view.color_positions.clear();
    clear(view.layout_cache);
    view.raise_anims.clear();
    view.sizes_dirty = true;
    // A node index carried by a drag would name another node of the new tree.
    if (ImGui::GetCurrentContext() != nullptr) ImGui::ClearDragDrop();
}

bool select_scan(ViewState& view, const std::vector<ScanRecord>& scans, const Settings& settings,
                 const Filter& filter, std::size_t index, std::uint32_t node, double now) {
    if (index >= scans.size()) return false;
    const bool changed = view.current_scan != index;
    if (changed) {
        view.current_scan = index;
        drop_tree_node_state(view);
        // A record without a tree installs no sizes and so sets no pose; this leaves the full
        // circle for it.
        view.view_transition = still_transition(ViewPose{});
    }
    // The view goes on from these sizes at once: they are made here.
    update_sizes(view, scans, settings, filter, now, nullptr);
    const ScanTree* tree = current_tree(view, scans);
    // A node out of range or not a folder falls back to the root.
    const std::uint32_t target =
        tree && node < tree->nodes.size() && is_container(tree->nodes[node].kind) ? node : 0;
    // A jump, not a zoom: the history is emptied and the pose set without animation. After a
    // change of scan the focus is normally 0 already, so opening at the root skips this.
    if (view.focus != target) {
        view.focus = target;
        view.layout_root = target;
        view.view_history.clear();
        view.chart_selection.reset();
        // What the pointer was over, and a menu opened on it, belong to the old view.
        view.chart_hover.reset();
        view.menu_target.reset();
        view.raise_anims.clear();
        invalidate(view.layout_cache);
        view.view_transition = still_transition(view_target(view, scans, settings, target));
    }
    view.showing_rings = true;
    view.view_reset_time = now;
    // Tells whether the scan changed; a new focus within the same scan still returns false.
    return changed;
}

void navigate_to(ViewState& view, const std::vector<ScanRecord>& scans, const Settings& settings,
                 std::uint32_t node, double now, bool push_history) {
    const ScanTree* tree = current_tree(view, scans);
    if (!tree || node == view.focus || !is_shown_folder(view, *tree, node)) return;
    const auto& nodes = tree->nodes;
    const std::uint32_t old_focus = view.focus;
    const std::vector<std::uint32_t> old_path = ancestors(nodes, old_focus);
    const std::vector<std::uint32_t> new_path = ancestors(nodes, node);
    // Becomes the layout root, so both ends of the zoom lie below it or on it. Going down it is
    // the old focus, going up the new one.
    const std::uint32_t common = common_ancestor(old_path, new_path);
    const bool descent = std::find(new_path.begin(), new_path.end(), old_focus) != new_path.end();
    const std::uint32_t lump = settings.lump_files_over_dirs;
    const auto new_spans = path_spans(nodes, view.filtered_sizes, new_path, lump);
    if (push_history) {
        // Only a move deeper records a colour, taken from where the node lies in the settled view
        // of the old focus. For a view of 0.2 to 0.6 and a node at 0.3 to 0.5, a is 0.25 and b is
        // 0.75.
        if (descent) {
            const ViewPose p = view_target(view, scans, settings, old_focus);
            const auto [s, e] = new_spans.back();
            const double d = std::max(p.end - p.start, 1e-12);
            const auto a = static_cast<float>(std::clamp((s - p.start) / d, 0.0, 1.0));
            const auto b = static_cast<float>(std::clamp((e - p.start) / d, 0.0, 1.0));
            view.color_positions[node] = mix_palette_position(settings.palette, p.depth, p.color_pos, a, b);
        }
        // The same folder is not stored twice in a row, and a full history gives up its oldest
        // entry.
        if (view.view_history.empty() || view.view_history.back() != old_focus) {
            if (view.view_history.size() >= MAX_VIEW_HISTORY) pop_front_id(view.view_history);
            view.view_history.push_back(old_focus);
        }
    }
    // Comes after the colour is stored above, because the pose looks that colour up.
    const ViewPose target = pose_along(view, settings.palette, new_path, new_spans);
    view.focus = node;
    view.layout_root = common;
    invalidate(view.layout_cache);
    // Starts from the pose at this moment, so a move made during a zoom continues without a jump.
    // It must be read before the transition is replaced.
    const ViewPose current = animate_view(view.view_transition, now, is_cyclic(settings.palette)).pose;
    view.view_transition = {current, target, now, effective_anim_secs(settings.anim_secs)};
    view.chart_hover.reset();
    view.menu_target.reset();
}

void navigate_back(ViewState& view, const std::vector<ScanRecord>& scans, const Settings& settings, double now) {
    if (view.view_history.empty()) return;
    const ScanTree* tree = current_tree(view, scans);
    if (!tree) {
        view.view_history.clear();
        return;
    }
    // Entries that are hidden by now or equal the focus are discarded until one can be shown. If
    // none is left, the view stays where it is.
    while (!view.view_history.empty()) {
        const std::uint32_t e = view.view_history.back();
        view.view_history.pop_back();
        if (e != view.focus && is_shown_folder(view, *tree, e)) {
            // Pushes nothing, otherwise going back twice would swing between the same two folders.
            navigate_to(view, scans, settings, e, now, false);
            view.chart_selection.reset();
            return;
        }
    }
}

void navigate_up(ViewState& view, const std::vector<ScanRecord>& scans, const Settings& settings, double now) {
    const ScanTree* tree = current_tree(view, scans);
    if (!tree || view.focus >= tree->nodes.size()) return;
    const std::uint32_t parent = tree->nodes[view.focus].parent;
    // The root has no parent, so there is nothing above it to go to.
    if (parent == NO_NODE) return;
    // Recorded in the history, so going back returns to the folder just left.
    navigate_to(view, scans, settings, parent, now, true);
    view.chart_selection.reset();
}

void pop_front_id(std::vector<std::uint32_t>& ids) {
    if (!ids.empty()) ids.erase(ids.begin());
}

}  // namespace qf
