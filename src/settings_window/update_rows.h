// The Updates and About sections: the automatic-check switch, the update status with its
// actions, and the version line with the support and website links.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "settings_window/settings_layout.h"

namespace qf {

// The one request the body may make in a frame; the window carries it out.
enum class SettingsAction : std::uint8_t { None, CheckNow, InstallUpdate, OpenDownloadPage };

// What the Updates section shows of the updater this frame.
struct UpdateRowState {
    bool checking = false;
    bool installing = false;
    bool installable = false;  // the offer can be installed in place here
    std::optional<std::string> status;
    std::optional<std::string> download_url;  // the offer's; none when nothing is offered
    bool has_address = true;                  // the build knows where to look for updates
};

// Where the About links lead.
inline constexpr const char* SUPPORT_LINK = "mailto:support@quenfarl.invalid";
inline constexpr const char* WEBSITE_LINK = "https://quenfarl.invalid/";

// "v0.5.5 · linux (x86_64)": the version and the build's system and processor.
std::string version_line();

struct UpdateRowsResult {
    SettingsAction action = SettingsAction::None;
    std::optional<std::string> open_link;  // a link the About row asks to open
    bool animating = false;                // a spinner or switch moves: draw again soon
};

// The Updates card's rows.
void update_settings(const SettingsLook& look, bool& check_updates, const UpdateRowState& state, double time,
                     UpdateRowsResult& result);

// The About card's row.
void about_settings(const SettingsLook& look, UpdateRowsResult& result);

}  // namespace qf
