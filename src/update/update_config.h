// Where releases come from and how they are trusted. The built-in values are fixed when the
// program is built; tests hand in their own server, key and stand-in program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "settings/program_version.h"

namespace qf {

// The automatic check runs again only when the last answered one is at least this old.
inline constexpr std::uint64_t UPDATE_CHECK_PERIOD = 86'400;

// The manifest, the checksum list and its signature are small: anything larger is refused.
inline constexpr std::uint64_t MAX_SMALL_FILE_BYTES = 1 << 20;

struct UpdateConfig {
    std::string manifest_url;  // empty: this build has no update address and never checks
    std::string download_page_url;
    std::string release_public_key;       // ASCII-armoured OpenPGP public key
    std::string release_key_fingerprint;  // 40 lower-case hexadecimal digits
    std::uint64_t max_package_bytes = 0;  // the largest package curl may fetch
    std::filesystem::path exe;            // the program to replace; empty: the running one
    // Certificates curl trusts for the server instead of the system's (curl's --cacert);
    // empty: the system's. Only a test build names one, for its server on 127.0.0.1.
    std::filesystem::path ca_file;
};

// The values this build was made with.
const UpdateConfig& built_in_update_config();

}  // namespace qf
