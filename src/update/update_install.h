// Installing an offered release in place of the program, on the "update-install" thread.
#pragma once

#include <filesystem>

#include "platform/channel.h"
#include "platform/repaint.h"
#include "update/curl_download.h"
#include "update/update_config.h"
#include "update/update_info.h"

namespace qf {

// `exe` with ".old" appended to its last component (the extension, if any, stays).
std::filesystem::path old_exe_path(const std::filesystem::path& exe);

// Checks the offer, verifies the release's signed checksum list, downloads the package beside
// the program into a file of its own, checks its SHA-256, gives it the program's mode and
// swaps it in: the program is hard-linked to ".old" first and the new file renamed over it,
// so the program's path always names a complete program. The new program is not started.
// Whatever the outcome, the work folder is removed; on failure the downloaded file too.
UpdateInstallOutcome install_update(const UpdateInfo& offer, const UpdateConfig& config);

// Body of the "update-install" thread: sends exactly one outcome, then asks for a repaint.
void update_install_thread_body(const Sender<UpdateInstallOutcome>& sender, const UpdateInfo& offer,
                                const RepaintHandle& repaint, const UpdateConfig& config);

// After an install, on the UI thread once the settings are saved: starts the new program by
// its absolute path, with no arguments. When it cannot be started the replaced program is
// renamed back; the text says whether that worked and, when not, where the old one is kept.
std::expected<void, UpdateError> start_installed_program(const UpdateInstallOutcome& installed);

}  // namespace qf
