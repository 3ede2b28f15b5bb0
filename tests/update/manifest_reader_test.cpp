/*
 * Pins how the update manifest is read, from the two text searches up to the finished offer. The
 * searches are not a JSON parser: they look for a quoted key and take the string or the braces
 * after it, so the tables record what they do with nesting, repeated keys and cut-off text. The
 * later tests build whole manifests, and read_update_manifest turns each into an available update,
 * an up-to-date answer or a failure. The version alone decides whether there is an offer; the
 * package address and checksum decide whether it can be installed in place. The expected versions
 * are relative to a running version of 0.5.5.
 */
#include "update/manifest_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/text_lookup.h"
#include "update/update_check.h"
#include "update/update_config.h"

namespace qf {
namespace {

// Shared by the tables of both searches. An expected nullopt means that nothing was found, which
// differs from finding an empty string.
struct StringCase {
    const char* text;
    const char* key;
    std::optional<std::string> expected;
};

TEST(JsonGetString, FindsTheFirstKeyFollowedByAColonAndAString) {
    const StringCase cases[] = {
        {R"({"version": "1.2.3"})", "version", "1.2.3"},
        {"{\"version\"\u3000:\t\"1\"}", "version", "1"},  // Unicode white space is skipped too
        {R"({"version":""})", "version", ""},
        {R"({"notes": "version", "version": "2.0"})", "version", "2.0"},  // a value that equals the key
        {R"({"version": 2, "x": {"version": "3"}})", "version", "3"},    // nesting is ignored
        {R"({"version": 2})", "version", std::nullopt},
        {R"({"version": {"a": 1}})", "version", std::nullopt},
        {R"({"a": "\u00e9\"\/\\\n\b"})", "a", std::string("u00e9\"/\\\nb")},
        {R"({"a": "open)", "a", std::nullopt},  // the text ends inside the string
        {R"({"a": "x\)", "a", std::nullopt},    // a backslash as the last character
        {R"({"a": ")", "a", std::nullopt},      // the text ends right after the opening quote
        {R"({"a": "first", "a": "second"})", "a", "first"},
        {R"({"b": "x"})", "a", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(json_get_string(c.text, c.key), c.expected) << c.text;
}

// Stricter than the string search, which tries later occurrences. In the row with "x": 1 the first
// "downloads" is the value of "notes", the next colon belongs to "x", and a 1 follows instead of a
// brace, so the result is nullopt. Without "x" the next colon happens to be that of the real key,
// and the object is found.
TEST(JsonGetObject, TakesTheFirstOccurrenceOnlyAndMatchesBracesOutsideStrings) {
    const StringCase cases[] = {
        {R"({"downloads": {"linux": "u"}, "z": 1})", "downloads", R"({"linux": "u"})"},
        {R"({"downloads" junk : {"a": {"b": "}"}}})", "downloads", R"({"a": {"b": "}"}})"},
        {R"({"d": {"s": "a\"}{"}})", "d", R"({"s": "a\"}{"})"},
        // Only the first occurrence counts, and the first ':' after it, whatever stands between.
        {R"({"notes": "downloads", "x": 1, "downloads": {"a": 1}})", "downloads", std::nullopt},
        {R"({"notes": "downloads", "downloads": {"a": 1}})", "downloads", R"({"a": 1})"},
        {R"({"downloads": "x"})", "downloads", std::nullopt},
        {R"({"downloads": {"a": 1)", "downloads", std::nullopt},
        {R"({"downloads")", "downloads", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(json_get_object(c.text, c.key), c.expected) << c.text;
}

// Exactly 64 hex digits, in both letter cases, so that a reader that changed the case would be
// noticed.
constexpr const char* SUM = "0123456789abcdefABCDEF0123456789abcdef0123456789abcdef0123456789";
constexpr const char* PAGE = "https://example.invalid/#download";

// The values are pasted in without escaping, so they must not hold quotes or backslashes. The
// windows entry stands before the linux one, so taking the first address in the object would fail
// the tests.
std::string manifest(const std::string& version, const std::string& url, const std::string& sum) {
    return R"({"version": ")" + version + R"(", "released": "2026-01-02", "notes": "n",
               "downloads": {"windows": "https://w.invalid/x.exe", "linux": ")" + url + R"("},
               "sha256": {"linux": ")" + sum + R"("}})";
}

TEST(ReadUpdateManifest, OffersNewerVersionsAndFillsTheOffer) {
    CURRENT_LANGUAGE = Language::En;
    // The table below is only right for this version, so a version bump stops the test here
    // instead of giving a row of puzzling failures.
    ASSERT_STREQ(CURRENT_VERSION, "0.5.5");
    const auto result = read_update_manifest(manifest("v0.6", "https://r.invalid/Quenfarl-0.6-linux-x86_64", SUM), PAGE);
    ASSERT_EQ(result.kind, UpdateCheckResult::Kind::Available);
    EXPECT_EQ(result.info.version, "v0.6");
    EXPECT_EQ(result.info.released, "2026-01-02");
    EXPECT_EQ(result.info.notes, "n");
    EXPECT_EQ(result.info.package_url, "https://r.invalid/Quenfarl-0.6-linux-x86_64");
    EXPECT_EQ(result.info.download_url, "https://r.invalid/Quenfarl-0.6-linux-x86_64");
    EXPECT_EQ(result.info.checksum, SUM);  // letter case kept
    EXPECT_TRUE(is_installable_in_place(result.info));

    struct Case {
        const char* version;
        UpdateCheckResult::Kind kind;
    };
    // Missing parts count as zero: "0.6" is newer than 0.5.5, and "0.5" is older. A suffix after -
    // or + does not make a version newer, nor does a fourth number. Text that is no version, such
    // as "1..2", gives UpToDate and not Failed, so it never leads to an offer.
    const Case versions[] = {
        {"0.5.6", UpdateCheckResult::Kind::Available}, {"0.6", UpdateCheckResult::Kind::Available},
        {"1", UpdateCheckResult::Kind::Available},     {" V0.6.0 ", UpdateCheckResult::Kind::Available},
        {"0.5.5", UpdateCheckResult::Kind::UpToDate},  {"0.5.5-beta", UpdateCheckResult::Kind::UpToDate},
        {"0.5.5+build.7", UpdateCheckResult::Kind::UpToDate}, {"0.5.4", UpdateCheckResult::Kind::UpToDate},
        {"0.5", UpdateCheckResult::Kind::UpToDate},    {"0.5.5.9", UpdateCheckResult::Kind::UpToDate},
        {"1..2", UpdateCheckResult::Kind::UpToDate},   {"../../etc/passwd", UpdateCheckResult::Kind::UpToDate},
    };
    for (const auto& c : versions)
        EXPECT_EQ(read_update_manifest(manifest(c.version, "https://r.invalid/p", SUM), PAGE).kind, c.kind) << c.version;
}

TEST(ReadUpdateManifest, APackageThatIsNotHttpsOrAMalformedChecksumIsNotInstallable) {
    struct Case {
        const char* url;
        const char* sum;
        bool package;
        bool checksum;
    };
    // One digit too few, one too many, and the right length with a last character that is no hex
    // digit. The cases keep bare pointers into these strings, so the strings must outlive the
    // table.
    const std::string sum63(63, 'a'), sum65(65, 'a'), sum_g = std::string(63, 'a') + "g",
                      sum_space = std::string(63, 'a') + " ";
    const Case cases[] = {
        {"http://r.invalid/p", SUM, false, true},   {"HTTPS://r.invalid/p", SUM, false, true},
        {"https://r.invalid/p", sum63.c_str(), true, false}, {"https://r.invalid/p", sum65.c_str(), true, false},
        {"https://r.invalid/p", sum_g.c_str(), true, false}, {"https://r.invalid/p", sum_space.c_str(), true, false},
    };
    for (const auto& c : cases) {
        const auto result = read_update_manifest(manifest("9", c.url, c.sum), PAGE);
        ASSERT_EQ(result.kind, UpdateCheckResult::Kind::Available);
        EXPECT_EQ(result.info.package_url.has_value(), c.package) << c.url;
        EXPECT_EQ(result.info.download_url, c.package ? c.url : PAGE) << c.url;
        EXPECT_EQ(result.info.checksum.has_value(), c.checksum) << c.sum;
        EXPECT_FALSE(is_installable_in_place(result.info));
    }
    // Only this platform's entry counts: a manifest for another system offers the download page.
    const auto other = read_update_manifest(R"({"version": "9", "downloads": {"windows": "https://w/x.exe"}})", PAGE);
    EXPECT_EQ(other.info.package_url, std::nullopt);
    EXPECT_EQ(other.info.download_url, PAGE);
}

TEST(ReadUpdateManifest, FailsOnTextThatIsNotUtf8OrHasNoVersionString) {
    CURRENT_LANGUAGE = Language::En;
    // The byte 0xFF cannot occur in UTF-8. The text has a version string otherwise, so the failure
    // can come only from the encoding check.
    const auto bad = read_update_manifest("{\"version\": \"1\xff\"}", PAGE);
    EXPECT_EQ(bad.kind, UpdateCheckResult::Kind::Failed);
    EXPECT_EQ(bad.text, "Update manifest was not valid UTF-8.");
    const auto number = read_update_manifest(R"({"version": 9})", PAGE);
    EXPECT_EQ(number.kind, UpdateCheckResult::Kind::Failed);
    EXPECT_EQ(number.text, "Missing version in update manifest.");
}

}  // namespace
}  // namespace qf
