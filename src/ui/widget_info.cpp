/*
 * Keeps one list for the whole program that widgets append to as they draw, until
 * clear_widget_info empties it for the next frame.
 */
#include "ui/widget_info.h"

#include "settings/format.h"

namespace qf {
namespace {

std::vector<WidgetInfo>& entries() {
    static std::vector<WidgetInfo> list;
    return list;
}

}  // namespace

const std::vector<WidgetInfo>& frame_widget_info() { return entries(); }

void clear_widget_info() { entries().clear(); }

void record_widget_info(WidgetInfo info) { entries().push_back(std::move(info)); }

// Use the reference at once: the next recorded entry may move the list's storage and leave it
// dangling.
WidgetInfo& last_widget_info() { return entries().back(); }

WidgetInfo mark_box_widget_info(std::string_view name, std::uint64_t size, std::uint64_t total, bool marked) {
    WidgetInfo info;
    info.role = WidgetRole::ListItem;
    info.selected = marked;
    info.label.assign(name);
    info.label += ", ";
    info.label += format_size(size);
    info.label += ", ";
    info.label += format_percent(size, total);
    return info;
}

}  // namespace qf
