#include "update/curl_download.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/text_lookup.h"
#include "support/recording_program.h"
#include "support/temp_dir.h"
#include "update/update_check.h"

namespace qf {
namespace {

using test::EnvGuard;
using test::TempDir;

// A PATH whose first folder holds the stand-in curl.
struct StandInPath {
    TempDir dir;
    EnvGuard path;
    StandInPath() : path("PATH", (dir.path.string() + ":/usr/bin:/bin").c_str()) {}
};

TEST(DownloadWithCurl, PassesTheSafeArgumentsInOrder) {
    CURRENT_LANGUAGE = Language::En;
    StandInPath bin;
    const auto curl = test::write_recording_program(bin.dir.path, "curl");
    // The space in this name and the braces and brackets in the URL must each reach curl inside a
    // single, unaltered argument.
    const auto dest = bin.dir.path / "out file";
    ASSERT_TRUE(download_with_curl("https://h.invalid/r/{a,b}[1-2]", dest, 4096));
    // Order matters at the front: curl skips its configuration file only when -q comes first. The
    // two protocol options hold both the first request and redirects to HTTPS, -g stops curl
    // expanding {a,b}[1-2] into several URLs, and the limit of 4096 passed above becomes
    // --max-filesize.
    const std::vector<std::string> expected = {
        "-q", "-fsSL", "--proto", "=https", "--proto-redir", "=https", "-g", "--connect-timeout", "15",
        "--speed-limit", "1024", "--speed-time", "60", "--max-time", "1800", "--max-filesize", "4096",
        "-o", dest.string(), "https://h.invalid/r/{a,b}[1-2]"};
    EXPECT_EQ(test::recorded_arguments(curl), expected);
}

TEST(ManifestFetch, PassesTheSafeArgumentsInOrder) {
    StandInPath bin;
    const auto curl = test::write_recording_program(bin.dir.path, "curl");
    UpdateConfig config = built_in_update_config();
    config.manifest_url = "https://h.invalid/updates/latest.json";
    (void)check_for_update(config);
    // The manifest gets tighter limits than a package: ten seconds in total and 1048576 bytes,
    // which is 1 MiB.
    const std::vector<std::string> expected = {
        "-q", "-fsSL", "--proto", "=https", "--proto-redir", "=https", "-g", "--max-time", "10",
        "--max-filesize", "1048576", "-H", "Accept: application/json", "https://h.invalid/updates/latest.json"};
    EXPECT_EQ(test::recorded_arguments(curl), expected);
}

// A configured certificate file replaces the system's trust and nothing else changes: curl
// still checks the server's certificate, against that file.
TEST(ManifestFetch, ConfiguredCertificatesGoToCurlAsCacert) {
    StandInPath bin;
    const auto curl = test::write_recording_program(bin.dir.path, "curl");
    UpdateConfig config = built_in_update_config();
    EXPECT_TRUE(config.ca_file.empty()) << "the built-in source uses the system's certificates";
    config.manifest_url = "https://h.invalid/updates/latest.json";
    config.ca_file = "/etc/test ca.pem";
    (void)check_for_update(config);
    const std::vector<std::string> expected = {
        "-q", "-fsSL", "--proto", "=https", "--proto-redir", "=https", "-g", "--cacert", "/etc/test ca.pem",
        "--max-time", "10", "--max-filesize", "1048576", "-H", "Accept: application/json",
        "https://h.invalid/updates/latest.json"};
    EXPECT_EQ(test::recorded_arguments(curl), expected);
    const auto download = download_curl_args("https://h.invalid/p", "/d", 10, config.ca_file);
    // Stops the test before the indexing below could run past the end. --cacert is at index 8 here
    // but at 7 in the recorded list above, so this vector has one more entry ahead of it.
    ASSERT_GE(download.size(), 10u);
    EXPECT_EQ(download[8], "--cacert");
    EXPECT_EQ(download[9], "/etc/test ca.pem");
}

TEST(DownloadWithCurl, RefusesAnythingButHttpsBeforeStartingCurl) {
    CURRENT_LANGUAGE = Language::En;
    StandInPath bin;
    const auto curl = test::write_recording_program(bin.dir.path, "curl");
    const auto dest = bin.dir.write_file("kept", "x");
    for (const char* url : {"http://h.invalid/p", "HTTPS://h.invalid/p", "file:///etc/passwd", "", "https:/"}) {
        const auto got = download_with_curl(url, dest, 10);
        ASSERT_FALSE(got) << url;
        EXPECT_EQ(got.error(), "Refusing to download update over insecure URL (HTTPS required).");
    }
    // No recorded arguments means curl never ran, and a refusal leaves an existing destination
    // file alone, unlike a failed download.
    EXPECT_FALSE(test::recorded_arguments(curl));
    EXPECT_TRUE(std::filesystem::exists(dest));
}

TEST(DownloadWithCurl, AFailureRemovesTheDestinationAndCarriesCurlsWords) {
    CURRENT_LANGUAGE = Language::En;
    StandInPath bin;
    struct Case {
        const char* script;
        const char* expected;
    };
    // Curl's error output is trimmed, and a byte that is not valid UTF-8, here octal 377, becomes
    // the replacement character EF BF BD. With no output the message ends without a colon.
    const Case cases[] = {
        {"echo '  curl: (22) The requested URL returned error: 404 ' >&2; exit 22",
         "Download failed: curl: (22) The requested URL returned error: 404"},
        {"printf 'bad \\377 byte' >&2; exit 7", "Download failed: bad \xef\xbf\xbd byte"},
        {"exit 6", "Download failed."},
    };
    for (const auto& c : cases) {
        test::write_stand_in_program(bin.dir.path, "curl", c.script);
        // Written anew for each case, since the failed download before it removed the file.
        const auto dest = bin.dir.write_file("existing", "old");
        const auto got = download_with_curl("https://", dest, 10);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), c.expected);
        EXPECT_FALSE(std::filesystem::exists(dest));
    }
    // With only an empty folder on PATH, curl cannot be found at all. Just the start of the
    // message is compared, as the rest is the reason reported for the failed start.
    const EnvGuard no_curl("PATH", bin.dir.make_dir("empty").c_str());
    const auto missing = download_with_curl("https://h.invalid/p", bin.dir.path / "d", 10);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("Could not run curl: ")) << missing.error();
}

TEST(ManifestFetch, TurnsCurlsExitIntoAnAnswer) {
    CURRENT_LANGUAGE = Language::En;
    StandInPath bin;
    struct Case {
        std::string script;
        UpdateCheckResult::Kind kind;
        std::string text;
    };
    // The first two rows hold only while the running version is at least 0.5.5 and below 0.9.0.
    // The oversized body is well-formed JSON naming 9.0.0, so without the size check it would be
    // reported as an available update.
    const Case cases[] = {
        {R"(echo '{"version": "0.9.0"}')", UpdateCheckResult::Kind::Available, ""},
        {R"(echo '{"version": "0.5.5"}')", UpdateCheckResult::Kind::UpToDate, ""},
        {"echo 'curl: (6) Could not resolve host' >&2; exit 6", UpdateCheckResult::Kind::Failed,
         "curl: (6) Could not resolve host"},
        {"exit 28", UpdateCheckResult::Kind::Failed, "Could not reach update server."},
        // A body past the limit is not read as a manifest, even when curl let it through.
        {R"(printf '{"version": "9.0.0", "pad": "'; head -c 1048576 /dev/zero | tr '\0' x; echo '"}')",
         UpdateCheckResult::Kind::Failed, "Update manifest is too large."},
    };
    for (const auto& c : cases) {
        test::write_stand_in_program(bin.dir.path, "curl", c.script);
        const auto result = check_for_update(built_in_update_config());
        EXPECT_EQ(result.kind, c.kind) << c.script;
        EXPECT_EQ(result.text, c.text) << c.script;
    }
}

}  // namespace
}  // namespace qf
