// The records the rings page reads, owned by a test in place of the application, and the
// page's context over them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chart/chart_context.h"
#include "cleanup/cleanup_state.h"
#include "core/disks.h"
#include "core/filter.h"
#include "core/scan_record.h"
#include "panels/panels_state.h"
#include "platform/repaint.h"
#include "rings/view_state.h"
#include "settings/settings.h"
#include "ui/ui_state.h"

namespace qf::test {

struct ChartRecords {
    ViewState view;
    std::vector<ScanRecord> scans;
    std::vector<DiskInfo> disks;
    Settings settings;
    Filter filter;
    PanelsState panels;
    UiState ui;
    CleanupState cleanup;
    RepaintHandle repaint;
    std::optional<std::string> rescan_name;

    ChartContext context() {
        return ChartContext{view, scans, disks, settings, filter, panels, ui, cleanup, repaint, rescan_name};
    }
};

}  // namespace qf::test
