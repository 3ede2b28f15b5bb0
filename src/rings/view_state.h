// What the rings page shows: the current scan, the focus and its history, the size of every
// node under the filter, colour positions fixed by zooms, the zoom animation and the chart's
// cached layout and raise animations. The App embeds one of these; the operations take it
// with the open scans and the settings they read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/queue_coverage.h"
#include "core/shared_sizes.h"
#include "core/size_view.h"
#include "rings/layout_cache.h"
#include "rings/menu_facts.h"
#include "rings/raise_anim.h"
#include "rings/view_pose.h"
#include "rings/view_sizes.h"

namespace qf {

struct ScanRecord;
struct ScanTree;
struct Settings;
struct Filter;

inline constexpr std::size_t MAX_VIEW_HISTORY = 64;

struct ViewState {
    std::optional<std::size_t> current_scan;  // index into the open scans
    bool showing_rings = false;
    std::uint32_t focus = 0;
    std::uint32_t layout_root = 0;  // deepest common ancestor of the previous and current focus
    std::vector<std::uint32_t> view_history;  // earlier foci, oldest first
    // Shared with the side panel's workers, never changed in place: a refilter makes a new one.
    SharedSizes filtered_sizes;
    // The sizes with no filter and without hidden space; left empty while they equal
    // `filtered_sizes` (no filter on, and no hidden space shown): a copy costs 8 bytes a node.
    // Read them through total_sizes().
    std::vector<std::uint64_t> unfiltered_sizes;
    bool sizes_dirty = false;
    std::uint64_t filter_generation = 0;
    std::unordered_map<std::uint32_t, float> color_positions;
    // The shown scan's queue as a set: the chart, the lists and the dialog ask it per row.
    QueueCoverage queue_coverage;
    ViewTransition view_transition;
    double view_reset_time = 0.0;
    // The record state the size tables were computed from: a tree swapped in or a change of
    // removed marks shows up here even when nobody set `sizes_dirty`.
    std::uint64_t sizes_scan_id = 0;
    std::uint64_t sizes_generation = 0;
    std::weak_ptr<const ScanTree> sizes_tree;  // the tree the tables were made for
    std::optional<SizesJob> sizes_job;         // newer tables being made; the old ones show meanwhile

    LayoutCache layout_cache;
    std::vector<RaiseAnim> raise_anims;
    std::optional<std::uint32_t> chart_selection;
    std::optional<std::uint32_t> chart_hover;
    std::optional<std::uint32_t> menu_target;
    std::optional<std::uint32_t> drag_source;  // what a drag starting on the chart would carry
    std::optional<MenuFacts> menu_facts;       // decided once when the context menu opened
};

// The tree of the current scan; null when none is current.
const ScanTree* current_tree(const ViewState& view, const std::vector<ScanRecord>& scans);

// The pose that centres the chart on `node`; the identity pose without a current scan.
ViewPose view_target(const ViewState& view, const std::vector<ScanRecord>& scans, const Settings& settings,
                     std::uint32_t node);

// The colour position the chart gives `node`, in [0, 1]; the spans along its path are found
// in one walk.
float node_color_position(const ViewState& view, const std::vector<ScanRecord>& scans, const Settings& settings,
                          std::uint32_t node);

// Every node's size with no filter and without hidden space, removed items left out: the
// filtered sizes themselves while the two are equal.
SizeView total_sizes(const ViewState& view);

// Brings the size tables up to date; once new ones are in place, lifts a hidden focus to its
// nearest shown ancestor and puts the view at it without animation. On the tree the tables
// were made for, new ones are made on a worker (which wakes the window through `repaint`)
// and taken by the first call after they arrive; the old ones stay until then. For another
// tree they are made at once.
void refilter_sizes(ViewState& view, const std::vector<ScanRecord>& scans, const Settings& settings,
                    const Filter& filter, double now, const RepaintHandle& repaint);

// Drops everything that names nodes of the tree the view showed (focus, history, selection,
// hover, menu and drag targets, colour positions, the cached layout, raise animations, a
// drag in progress) and marks the size tables stale. Used whenever the view's tree goes or
// changes: another scan shown, the scan forgotten, a rebuilt tree swapped in.
void drop_tree_node_state(ViewState& view);

// Shows scan `index` on the rings page centred on `node` when it is a folder. Returns true
// when another scan became current: the caller then also empties the side panel's hover
// and the search.
bool select_scan(ViewState& view, const std::vector<ScanRecord>& scans, const Settings& settings,
                 const Filter& filter, std::size_t index, std::uint32_t node, double now);

// Zooms to folder `node`; `push_history` is set for every zoom except going back.
void navigate_to(ViewState& view, const std::vector<ScanRecord>& scans, const Settings& settings,
                 std::uint32_t node, double now, bool push_history);

// Returns to the latest history entry that is still a shown folder.
void navigate_back(ViewState& view, const std::vector<ScanRecord>& scans, const Settings& settings, double now);

// Zooms to the focus's parent; nothing at the root.
void navigate_up(ViewState& view, const std::vector<ScanRecord>& scans, const Settings& settings, double now);

// Removes the first element.
void pop_front_id(std::vector<std::uint32_t>& ids);

}  // namespace qf
