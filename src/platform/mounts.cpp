/*
 * Turns the kernel's mount table into entries and tells network file systems by name or by magic
 * number. The text is cut into lines, each line into fields at spaces, and only then are the
 * escapes in a field decoded. A line that fails a check yields no entry and does not stop the
 * rest. The name test needs an entry's type, while the magic test asks the kernel about a path
 * directly and needs no table.
 */
#include "platform/mounts.h"
#include "platform/ascii.h"
#include "platform/read_file.h"

#include <sys/vfs.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace qf {
namespace {

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// Splits one line at spaces (the kernel escapes spaces inside fields).
std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ') ++pos;
        if (pos >= line.size()) break;
        // For the last field find gives npos, which min turns into the line's end.
        const std::size_t end = std::min(line.find(' ', pos), line.size());
        fields.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return fields;
}

bool parse_device(std::string_view field, std::uint32_t& major, std::uint32_t& minor) {
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos) return false;
    const char* begin = field.data();
    const char* mid = begin + colon;
    const char* end = begin + field.size();
    auto a = std::from_chars(begin, mid, major);
    auto b = std::from_chars(mid + 1, end, minor);
    // Both numbers must use up their whole side of the colon: "8:1" gives 8 and 1, while "8:1x"
    // fails because parsing stops before the end. The outputs may already be written on failure,
    // so the caller must discard them.
    return a.ec == std::errc{} && a.ptr == mid && b.ec == std::errc{} && b.ptr == end;
}

// True when the comma-separated `options` hold `option` as a whole item.
bool has_option(std::string_view options, std::string_view option) {
    std::size_t pos = 0;
    // For "rw,ro" pos goes 0, 3, 6 and the loop ends past size 5. Comparing whole items keeps "ro"
    // from matching inside "errors=remount-ro".
    while (pos <= options.size()) {
        const std::size_t end = std::min(options.find(',', pos), options.size());
        if (options.substr(pos, end - pos) == option) return true;
        pos = end + 1;
    }
    return false;
}

std::optional<MountEntry> parse_line(std::string_view line) {
    // id parent major:minor root mount-point options [optional...] - fstype source super-options
    const auto fields = split_fields(line);
    // Six fixed fields and at least one more, so that begin() + 6 below is a valid place to search
    // from.
    if (fields.size() < 7) return std::nullopt;
    // The number of optional fields varies, so the separator has to be searched for; starting
    // after the fixed fields keeps a mount root or other early field named "-" from being taken
    // for it.
    const auto dash = std::find(fields.begin() + 6, fields.end(), std::string_view("-"));
    // The dash, type and source must be there, as dash[1] and dash[2] are read below.
    if (dash == fields.end() || fields.end() - dash < 3) return std::nullopt;
    MountEntry entry;
    if (!parse_device(fields[2], entry.major, entry.minor)) return std::nullopt;
    entry.mount_root = decode_mount_field(fields[3]);
    // Decoded only after splitting: "/mnt/my\040disk" is one field, but its decoded space would
    // have cut it in two.
    entry.mount_point = decode_mount_field(fields[4]);
    entry.read_only = has_option(fields[5], "ro");
    entry.fs_type = decode_mount_field(dash[1]);
    entry.source = decode_mount_field(dash[2]);
    return entry;
}

}  // namespace

std::string decode_mount_field(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1]) && is_octal(field[i + 2]) && is_octal(field[i + 3])) {
            // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space. Three digits reach 511, so the value
            // is cut to one byte below.
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            out.push_back(static_cast<char>(value & 0xFF));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

std::vector<MountEntry> parse_mountinfo(std::string_view text) {
    std::vector<MountEntry> entries;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        if (auto entry = parse_line(text.substr(pos, end - pos))) entries.push_back(std::move(*entry));
        pos = end + 1;
    }
    return entries;
}

Result<std::vector<MountEntry>> read_mount_table() {
    auto text = read_whole_file("/proc/self/mountinfo");
    if (!text) return std::unexpected(std::move(text.error()));
    return parse_mountinfo(*text);
}

bool is_network_fs_name(std::string_view fs_type) {
    const std::string lower = ascii_lower(fs_type);
    return std::find(NETWORK_FS_NAMES.begin(), NETWORK_FS_NAMES.end(), lower) != NETWORK_FS_NAMES.end();
}

// The value must come zero-extended: 0xFF534D42 widened with its sign would equal no entry.
bool is_network_fs_magic(std::uint64_t magic) {
    return std::find(NETWORK_FS_MAGICS.begin(), NETWORK_FS_MAGICS.end(), magic) != NETWORK_FS_MAGICS.end();
}

bool is_network_path_by_magic(const std::filesystem::path& path) {
    struct statfs info {};
    if (::statfs(path.c_str(), &info) != 0) return false;
    // f_type is a signed word; the magic numbers are compared as 32-bit values.
    return is_network_fs_magic(static_cast<std::uint32_t>(info.f_type));
}

}  // namespace qf
