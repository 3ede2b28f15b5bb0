#include "platform/trash.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string_view>

#include "platform/file_reading.h"
#include "platform/mounts.h"
#include "platform/read_file.h"
#include "platform/accounts.h"
#include "platform/real_path.h"
#include "platform/resolve_beneath.h"
#include "platform/trash_step.h"
#include "platform/unique_fd.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view INFO_SUFFIX = ".trashinfo";
constexpr int MAX_NAME_TRIES = 10000;

using Fd = UniqueFd;

Error errno_error(const std::string& what) {
    Error error = error_from_errno(errno);
    error.text = what + ": " + error.text;
    return error;
}

// Whether the folder at `path` lies on the item's mount; when either mount id is unknown,
// the device alone decides.
bool same_mount(const fs::path& path, std::optional<std::uint64_t> mount_id) {
    if (!mount_id) return true;
    const auto own = mount_id_at(AT_FDCWD, path.c_str());
    return !own || *own == *mount_id;
}

// The highest folder above `folder` (itself included) that is still on device `device` and
// on the same mount: the top of the mount the folder belongs to.
fs::path topdir_of(const fs::path& folder, dev_t device, std::optional<std::uint64_t> mount_id) {
    fs::path top = folder;
    fs::path probe = folder;
    while (probe.has_relative_path()) {
        probe = probe.parent_path();
        struct stat st {};
        if (::lstat(probe.c_str(), &st) != 0 || st.st_dev != device || !same_mount(probe, mount_id)) break;
        top = probe;
    }
    return top;
}

bool writable(const fs::path& dir) { return ::access(dir.c_str(), W_OK | X_OK) == 0; }

// A Trash folder we may write into: a real folder (no link, no file), owned by `uid`, on
// `device` when one is given.
bool safe_trash_folder(const fs::path& dir, std::uint32_t uid, std::optional<dev_t> device) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != uid) return false;
    return !device || st.st_dev == *device;
}

// Whether `dir` can take items of `device`: an existing one must be a safe, writable Trash
// folder whose files/ and info/, where present, are writable folders; a missing one must be
// creatable, its nearest existing folder being writable and on the device.
bool usable_trash(const fs::path& dir, std::uint32_t uid, dev_t device, std::optional<std::uint64_t> mount_id) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) == 0) {
        if (!safe_trash_folder(dir, uid, device) || !writable(dir) || !same_mount(dir, mount_id)) return false;
        for (const char* sub : {"files", "info"}) {
            struct stat inner {};
            const fs::path path = dir / sub;
            if (::lstat(path.c_str(), &inner) == 0) {
                if (!S_ISDIR(inner.st_mode) || !writable(path)) return false;
            } else if (errno != ENOENT) {
                return false;
            }
        }
        return true;
    }
    if (errno != ENOENT) return false;
    for (fs::path probe = dir.parent_path();; probe = probe.parent_path()) {
        struct stat above {};
        if (::stat(probe.c_str(), &above) == 0)
            return S_ISDIR(above.st_mode) && above.st_dev == device && same_mount(probe, mount_id) && writable(probe);
        if (errno != ENOENT || !probe.has_relative_path()) return false;
    }
}

// Makes the planned Trash folder and its files/ and info/, every folder we make 0700; an
// existing folder keeps its mode. The result must be a safe Trash folder of `uid`.
std::optional<Error> make_trash(const fs::path& dir, std::uint32_t uid, dev_t device) {
    std::vector<fs::path> missing;
    for (fs::path probe = dir;; probe = probe.parent_path()) {
        struct stat st {};
        if (::stat(probe.c_str(), &st) == 0) break;
        if (errno != ENOENT || !probe.has_relative_path()) return errno_error(probe.string());
        missing.push_back(probe);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return errno_error(it->string());
    }
    if (!safe_trash_folder(dir, uid, device))
        return make_error(ErrorKind::Other, dir.string() + ": not a Trash folder of this user");
    for (const char* sub : {"files", "info"}) {
        const fs::path path = dir / sub;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno_error(path.string());
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return errno_error(path.string());
        if (!S_ISDIR(st.st_mode)) return make_error(ErrorKind::NotAFolder, path.string() + ": not a folder");
    }
    return std::nullopt;
}

// `$topdir/.Trash` when it is a real sticky folder, else nothing.
std::optional<fs::path> shared_topdir(const fs::path& topdir) {
    const fs::path shared = topdir / ".Trash";
    struct stat st {};
    if (::lstat(shared.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !(st.st_mode & S_ISVTX)) return std::nullopt;
    return shared;
}

// Where the item `item`, named `name` in the folder `parent` (resolved, open as
// `parent_fd`), is.
TrashPlace place_of(const struct stat& item, int parent_fd, const fs::path& parent, const std::string& name) {
    TrashPlace place;
    place.device = static_cast<std::uint64_t>(item.st_dev);
    place.mount_id = mount_id_at(parent_fd, name.c_str());
    place.topdir = topdir_of(parent, item.st_dev, place.mount_id);
    // Asked of the open folder, not of its path: a link put on the way since changes nothing.
    struct statvfs vfs {};
    place.read_only = ::fstatvfs(parent_fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
    struct statfs fs_info {};
    place.network = ::fstatfs(parent_fd, &fs_info) == 0 && is_network_fs_magic(static_cast<std::uint32_t>(fs_info.f_type));
    return place;
}

bool unreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~' || c == '/';
}

std::string percent_encode(const std::string& bytes) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : bytes) {
        if (unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Writes all of `text` to `fd` and syncs it; a short write is a failure.
bool write_and_sync(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return ::fsync(fd) == 0;
}

// The name tried at attempt `k` (0 first): the item's own name, then "name.2", "name.3"...
// cut so that the info file's name stays within the file system's limit.
std::string candidate_name(const std::string& name, int k) {
    const std::string suffix = k == 0 ? std::string() : "." + std::to_string(k + 1);
    const std::size_t room = NAME_MAX - INFO_SUFFIX.size() - suffix.size();
    std::size_t cut = std::min(name.size(), room);
    // Never in the middle of a UTF-8 sequence: the shortened name stays readable text.
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut) + suffix;
}

// An info file is a few lines; a longer one is not ours to trust and is refused whole rather
// than read in part.
constexpr std::uint64_t INFO_MAX_BYTES = 1u << 20;

Result<std::string> read_info_file(const fs::path& path) {
    // Opened without waiting and without following a final link, and read only when it is a
    // regular file: a FIFO or a device planted as an info file must not hold the reader.
    const auto fail = [&](Error error) {
        error.text = path.string() + ": " + error.text;
        return std::unexpected(std::move(error));
    };
    const ReadFile file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0) return fail(error_from_errno(errno));
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return fail(error_from_errno(errno));
    if (S_ISDIR(st.st_mode)) return fail(error_from_errno(EISDIR));
    if (!S_ISREG(st.st_mode)) return fail(make_error(ErrorKind::Other, "not a regular file"));
    if (static_cast<std::uint64_t>(st.st_size) > INFO_MAX_BYTES) return fail(error_from_errno(EFBIG));
    std::string text;
    char buffer[4096];
    for (;;) {
        const auto got = read_next(file, buffer, sizeof buffer);
        if (!got) return fail(got.error());
        if (*got == 0) break;
        if (text.size() + *got > INFO_MAX_BYTES) return fail(error_from_errno(EFBIG));
        text.append(buffer, *got);
    }
    return text;
}

// Opens the folder `folder` (absolute, already resolved) one name at a time from "/" without
// following any link, so the descriptor is the folder that path names now and not one that
// a link swapped in since it was resolved. The descriptor serves only as a base for *at calls.
Result<int> open_folder_without_links(const fs::path& folder) {
    int at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) return std::unexpected(errno_error("/"));
    for (const auto& part : folder.relative_path()) {
        if (part.empty()) continue;
        const int next = ::openat(at, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int saved = errno;
        ::close(at);
        if (next < 0) {
            errno = saved;
            return std::unexpected(errno_error(folder.string()));
        }
        at = next;
    }
    return at;
}

// The entries of one Trash folder; info files without their item are skipped.
void list_one_trash(const fs::path& trash, const fs::path& topdir, std::vector<TrashEntry>& out) {
    DIR* dir = ::opendir((trash / "info").c_str());
    if (!dir) return;
    while (const dirent* d = ::readdir(dir)) {
        const std::string_view file = d->d_name;
        if (file.size() <= INFO_SUFFIX.size() || !file.ends_with(INFO_SUFFIX)) continue;
        const std::string name(file.substr(0, file.size() - INFO_SUFFIX.size()));
        struct stat st {};
        if (::lstat((trash / "files" / name).c_str(), &st) != 0) continue;
        const auto text = read_info_file(trash / "info" / file);
        if (!text) continue;  // unreadable or oversized: it cannot be put back either
        auto entry = parse_trash_info(*text, topdir);
        if (!entry) continue;
        entry->trash_dir = trash;
        entry->name = name;
        entry->device = st.st_dev;
        entry->inode = st.st_ino;
        out.push_back(std::move(*entry));
    }
    ::closedir(dir);
}

// Opens the folder `folder` (absolute) one name at a time from "/", making each one that is
// missing, and follows no link on the way: a link put in place of one of the folders since the
// move refuses the put-back (ELOOP, the text naming the link), so an item never lands where
// the link points. The descriptor serves only as a base for *at calls.
Result<int> open_or_make_folder_without_links(const fs::path& folder) {
    constexpr int FLAGS = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) return std::unexpected(errno_error("/"));
    fs::path built = "/";
    for (const auto& part : folder.relative_path()) {
        if (part.empty() || part == ".") continue;
        built /= part;
        if (part == "..") {
            ::close(at);
            return std::unexpected(make_error(ErrorKind::Other, folder.string() + ": no place to put back"));
        }
        int next = ::openat(at, part.c_str(), FLAGS);
        if (next < 0 && errno == ENOENT) {
            if (::mkdirat(at, part.c_str(), 0777) != 0 && errno != EEXIST) {
                const Error error = errno_error(built.string());
                ::close(at);
                return std::unexpected(error);
            }
            next = ::openat(at, part.c_str(), FLAGS);
        }
        if (next < 0) {
            Error error = errno_error(built.string());
            struct stat st {};
            if (::fstatat(at, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
                error = make_error(ErrorKind::Other, built.string());
                error.errno_value = ELOOP;
            }
            ::close(at);
            return std::unexpected(error);
        }
        ::close(at);
        at = next;
    }
    return at;
}

}  // namespace

TrashSetup default_trash_setup() {
    TrashSetup setup;
    setup.uid = static_cast<std::uint32_t>(::getuid());
    const char* data = std::getenv("XDG_DATA_HOME");
    const auto home = home_folder();
    if (data && *data == '/') {
        setup.home_trash = fs::path(data) / "Trash";
    } else if (home) {
        setup.home_trash = *home / ".local" / "share" / "Trash";
    }
    return setup;
}

std::string trash_info_text(const fs::path& original_path, std::int64_t deleted_at) {
    const std::time_t when = static_cast<std::time_t>(deleted_at);
    std::tm local {};
    ::localtime_r(&when, &local);
    char date[64];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + percent_encode(original_path.string()) + "\nDeletionDate=" + date + "\n";
}

std::optional<TrashEntry> parse_trash_info(std::string_view text, const fs::path& topdir) {
    TrashEntry entry;
    bool in_section = false;
    bool have_path = false;
    while (!text.empty()) {
        const std::size_t cut = text.find('\n');
        std::string_view line = text.substr(0, cut);
        text.remove_prefix(cut == std::string_view::npos ? text.size() : cut + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with('[')) {
            in_section = line == "[Trash Info]";
            continue;
        }
        if (!in_section) continue;
        if (line.starts_with("Path=") && !have_path) {
            const fs::path path = percent_decode(line.substr(5));
            entry.original_path = path.is_absolute() ? path : topdir / path;
            have_path = !path.empty();
        } else if (line.starts_with("DeletionDate=")) {
            std::tm local {};
            const std::string date(line.substr(13));
            if (::strptime(date.c_str(), "%Y-%m-%dT%H:%M:%S", &local)) {
                local.tm_isdst = -1;
                entry.deleted_at = static_cast<std::int64_t>(std::mktime(&local));
            }
        }
    }
    if (!have_path) return std::nullopt;
    return entry;
}

std::expected<fs::path, TrashUnavailable> plan_trash(const TrashPlace& place, const TrashSetup& setup) {
    const auto none = [&] {
        return std::unexpected(place.network ? TrashUnavailable::Network : TrashUnavailable::NoTrash);
    };
    if (place.read_only) return none();
    const auto device = static_cast<dev_t>(place.device);
    if (!setup.home_trash.empty() && usable_trash(setup.home_trash, setup.uid, device, place.mount_id))
        return setup.home_trash;
    const std::string uid = std::to_string(setup.uid);
    if (const auto shared = shared_topdir(place.topdir)) {
        if (usable_trash(*shared / uid, setup.uid, device, place.mount_id)) return *shared / uid;
    }
    const fs::path own = place.topdir / (".Trash-" + uid);
    if (usable_trash(own, setup.uid, device, place.mount_id)) return own;
    return none();
}

Result<TrashEntry> trash_move(const fs::path& path, const TrashSetup& setup, const TrashItemCheck& check) {
    const fs::path absolute = path.is_absolute() ? path : fs::absolute(path);
    const std::string name = absolute.filename().string();
    if (name.empty() || name == "." || name == "..")
        return std::unexpected(make_error(ErrorKind::Other, "cannot move " + path.string() + " to the Trash"));
    const auto parent = real_path(absolute.parent_path());
    if (!parent) return std::unexpected(errno_error(absolute.parent_path().string()));
    auto opened = open_folder_without_links(*parent);
    if (!opened) return std::unexpected(opened.error());
    const Fd parent_fd(*opened);
    return trash_move_at(parent_fd.fd, *parent, name, setup, check);
}

Result<TrashEntry> trash_move_at(int parent_fd, const fs::path& parent, const std::string& name,
                                 const TrashSetup& setup, const TrashItemCheck& check) {
    const fs::path absolute = parent / name;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return std::unexpected(make_error(ErrorKind::Other, "cannot move " + absolute.string() + " to the Trash"));
    // From here on the item is reached only through this descriptor: what is checked is
    // what is renamed.
    struct stat item {};
    if (::fstatat(parent_fd, name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0)
        return std::unexpected(errno_error(absolute.string()));
    const FileIdentity identity = identity_of(item);
    const fs::path canonical = absolute;
    if (check) {
        struct stat above {};
        if (::fstat(parent_fd, &above) != 0) return std::unexpected(errno_error(parent.string()));
        bool mount_top = S_ISDIR(item.st_mode) && above.st_dev != item.st_dev;
        if (S_ISDIR(item.st_mode)) {
            const auto own = mount_id_at(parent_fd, name.c_str());
            const auto up = mount_id_at(parent_fd, "");
            mount_top = mount_top || (own && up && *own != *up);
        }
        if (auto refused = check(canonical, identity, mount_top)) return std::unexpected(*refused);
    }

    const auto planned = plan_trash(place_of(item, parent_fd, parent, name), setup);
    if (!planned)
        return std::unexpected(make_error(ErrorKind::Other, planned.error() == TrashUnavailable::Network
                                                                ? "no usable Trash on this network file system"
                                                                : "no usable Trash on this file system"));
    const fs::path trash = *planned;
    if (auto error = make_trash(trash, setup.uid, item.st_dev)) return std::unexpected(*error);
    const Fd files_fd(::open((trash / "files").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const Fd info_fd(::open((trash / "info").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (files_fd.fd < 0 || info_fd.fd < 0) return std::unexpected(errno_error(trash.string()));

    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const std::string info_text = trash_info_text(canonical, now);
    for (int k = 0; k < MAX_NAME_TRIES; ++k) {
        const std::string entry_name = candidate_name(name, k);
        const std::string info_name = entry_name + std::string(INFO_SUFFIX);
        const int fd = ::openat(info_fd.fd, info_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return std::unexpected(errno_error(trash / "info" / info_name));
        }
        const bool written = write_and_sync(fd, info_text);
        const int write_errno = errno;
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            const int saved = written ? errno : write_errno;
            ::unlinkat(info_fd.fd, info_name.c_str(), 0);
            errno = saved;
            return std::unexpected(errno_error(trash / "info" / info_name));
        }
        trash_step_reached(TrashStep::InfoWritten);
        if (::renameat2(parent_fd, name.c_str(), files_fd.fd, entry_name.c_str(), RENAME_NOREPLACE) != 0) {
            const int saved = errno;
            ::unlinkat(info_fd.fd, info_name.c_str(), 0);
            if (saved == EEXIST) continue;
            errno = saved;
            return std::unexpected(errno_error(absolute.string()));
        }
        // The name could have been given to another item between the check and the rename.
        // What arrived must be what was checked; anything else goes straight back.
        struct stat arrived {};
        if (::fstatat(files_fd.fd, entry_name.c_str(), &arrived, AT_SYMLINK_NOFOLLOW) != 0 ||
            identity_of(arrived) != identity) {
            const bool back =
                ::renameat2(files_fd.fd, entry_name.c_str(), parent_fd, name.c_str(), RENAME_NOREPLACE) == 0;
            if (back) ::unlinkat(info_fd.fd, info_name.c_str(), 0);
            return std::unexpected(make_error(
                ErrorKind::Other, absolute.string() + (back ? ": replaced by another item during the move"
                                                            : ": replaced by another item during the move; that item "
                                                              "is in " + (trash / "files" / entry_name).string())));
        }
        trash_step_reached(TrashStep::Moved);
        return TrashEntry{trash, entry_name, canonical, now, static_cast<std::uint64_t>(item.st_dev),
                          static_cast<std::uint64_t>(item.st_ino)};
    }
    return std::unexpected(make_error(ErrorKind::Other, "no free name in the Trash for " + name));
}

std::optional<TrashUnavailable> trash_unavailable(const fs::path& path, const TrashSetup& setup) {
    const fs::path absolute = path.is_absolute() ? path : fs::absolute(path);
    const auto parent = real_path(absolute.parent_path());
    if (!parent) return std::nullopt;
    const Fd parent_fd(::open(parent->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (parent_fd.fd < 0) return std::nullopt;
    return trash_unavailable_at(parent_fd.fd, *parent, absolute.filename().string(), setup);
}

std::optional<TrashUnavailable> trash_unavailable_at(int parent_fd, const fs::path& parent, const std::string& name,
                                                     const TrashSetup& setup) {
    struct stat item {};
    if (::fstatat(parent_fd, name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    const auto planned = plan_trash(place_of(item, parent_fd, parent, name), setup);
    if (planned) return std::nullopt;
    return planned.error();
}

Result<std::vector<TrashEntry>> trash_list(const TrashSetup& setup) {
    std::vector<TrashEntry> out;
    std::set<std::pair<dev_t, ino_t>> seen;
    const auto add = [&](const fs::path& trash, const fs::path& topdir) {
        struct stat st {};
        if (::lstat(trash.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
        if (!seen.insert({st.st_dev, st.st_ino}).second) return;
        list_one_trash(trash, topdir, out);
    };
    if (!setup.home_trash.empty()) {
        const fs::path info = setup.home_trash / "info";
        DIR* dir = ::opendir(info.c_str());
        if (!dir && errno != ENOENT) return std::unexpected(errno_error(info.string()));
        if (dir) ::closedir(dir);
        add(setup.home_trash, "/");
    }
    if (auto mounts = read_mount_table()) {
        for (const auto& mount : *mounts) {
            if (is_network_fs_name(mount.fs_type)) continue;  // never wait on a dead server here
            const fs::path topdir = mount.mount_point;
            if (const auto shared = shared_topdir(topdir)) {
                const fs::path mine = *shared / std::to_string(setup.uid);
                if (safe_trash_folder(mine, setup.uid, std::nullopt)) add(mine, topdir);
            }
            const fs::path own = topdir / (".Trash-" + std::to_string(setup.uid));
            if (safe_trash_folder(own, setup.uid, std::nullopt)) add(own, topdir);
        }
    }
    return out;
}

Result<PutBackNote> trash_put_back(const TrashEntry& entry) {
    const std::string info_name = entry.name + std::string(INFO_SUFFIX);
    const fs::path info_path = entry.trash_dir / "info" / info_name;
    const auto gone = [&] {
        return std::unexpected(make_error(ErrorKind::NotFound, entry.original_path.string() + ": not in the Trash"));
    };
    const auto text = read_info_file(info_path);
    if (!text) {
        if (text.error().kind == ErrorKind::NotFound) return gone();
        return std::unexpected(text.error());  // unreadable or oversized: said as it is
    }
    // A topdir Trash may record paths relative to the top of its file system.
    const fs::path trash_parent = entry.trash_dir.parent_path();
    const fs::path topdir = entry.trash_dir.filename().string().starts_with(".Trash-") ? trash_parent
                            : trash_parent.filename() == ".Trash"                      ? trash_parent.parent_path()
                                                                                       : fs::path("/");
    const auto recorded = parse_trash_info(*text, topdir);
    if (!recorded || recorded->original_path != entry.original_path) {
        // The entry is there, but its record no longer says where it came from: it is not
        // put back anywhere the record names now.
        Error error{ErrorKind::Other, TRASH_RECORD_CHANGED, entry.original_path.string() + ": its Trash record was changed"};
        return std::unexpected(std::move(error));
    }
    const Fd files_fd(::open((entry.trash_dir / "files").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (files_fd.fd < 0) return gone();
    struct stat st {};
    if (::fstatat(files_fd.fd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return gone();
    if (entry.inode != 0 && (st.st_dev != entry.device || st.st_ino != entry.inode)) return gone();

    const fs::path parent = entry.original_path.parent_path();
    const std::string base = entry.original_path.filename().string();
    if (base.empty() || !entry.original_path.is_absolute())
        return std::unexpected(make_error(ErrorKind::Other, entry.original_path.string() + ": no place to put back"));
    auto opened = open_or_make_folder_without_links(parent);
    if (!opened) return std::unexpected(opened.error());
    const Fd parent_fd(*opened);
    if (::renameat2(files_fd.fd, entry.name.c_str(), parent_fd.fd, base.c_str(), RENAME_NOREPLACE) != 0)
        return std::unexpected(errno_error(entry.original_path.string()));
    // The item is back whatever happens now; an info file left behind names nothing (lists
    // skip it) but is reported, so that it is not silently left in a Trash folder.
    PutBackNote note;
    if (::unlink(info_path.c_str()) != 0) note.info_left = errno_error(info_path.string());
    return note;
}

}  // namespace qf
