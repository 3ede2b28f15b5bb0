// The records of the updater: one offered release, and the one message each worker sends.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qf {

// One offered release, read from the update manifest. Owned by value: the application keeps
// one, the banner and the installer take copies.
struct UpdateInfo {
    std::string version;   // the manifest's "version" exactly as received
    std::string released;  // empty when the manifest has none
    std::string notes;     // empty when the manifest has none
    std::string download_url;                // the package URL when it is HTTPS, else the download page
    std::optional<std::string> package_url;  // only an HTTPS package URL
    std::optional<std::string> checksum;     // 64 hexadecimal digits as written, else none

    bool operator==(const UpdateInfo&) const = default;
};

// True when `text` is exactly 64 digits 0-9, A-F or a-f.
bool is_sha256_hex(std::string_view text);

// True when `url` begins with exactly "https://" (lower case).
bool is_https_url(std::string_view url);

// The offer carries what an install in place needs: an HTTPS package and a well-formed checksum.
bool is_installable_in_place(const UpdateInfo& info);

// The one message of an "update-check" thread.
struct UpdateCheckResult {
    enum class Kind { UpToDate, Available, Failed };
    Kind kind = Kind::UpToDate;
    UpdateInfo info;   // Available
    std::string text;  // Failed: already in the user's language, or curl's own words
};

// The one message of an "update-install" thread. Installed means the verified new program is
// in place under the running program's path and the replaced one is kept at `old_exe`; it has
// not been started: the UI thread saves the settings first, then starts it.
struct UpdateInstallOutcome {
    enum class Kind { Installed, Failed };
    Kind kind = Kind::Failed;
    std::filesystem::path exe;
    std::filesystem::path old_exe;
    std::string text;  // Failed
};

}  // namespace qf
