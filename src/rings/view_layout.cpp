/*
 * Rebuilds the segments the chart is drawn from, but only when the key made from the view, the
 * scan record and the settings differs from the stored one. Segments, focus and key are replaced
 * together, so the three describe one state.
 */
#include "rings/view_layout.h"

#include <bit>

#include "core/scan_record.h"
#include "rings/chart_settings.h"
#include "rings/view_state.h"
#include "settings/settings.h"

namespace qf {

LayoutKey current_layout_key(const ViewState& view, const ScanRecord& record, const Settings& settings) {
    // The angle goes in as its bits: keys compare exactly, and a NaN equals itself instead of
    // forcing a rebuild on each call.
    return {view.focus,
            view.layout_root,
            effective_rings(settings.rings),
            settings.lump_files_over_dirs,
            std::bit_cast<std::uint32_t>(settings.min_angle_deg),
            view.filter_generation,
            record.scan_id,
            record.generation};
}

bool refresh_layout_cache(ViewState& view, const std::vector<ScanRecord>& scans, const Settings& settings) {
    const ScanTree* tree = current_tree(view, scans);
    if (!tree) return false;
    const ScanRecord& record = scans[*view.current_scan];
    const LayoutKey key = current_layout_key(view, record, settings);
    LayoutCache& cache = view.layout_cache;
    if (cache.key == key && cache.segments) return false;
    // Must be read before the new key overwrites the old; a cache without a key counts as
    // unchanged.
    const bool lump_changed = cache.key && cache.key->lump_files_over_dirs != key.lump_files_over_dirs;
    // Sizes of another tree would index out of range; the next refilter brings the right ones.
    if (view.filtered_sizes.size() != tree->nodes.size()) return false;
    cache.segments = build_view_layout(tree->nodes, view.filtered_sizes, view.focus, view.layout_root, settings);
    cache.layout_focus = view.focus;
    cache.key = key;
    if (lump_changed) view.view_transition = still_transition(view_target(view, scans, settings, view.focus));
    return true;
}

}  // namespace qf
