// The release's SHA256SUMS list and the names and addresses around it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qf {

// "Quenfarl-" + the version (white space trimmed, leading 'v'/'V' removed) + "-linux-x86_64".
std::string expected_package_name(std::string_view version);

// The URL up to and including its last '/' (query and fragment included in the search);
// none when it has no '/'.
std::optional<std::string> sums_base_url(std::string_view package_url);

// The last path segment of the URL once its query and fragment are cut off.
std::string_view url_file_name(std::string_view package_url);

// The checksum of the first line of `list` that reads, after its trailing white space is
// removed: 64 hexadecimal digits, one space (the line's first), a space or '*', then exactly
// `name`. Lines end at LF, a CR right before it belongs to the break. None when no line does.
std::optional<std::string> find_checksum_entry(std::string_view list, std::string_view name);

// True when both are 64 hexadecimal digits that agree ignoring letter case.
bool same_sha256(std::string_view a, std::string_view b);

}  // namespace qf
