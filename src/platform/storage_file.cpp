/*
 * Turns a map of named byte strings into one length-prefixed text and back, and keeps that text in
 * a file. Loading reads the whole file, decodes it and remembers the raw bytes in on_disk; gets
 * and sets touch the map in memory alone. Flushing encodes the map again, compares the result with
 * on_disk, and on a difference swaps in a new file. There is no lock here, so threads sharing a
 * StorageFile must take turns.
 */
#include "platform/storage_file.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace qf {
namespace {

// The newline is part of the match, so a first line such as "quenfarl-storage 12" is refused.
constexpr std::string_view HEADER = "quenfarl-storage 1\n";

Error malformed(std::string what) { return make_error(ErrorKind::Other, "storage file: " + std::move(what)); }

// Reads decimal digits up to `stop` at `pos`; advances past `stop`.
std::optional<std::size_t> read_length(std::string_view text, std::size_t& pos, char stop) {
    const std::size_t end = text.find(stop, pos);
    if (end == std::string_view::npos || end == pos) return std::nullopt;
    std::size_t value = 0;
    const char* first = text.data() + pos;
    const char* last = text.data() + end;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last || *first == '+') return std::nullopt;
    pos = end + 1;
    return value;
}

// Takes `length` bytes at `pos` followed by a newline.
std::optional<std::string_view> read_piece(std::string_view text, std::size_t& pos, std::size_t length) {
    // Subtracting from text.size() keeps a huge length from the file from wrapping, as pos +
    // length could. This needs pos to be at most text.size(), which holds because read_length
    // stops just after a character it found.
    if (length > text.size() - pos || text.size() - pos - length < 1 || text[pos + length] != '\n')
        return std::nullopt;
    const std::string_view piece = text.substr(pos, length);
    pos += length + 1;
    return piece;
}

using Fd = UniqueFd;

// Makes the folder and its missing parents, each with mode 0700 as the base directory
// specification asks of folders it creates.
Result<void> make_folders(const std::filesystem::path& folder) {
    std::filesystem::path prefix;
    for (const auto& part : folder) {
        prefix /= part;
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(error_from_errno(errno));
    }
    return {};
}

Result<void> write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(error_from_errno(errno));
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace

Result<void> replace_storage_file(const std::filesystem::path& path, std::string_view text) {
    const std::filesystem::path folder = path.parent_path();
    if (auto made = make_folders(folder); !made) return made;
    std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    // mkostemp fills in the X's inside temp itself, so the later unlink and rename use the real
    // name. The file sits beside the target because rename cannot cross file systems.
    Fd file(::mkostemp(temp.data(), O_CLOEXEC));
    if (file.fd < 0) return std::unexpected(error_from_errno(errno));
    // The error number comes in as an argument, read before unlink can overwrite errno.
    auto fail = [&](int err) {
        ::unlink(temp.c_str());
        return std::unexpected(error_from_errno(err));
    };
    if (auto written = write_all(file.fd, text); !written) {
        ::unlink(temp.c_str());
        return written;
    }
    // The bytes must reach the disk before the rename; otherwise a crash could leave the final
    // name on an empty or partial file.
    if (::fsync(file.fd) != 0) return fail(errno);
    // Closed by hand since close can still report a failed write, which has to be known while the
    // old file is in place.
    if (::close(file.release()) != 0) return fail(errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail(errno);
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The new file is in place; a folder that cannot be synced only weakens crash safety.
    if (dir.fd >= 0) ::fsync(dir.fd);
    return {};
}

namespace {

Result<std::optional<std::string>> read_file(const std::filesystem::path& path) {
    Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) {
        // A missing file is a success holding no text, distinct from an empty file, which later
        // fails the header check in decode_storage.
        if (errno == ENOENT) return std::optional<std::string>();
        return std::unexpected(error_from_errno(errno));
    }
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(error_from_errno(errno));
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return std::optional<std::string>(std::move(text));
}

}  // namespace

std::optional<std::filesystem::path> default_storage_path() {
    std::filesystem::path config;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // The base directory specification ignores a relative value.
    if (xdg && xdg[0] == '/') {
        config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return std::nullopt;
        config = std::filesystem::path(home) / ".config";
    }
    return config / "Quenfarl" / "storage";
}

std::string encode_storage(const std::map<std::string, std::string>& values) {
    std::string text(HEADER);
    // The map hands out its keys in sorted order, so equal values give identical bytes;
    // flush_storage depends on that to see that nothing changed.
    for (const auto& [key, value] : values) {
        text += std::to_string(key.size());
        text += ' ';
        text += std::to_string(value.size());
        text += '\n';
        text += key;
        text += '\n';
        text += value;
        text += '\n';
    }
    return text;
}

Result<std::map<std::string, std::string>> decode_storage(std::string_view text) {
    if (!text.starts_with(HEADER)) return std::unexpected(malformed("unknown format"));
    std::map<std::string, std::string> values;
    std::size_t pos = HEADER.size();
    // For the single key imgui with value abc, pos starts at 19, is 21 and 23 after the two
    // lengths, 29 after the key and 33 after the value, which is the end. A text of the header
    // alone gives an empty map.
    while (pos < text.size()) {
        const auto key_length = read_length(text, pos, ' ');
        const auto value_length = key_length ? read_length(text, pos, '\n') : std::nullopt;
        if (!value_length) return std::unexpected(malformed("bad entry lengths"));
        const auto key = read_piece(text, pos, *key_length);
        const auto value = key ? read_piece(text, pos, *value_length) : std::nullopt;
        if (!value) return std::unexpected(malformed("entry cut short"));
        if (!values.emplace(std::string(*key), std::string(*value)).second)
            return std::unexpected(malformed("repeated key"));
    }
    return values;
}

StorageFile empty_storage(const std::filesystem::path& path) { return StorageFile{path, {}, std::nullopt}; }

Result<StorageFile> load_storage(const std::filesystem::path& path) {
    auto text = read_file(path);
    if (!text) return std::unexpected(text.error());
    StorageFile storage = empty_storage(path);
    if (!*text) return storage;
    auto values = decode_storage(**text);
    if (!values) return std::unexpected(values.error());
    storage.values = std::move(*values);
    // Moved last, because decoding works on views into this text and copies the pieces out. The
    // raw bytes are kept, so a file with entries out of key order loads but is rewritten by the
    // next flush.
    storage.on_disk = std::move(**text);
    return storage;
}

const std::string* storage_get(const StorageFile& storage, std::string_view key) {
    const auto it = storage.values.find(std::string(key));
    return it == storage.values.end() ? nullptr : &it->second;
}

void storage_set(StorageFile& storage, std::string_view key, std::string value) {
    storage.values[std::string(key)] = std::move(value);
}

Result<bool> flush_storage(StorageFile& storage) {
    std::string text = encode_storage(storage.values);
    if (storage.on_disk && *storage.on_disk == text) return false;
    if (auto replaced = replace_storage_file(storage.path, text); !replaced) return std::unexpected(replaced.error());
    // Set after success alone: a failed write leaves the old text here, so the same values still
    // differ at the next flush.
    storage.on_disk = std::move(text);
    return true;
}

}  // namespace qf
