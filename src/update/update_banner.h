// The banner under the top bar while a newer release is offered and not dismissed: the
// offered version, the first line of its notes and, at its right end, "Download",
// "Update & restart" (only where the offer can be installed in place) and the dismiss button;
// while an install runs, a spinner and "Installing…" instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "update/update_state.h"

namespace qf {

struct UiState;

// The notes come from the manifest, which the signature does not cover: the banner shows
// the first line only (no carriage return before its line feed), without control
// characters, cut after BANNER_NOTES_MAX characters with "…".
inline constexpr std::size_t BANNER_NOTES_MAX = 200;
std::string banner_notes_line(std::string_view notes);

// The banner shows: an offer whose version is not the dismissed one.
bool banner_shown(const UpdateState& update);

// The banner's height in pixels at `ppp` pixels per point: one button row and its margins.
float update_banner_height(float ppp);

struct BannerRequest {
    bool install = false;        // "Update & restart"
    bool open_download = false;  // "Download": open the offer's download_url
    bool animating = false;      // the spinner turns
};

// Draws the banner across the current window from the cursor, `width` pixels wide; the dismiss
// button writes the offer's version into `update.dismissed_update_version`. `installable`:
// the offer can be installed in place here; `time`: seconds, for the spinner.
BannerRequest update_banner(UpdateState& update, bool installable, const UiState& ui, float width, double time);

}  // namespace qf
