// Every transfer of the updater runs the curl program from PATH with a fixed argument vector.
// The arguments close curl's own loopholes: "-q" first so no ~/.curlrc is read (an "insecure"
// line there would turn off certificate checks), HTTPS only also after redirects, no URL globbing,
// and a size limit.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

// A failure of the updater: one text in the user's language (or curl's own words inside one).
using UpdateError = std::string;

// The command line of the manifest fetch; the body arrives on standard output. A non-empty
// `ca_file` replaces the system's trusted certificates (UpdateConfig::ca_file).
std::vector<std::string> manifest_curl_args(std::string_view url, const std::filesystem::path& ca_file = {});

// The command line of a download of `url` into `destination`, at most `max_bytes` long.
std::vector<std::string> download_curl_args(std::string_view url, const std::filesystem::path& destination,
                                            std::uint64_t max_bytes, const std::filesystem::path& ca_file = {});

// Downloads `url` into `destination` and waits for curl. A URL that does not begin with
// "https://" is refused before anything starts. On failure the destination is removed.
std::expected<void, UpdateError> download_with_curl(std::string_view url, const std::filesystem::path& destination,
                                                    std::uint64_t max_bytes,
                                                    const std::filesystem::path& ca_file = {});

// curl's standard error as shown to the user: lossy UTF-8, trimmed.
std::string curl_error_text(std::string_view captured);

}  // namespace qf
