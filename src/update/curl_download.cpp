/*
 * Builds the argument vectors for the updater's curl runs and carries out a download to a file.
 * The manifest and download builders both start from the shared options and end with the URL, so a
 * change to the shared list reaches both. A download is judged by curl's exit status alone, and
 * its failure text is built from curl's cleaned standard error.
 */
#include "update/curl_download.h"

#include "core/unicode_text.h"
#include "platform/process.h"
#include "settings/text_lookup.h"
#include "update/update_config.h"
#include "update/update_info.h"

#include <unistd.h>

namespace qf {
namespace {

// The options every transfer shares. "-q" only works as the very first argument.
std::vector<std::string> common_args(const std::filesystem::path& ca_file) {
    // -f turns an HTTP error status into a failing exit instead of a body that looks like a
    // result, and -S keeps the error message that -s alone would silence; download_with_curl
    // relies on both.
    std::vector<std::string> args = {"curl", "-q", "-fsSL", "--proto", "=https", "--proto-redir", "=https", "-g"};
    if (!ca_file.empty()) {
        args.emplace_back("--cacert");
        args.emplace_back(ca_file.string());
    }
    return args;
}

}  // namespace

std::vector<std::string> manifest_curl_args(std::string_view url, const std::filesystem::path& ca_file) {
    auto args = common_args(ca_file);
    for (const char* arg :
         {"--max-time", "10", "--max-filesize", "1048576", "-H", "Accept: application/json"})
        args.emplace_back(arg);
    // The limit is spelled as text above, so this stops the build if the constant changes and the
    // two no longer agree.
    static_assert(MAX_SMALL_FILE_BYTES == 1048576);
    args.emplace_back(url);
    return args;
}

std::vector<std::string> download_curl_args(std::string_view url, const std::filesystem::path& destination,
                                            std::uint64_t max_bytes, const std::filesystem::path& ca_file) {
    auto args = common_args(ca_file);
    // 1800 seconds bound the whole transfer; a stalled one ends sooner, once it stays below 1024
    // bytes per second for 60 seconds.
    for (const char* arg : {"--connect-timeout", "15", "--speed-limit", "1024", "--speed-time", "60", "--max-time", "1800"})
        args.emplace_back(arg);
    args.emplace_back("--max-filesize");
    args.emplace_back(std::to_string(max_bytes));
    args.emplace_back("-o");
    args.emplace_back(destination.string());
    args.emplace_back(url);
    return args;
}

std::string curl_error_text(std::string_view captured) {
    return std::string(trim_white_space(lossy_utf8(captured)));
}

std::expected<void, UpdateError> download_with_curl(std::string_view url, const std::filesystem::path& destination,
                                                    std::uint64_t max_bytes, const std::filesystem::path& ca_file) {
    if (!is_https_url(url)) return std::unexpected(tr_current("update.err_4"));
    const auto run = run_captured(download_curl_args(url, destination, max_bytes, ca_file), MAX_SMALL_FILE_BYTES);
    // Here the run itself failed, so there is no exit status or standard error to report.
    if (!run) return std::unexpected(tr_args_current("update.err_1", {"e", run.error().text}));
    if (run->exit_status == 0) return {};
    (void)::unlink(destination.c_str());
    const std::string err = curl_error_text(run->err);
    // curl can fail without printing anything, so a fixed text replaces an empty message.
    if (err.empty()) return std::unexpected(tr_current("update.err_6"));
    return std::unexpected(tr_args_current("update.err_5", {"stderr", err}));
}

}  // namespace qf
