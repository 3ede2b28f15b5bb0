// One update check: fetch the manifest with curl and compare its version with ours.
#pragma once

#include <string_view>

#include "platform/channel.h"
#include "platform/repaint.h"
#include "update/update_config.h"
#include "update/update_info.h"

namespace qf {

// The answer a manifest text gives, with `download_page_url` offered when it names no HTTPS
// package. The text must be valid UTF-8 and hold a "version" string.
UpdateCheckResult read_update_manifest(std::string_view manifest, std::string_view download_page_url);

// Runs curl on the configured manifest URL and reads its answer. Blocks for up to ~10 s.
UpdateCheckResult check_for_update(const UpdateConfig& config);

// Body of the "update-check" thread: sends exactly one result, then asks for a repaint.
void update_check_thread_body(const Sender<UpdateCheckResult>& sender, const RepaintHandle& repaint,
                              const UpdateConfig& config);

}  // namespace qf
