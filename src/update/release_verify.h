// Before a package is downloaded: the checksum the manifest gives for it must be the one the
// publisher signed in the release's SHA256SUMS.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "update/curl_download.h"
#include "update/update_config.h"

namespace qf {

// Fetches SHA256SUMS and SHA256SUMS.asc from the package URL's folder into `work_folder`,
// verifies the signature with the configured key, checks that the URL names the package file
// of `version` and that the list's entry for it equals `manifest_checksum` (ignoring case).
// Returns that entry in lower case, or the first failure's text.
std::expected<std::string, UpdateError> verify_release(const std::filesystem::path& work_folder,
                                                       std::string_view version, std::string_view package_url,
                                                       std::string_view manifest_checksum,
                                                       const UpdateConfig& config);

}  // namespace qf
