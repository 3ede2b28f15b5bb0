/*
 * Looks up a package's SHA-256 in a text list and compares digests, with helpers that derive names
 * and addresses from a version or a URL. An entry is 64 hex digits, a space, a second space or an
 * asterisk, then the file name. Lines of another shape are skipped, not treated as errors.
 */
#include "update/checksum_list.h"

#include "core/unicode_text.h"
#include "update/update_info.h"
#include "update/version.h"

namespace qf {
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Trailing white space only: a line that begins with a space is never an entry.
std::string_view trim_end(std::string_view line) {
    const std::string_view trimmed = trim_white_space(line);
    if (trimmed.empty()) return {};
    // The offset of the trimmed part puts the leading space back: "  ab " has offset 2 and size 2,
    // so the first 4 characters stay.
    return line.substr(0, static_cast<std::size_t>(trimmed.data() - line.data()) + trimmed.size());
}

}  // namespace

std::string expected_package_name(std::string_view version) {
    return "Quenfarl-" + std::string(bare_version(version)) + "-linux-x86_64";
}

std::optional<std::string> sums_base_url(std::string_view package_url) {
    const std::size_t slash = package_url.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return std::string(package_url.substr(0, slash + 1));
}

std::string_view url_file_name(std::string_view package_url) {
    // The query and fragment go first, as a slash inside them would pass for the last one:
    // "a/b.run?x=c/d" gives "b.run".
    std::string_view path = package_url.substr(0, package_url.find_first_of("?#"));
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> find_checksum_entry(std::string_view list, std::string_view name) {
    while (!list.empty()) {
        const std::size_t lf = list.find('\n');
        std::string_view line = list.substr(0, lf);
        list = lf == std::string_view::npos ? std::string_view{} : list.substr(lf + 1);
        if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        line = trim_end(line);
        // 66 is the digest plus two separators, so reading line[64] and line[65] below stays in
        // range.
        if (line.size() < 66 || !is_sha256_hex(line.substr(0, 64))) continue;
        if (line[64] != ' ' || (line[65] != ' ' && line[65] != '*')) continue;
        // The whole name must match, case included; the first matching entry wins.
        if (line.substr(66) != name) continue;
        std::string sum(line.substr(0, 64));
        for (char& c : sum) c = ascii_lower(c);
        return sum;
    }
    return std::nullopt;
}

bool same_sha256(std::string_view a, std::string_view b) {
    // Text that is not a digest equals nothing, not even itself. The loop relies on this check for
    // its 64 characters.
    if (!is_sha256_hex(a) || !is_sha256_hex(b)) return false;
    for (std::size_t i = 0; i < 64; ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

}  // namespace qf
