// bench_raw_walk PATH: the physical limit of a scan on this machine. A minimal parallel walk
// (getdents64 per folder, one statx per entry that is not a folder, hard links once) that
// only sums, with no tree, no names kept and no progress; bench/scan-compare prints it beside
// quenfarl --scan. Prints "<bytes> bytes in <files> files, <folders> folders, <seconds>s".
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <tbb/enumerable_thread_specific.h>
#include <tbb/task_group.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

namespace {

// Each worker thread adds to its own copy, so the counters need no atomics; main adds the copies
// up once the walk is over.
struct Sums {
    std::uint64_t bytes = 0, files = 0, folders = 0;
};

// Owns an open folder descriptor. It is shared through shared_ptr because every queued subfolder
// task opens its child relative to it; a plain copy would close the descriptor twice.
struct Dir {
    int fd;
    explicit Dir(int f) : fd(f) {}
    ~Dir() { ::close(fd); }
};

struct LinkShard {
    std::mutex mutex;
    std::unordered_set<std::uint64_t> seen;  // inode; one device per walk (no mount crossing)
};

struct Walk {
    tbb::task_group group;
    tbb::enumerable_thread_specific<Sums> sums;
    std::array<LinkShard, 64> links;
};

// Reads one folder and queues a task per subfolder instead of recursing. A folder that cannot be
// opened is left out of the counts.
void walk(Walk& w, std::shared_ptr<Dir> parent, std::string name) {
    // Only the starting path, which has no parent, may be a symbolic link.
    const int fd = ::openat(parent ? parent->fd : AT_FDCWD, name.c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC | (parent ? O_NOFOLLOW : 0));
    parent.reset();
    if (fd < 0) return;
    auto dir = std::make_shared<Dir>(fd);
    Sums& sums = w.sums.local();
    ++sums.folders;
    // Reused by every folder this thread reads. A direct recursive call in the loop below would
    // overwrite records not yet parsed; group.run only queues.
    thread_local std::unique_ptr<char[]> buffer(new char[65536]);
    for (;;) {
        const long got = ::syscall(SYS_getdents64, fd, buffer.get(), 65536);
        if (got <= 0) break;
        for (long offset = 0; offset < got;) {
            const char* record = buffer.get() + offset;
            unsigned short reclen;
            // In a linux_dirent64 record the length is at byte 16, the type at 18 and the name at
            // 19.
            std::memcpy(&reclen, record + 16, sizeof reclen);
            // Advance first, since the checks below leave by continue.
            offset += reclen;
            const unsigned char type = static_cast<unsigned char>(record[18]);
            const char* entry = record + 19;
            if (entry[0] == '.' && (entry[1] == 0 || (entry[1] == '.' && entry[2] == 0))) continue;
            if (type == 4) {  // DT_DIR
                w.group.run([&w, dir, child = std::string(entry)] { walk(w, dir, child); });
                continue;
            }
            if (type == 10) continue;  // DT_LNK
            struct statx sx;
            if (::statx(fd, entry, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_BLOCKS | STATX_NLINK | STATX_INO,
                        &sx) != 0)
                continue;
            // Some filesystems report no type in the record, so the mode decides here.
            if (S_ISDIR(sx.stx_mode)) {
                w.group.run([&w, dir, child = std::string(entry)] { walk(w, dir, child); });
                continue;
            }
            if (S_ISLNK(sx.stx_mode)) continue;
            // Every name counts as a file, but a hard-linked inode adds its bytes once: two names
            // for 8 blocks give 2 files and 4096 bytes.
            ++sums.files;
            if (sx.stx_nlink > 1) {
                // The low six bits pick the shard, so inode 130 uses shard 2 and threads seldom
                // wait for the same lock.
                LinkShard& shard = w.links[sx.stx_ino & 63];
                std::lock_guard lock(shard.mutex);
                if (!shard.seen.insert(sx.stx_ino).second) continue;
            }
            sums.bytes += sx.stx_blocks * 512;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bench_raw_walk PATH\n", stderr);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    Walk w;
    // Returns only after all nested tasks finish, so the sums can be read without locks.
    w.group.run_and_wait([&] { walk(w, nullptr, argv[1]); });
    Sums total;
    for (const Sums& s : w.sums) {
        total.bytes += s.bytes;
        total.files += s.files;
        total.folders += s.folders;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%llu bytes in %llu files, %llu folders, %.3fs\n", static_cast<unsigned long long>(total.bytes),
                static_cast<unsigned long long>(total.files), static_cast<unsigned long long>(total.folders), secs);
    return 0;
}
