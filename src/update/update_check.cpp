/*
 * Fetches the update manifest and turns it into one UpdateCheckResult. check_for_update runs curl
 * and handles the ways the run can fail, then passes the captured text to read_update_manifest,
 * which judges the text alone. The thread body sends the result before it asks for a repaint, so
 * the frame that follows can find it in the channel.
 */
#include "update/update_check.h"

#include "platform/process.h"
#include "settings/text_lookup.h"
#include "core/unicode_text.h"
#include "update/curl_download.h"
#include "update/manifest_reader.h"
#include "update/version.h"

namespace qf {

namespace {

// The platform this build installs: the manifest's "downloads" and "sha256" members name one
// entry per platform.
constexpr std::string_view PLATFORM_KEY = "linux";

UpdateCheckResult failed(std::string text) {
    UpdateCheckResult result;
    result.kind = UpdateCheckResult::Kind::Failed;
    result.text = std::move(text);
    return result;
}

}  // namespace

UpdateCheckResult read_update_manifest(std::string_view manifest, std::string_view download_page_url) {
    if (!is_valid_utf8(manifest)) return failed(tr_current("update.err_3"));
    auto version = json_get_string(manifest, "version");
    // The version is the one member a manifest must have; the others fall back to empty values.
    if (!version) return failed(tr_current("update.err_48"));

    UpdateInfo info;
    info.version = std::move(*version);
    info.released = json_get_string(manifest, "released").value_or("");
    info.notes = json_get_string(manifest, "notes").value_or("");
    info.download_url = std::string(download_page_url);
    if (const auto downloads = json_get_object(manifest, "downloads")) {
        // Without an HTTPS package address `package_url` stays empty and `download_url` stays the
        // download page: the offer can still be opened, but not installed in place.
        if (auto url = json_get_string(*downloads, PLATFORM_KEY); url && is_https_url(*url)) {
            info.download_url = *url;
            info.package_url = std::move(*url);
        }
    }
    if (const auto sums = json_get_object(manifest, "sha256")) {
        // A malformed checksum is treated like a missing one, which also rules out an install in
        // place.
        if (auto sum = json_get_string(*sums, PLATFORM_KEY); sum && is_sha256_hex(*sum)) info.checksum = std::move(*sum);
    }

    const auto offered = parse_version(info.version);
    const auto current = parse_version(CURRENT_VERSION);
    UpdateCheckResult result;
    // Only a strictly newer version is an offer. An equal or older one, or a version that does not
    // parse on either side, leaves the default kind, UpToDate, and not a failure.
    if (offered && current && *offered > *current) {
        result.kind = UpdateCheckResult::Kind::Available;
        result.info = std::move(info);
    }
    return result;
}

UpdateCheckResult check_for_update(const UpdateConfig& config) {
    const auto run = run_captured(manifest_curl_args(config.manifest_url, config.ca_file), MAX_SMALL_FILE_BYTES);
    if (!run) return failed(tr_args_current("update.err_1", {"e", run.error().text}));
    if (run->exit_status != 0) {
        std::string err = curl_error_text(run->err);
        return failed(err.empty() ? tr_current("update.err_2") : std::move(err));
    }
    // Output beyond MAX_SMALL_FILE_BYTES was cut off, so the text is incomplete and is not parsed.
    if (run->out_truncated) return failed(tr_current("update.err_52"));
    return read_update_manifest(run->out, config.download_page_url);
}

void update_check_thread_body(const Sender<UpdateCheckResult>& sender, const RepaintHandle& repaint,
                              const UpdateConfig& config) {
    (void)sender.send(check_for_update(config));
    repaint.request();
}

}  // namespace qf
