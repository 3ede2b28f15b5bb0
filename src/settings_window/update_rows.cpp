/*
 * Draws the update rows and the version row and turns clicks into requests in UpdateRowsResult;
 * nothing is checked, installed or opened here. The automatic-check flag is the exception, as its
 * switch gets the caller's variable directly. The update row picks its hint and its widgets
 * separately from the same UpdateRowState.
 */
#include "settings_window/update_rows.h"

#include <imgui.h>

#include "settings/program_version.h"
#include "settings/text_lookup.h"
#include "settings_window/settings_controls.h"
#include "ui/theme.h"

namespace qf {
namespace {

#if defined(__x86_64__)
// Chosen by the compiler's predefined macros, so it names the processor the program was built for,
// which can differ from the machine's: a 32-bit x86 build still says x86 on a 64-bit system.
constexpr const char* BUILD_ARCH = "x86_64";
#elif defined(__aarch64__)
constexpr const char* BUILD_ARCH = "aarch64";
#elif defined(__i386__)
constexpr const char* BUILD_ARCH = "x86";
#elif defined(__riscv)
constexpr const char* BUILD_ARCH = "riscv64";
#else
constexpr const char* BUILD_ARCH = "unknown";
#endif

}  // namespace

std::string version_line() {
    return std::string("v") + CURRENT_VERSION + " \u00B7 linux (" + BUILD_ARCH + ")";
}

void update_settings(const SettingsLook& look, bool& check_updates, const UpdateRowState& state, double time,
                     UpdateRowsResult& result) {
    const std::string auto_label = tr_current("settings.auto_check");
    setting_row(look, auto_label, tr_current("settings.auto_check_hint"), [&](RowArea& area) {
        // Only ever adds to the flag, so an animation reported earlier in the frame is kept.
        result.animating |= row_switch(look, area, check_updates, auto_label);
    });
    ImGui::Dummy(ImVec2(0, look.points(2)));
    // A missing address wins over a status, and the "no check yet" text appears only when there is
    // an address but no status.
    const std::string hint = !state.has_address ? tr_current("update.no_address")
                             : state.status     ? *state.status
                                                : tr_current("settings.no_check_yet");
    setting_row(look, tr_current("settings.check_updates"), hint, [&](RowArea& area) {
        if (!state.has_address) return;  // nothing to check: the hint says why
        // Installing is tested before checking, so with both set only the install text shows.
        // Either busy state returns early and leaves no button to start a second request.
        if (state.installing) {
            busy_text(look, area, tr_current("settings.installing"), time);
            result.animating = true;
            return;
        }
        if (state.checking) {
            busy_text(look, area, tr_current("update.checking"), time);
            result.animating = true;
            return;
        }
        // Drawn first, so it takes the right end of the row and the install or download button
        // goes to its left.
        if (row_button(look, area, "check_now", tr_current("settings.check_now")))
            result.action = SettingsAction::CheckNow;
        // Both offers need a download address. With one, `installable` decides between installing
        // in place and opening the page; without one, only the check button is shown.
        if (state.installable && state.download_url) {
            if (row_button(look, area, "install", tr_current("update.install_restart"), ACCENT, 8))
                result.action = SettingsAction::InstallUpdate;
        } else if (state.download_url) {
            if (row_button(look, area, "download", tr_current("update.download"), ACCENT, 8))
                result.action = SettingsAction::OpenDownloadPage;
        }
    });
}

void about_settings(const SettingsLook& look, UpdateRowsResult& result) {
    setting_row(look, "Quenfarl", version_line(), [&](RowArea& area) {
        // Support comes first and so sits to the right of the website button.
        if (row_button(look, area, "support", tr_current("settings.support"))) result.open_link = SUPPORT_LINK;
        if (row_button(look, area, "website", tr_current("settings.website"))) result.open_link = WEBSITE_LINK;
    });
}

}  // namespace qf
