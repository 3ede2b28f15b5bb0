/*
 * Builds, measures and removes folder trees on disk for tests. Sizes and counts come from shell
 * pipelines started through run_command, with paths passed through shell_quote and the printed
 * text parsed as a number. The two builders go down one open descriptor at a time with mkdirat and
 * openat, so the length of the full path does not limit the depth. remove_tree goes the other way
 * and pulls nested entries up into the top folder, using the listings of entries_in.
 */
#include "support/fixture_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace qf::test {

// A single quote cannot be escaped inside single quotes, so it closes the quoting, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

// The exit status is dropped and a pipe that cannot be opened gives an empty string, on which the
// std::stoull of the callers below throws.
std::string run_command(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    ::pclose(pipe);
    return output;
}

std::uint64_t du_file_bytes(const std::filesystem::path& folder) {
    const std::string q = shell_quote(folder.string());
    const std::uint64_t total = std::stoull(run_command("du -s --block-size=1 " + q + " | cut -f1"));
    // find's %b counts units of 512 bytes, hence the factor below: three folders of 8 units each
    // take 12,288 bytes off du's total.
    const std::uint64_t blocks = std::stoull(
        run_command("find " + q + " \\( -type d -o -type l \\) -printf '%b\\n' | awk '{s+=$1} END {print s+0}'"));
    return total - blocks * 512;
}

std::uint64_t count_files(const std::filesystem::path& folder) {
    const std::string q = shell_quote(folder.string());
    // Counts one x per entry instead of lines, so a name that holds a newline still counts once.
    return std::stoull(run_command("find " + q + " ! -type d ! -type l -printf x | wc -c"));
}

std::size_t make_deep_chain(const std::filesystem::path& folder, int levels, const std::string& name,
                            std::size_t file_bytes) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The path length is added up, since the path itself is never built: "/tmp/a" with two levels
    // named "dd" gives 6 + 3 + 3 = 12, and "/bottom.bin" makes it 23.
    std::size_t length = folder.string().size();
    for (int i = 0; i < levels && fd >= 0; ++i) {
        ::mkdirat(fd, name.c_str(), 0755);
        // A folder that exists already is simply entered; if mkdirat left nothing to open, the
        // negative descriptor ends the loop.
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        length += 1 + name.size();
    }
    if (fd < 0) return 0;
    const int file = ::openat(fd, "bottom.bin", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file >= 0) {
        const std::vector<char> bytes(file_bytes, 'x');
        if (::write(file, bytes.data(), bytes.size()) < 0) length = 0;
        ::close(file);
    }
    ::close(fd);
    return length + 1 + std::string("bottom.bin").size();
}

// The first level is `folder` itself: 3 levels with 2 leaves give 3 files, 6 leaf folders and 3
// folders named "deep", the last of them empty.
void make_branching_chain(const std::filesystem::path& folder, int levels, int leaves) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string bytes(100, 'x');
    for (int i = 0; i < levels && fd >= 0; ++i) {
        for (int leaf = 0; leaf < leaves; ++leaf) ::mkdirat(fd, ("leaf" + std::to_string(leaf)).c_str(), 0755);
        const int file = ::openat(fd, "file", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (file >= 0) {
            const ssize_t written = ::write(file, bytes.data(), bytes.size());
            (void)written;  // a short file only makes the sums differ from du, which the tests see
            ::close(file);
        }
        ::mkdirat(fd, "deep", 0755);
        const int next = ::openat(fd, "deep", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    if (fd >= 0) ::close(fd);
}

namespace {

struct Listed {
    std::string name;
    bool folder = false;
};

// The entries of the open folder `fd` (read through a copy of it, from the start).
std::vector<Listed> entries_in(int fd) {
    std::vector<Listed> entries;
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // On success the stream owns the copy and closedir closes it, so the caller's `fd` stays open;
    // on failure the copy has to be closed by hand.
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0) ::close(copy);
        return entries;
    }
    ::rewinddir(dir);  // the copy shares the offset a former listing may have left at the end
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        // A file system may report DT_UNKNOWN, so `folder` being false is a hint that remove_tree
        // still checks.
        if (name != "." && name != "..") entries.push_back({name, d->d_type == DT_DIR});
    }
    ::closedir(dir);
    return entries;
}

}  // namespace

void remove_tree(const std::filesystem::path& folder) {
    // rm -rf takes minutes on a chain of 100,000 folders. Here the entries of every folder
    // are moved up into the top one before the folder is removed, so each entry is moved once
    // and no descriptor, path or call stack grows with the depth.
    const int top = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // O_NOFOLLOW makes the open fail on a symbolic link, so the link itself is removed and its
    // target is left alone.
    if (top < 0) {
        (void)::unlink(folder.c_str());
        return;
    }
    unsigned long moved = 0;
    std::vector<Listed> work = entries_in(top);
    while (!work.empty()) {
        const Listed entry = std::move(work.back());
        work.pop_back();
        if (!entry.folder) {
            // EISDIR means that the listing did not know this entry was a folder, so it goes on to
            // be emptied below.
            if (::unlinkat(top, entry.name.c_str(), 0) == 0 || errno != EISDIR) continue;
        }
        int sub = ::openat(top, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0 && errno == EACCES && ::fchmodat(top, entry.name.c_str(), 0700, 0) == 0)
            sub = ::openat(top, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        for (Listed& inner : entries_in(sub)) {
            // The counter keeps entries of the same name from different folders apart once they
            // share the top folder: a/x and b/x become .moved-0 and .moved-1.
            const std::string name = ".moved-" + std::to_string(moved++);
            if (::renameat(sub, inner.name.c_str(), top, name.c_str()) == 0) work.push_back({name, inner.folder});
        }
        ::close(sub);
        (void)::unlinkat(top, entry.name.c_str(), AT_REMOVEDIR);
    }
    ::close(top);
    (void)::rmdir(folder.c_str());
}

}  // namespace qf::test
