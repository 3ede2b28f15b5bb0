/*
 * Provides test fixtures that clean up after themselves: temporary folders deleted by their
 * destructor and environment variables put back by theirs. It also writes executable scripts and
 * runs functions in forked children, where one helper serves both the plain and the unprivileged
 * variant and turns the child's end into an int.
 */
#include "support/temp_dir.h"

#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace qf::test {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& base) {
    // mkdtemp replaces the X's in place, so the buffer must be writable and holds the real name
    // afterwards.
    std::string pattern = (base / "quenfarl-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

std::filesystem::path memory_temp_base() {
    struct statfs fs {};
    constexpr long TMPFS_MAGIC_ = 0x01021994;
    // The file system type is compared because /dev/shm can also be an ordinary folder on disk.
    if (::statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC_ && ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

TempDir::~TempDir() {
    std::error_code ec;
    // Folders made unreadable by a test must become removable again first.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Links are left out because both is_directory and permissions follow them: a link to a
        // folder elsewhere would have that folder's mode changed. The iterator descends on the
        // next increment, after the rights were added.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path, ec);
}

std::filesystem::path TempDir::write_file(const std::filesystem::path& relative, std::string_view contents) const {
    const auto full = path / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return full;
}

std::filesystem::path TempDir::make_dir(const std::filesystem::path& relative) const {
    const auto full = path / relative;
    std::filesystem::create_directories(full);
    return full;
}

EnvGuard::EnvGuard(std::string n, const char* value) : name(std::move(n)) {
    if (const char* old = std::getenv(name.c_str())) {
        // Tells a variable that was set but empty from one that was unset, so the destructor
        // restores the right state.
        had_value = true;
        old_value = old;
    }
    if (value)
        ::setenv(name.c_str(), value, 1);
    else
        ::unsetenv(name.c_str());
}

EnvGuard::~EnvGuard() {
    if (had_value)
        ::setenv(name.c_str(), old_value.c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

std::filesystem::path write_stand_in_program(const std::filesystem::path& dir, const std::string& name,
                                             std::string_view script_body) {
    std::filesystem::create_directories(dir);
    const auto file = dir / name;
    std::ofstream out(file, std::ios::binary);
    out << "#!/bin/sh\n" << script_body << "\n";
    // Closed before anyone runs it: Linux refuses to execute a file that is still open for
    // writing.
    out.close();
    std::filesystem::permissions(file, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
    return file;
}

namespace {

int fork_and_wait(int (*body)(void*), void* arg, bool unprivileged) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    // The child leaves through _exit, so exit handlers and buffered output inherited from the
    // parent do not run or print a second time.
    if (pid == 0) {
        if (unprivileged && ::getuid() == 0) {
            // The group is changed first, since after setuid the process may no longer do so. A
            // failed drop exits with 125 rather than running `body` as root.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(125);
        }
        ::_exit(body(arg));
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0) return -1;
    // Only the low 8 bits of what `body` returned arrive here: 256 reads as 0 and -1 as 255. Death
    // by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int run_in_child(int (*body)(void*), void* arg) { return fork_and_wait(body, arg, false); }

int run_as_unprivileged_child(int (*body)(void*), void* arg) { return fork_and_wait(body, arg, true); }

}  // namespace qf::test
