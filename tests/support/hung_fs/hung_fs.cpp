// A file system for tests that stops answering when told to: it shows a backing folder as it
// is (reads, writes, folders, renames, links) until a control file appears; from then on
// every request waits for as long as the control file is there. When the control file holds
// a name, only the requests whose path contains that name wait; when it is empty, all do.
//
//   hung_fs BACKING MOUNTPOINT CONTROL
//
// Runs in the foreground until it is unmounted or sent SIGTERM (or its parent dies). Nothing
// is cached by the kernel, so every look at the mount reaches it.
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <signal.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string backing;
std::string control;

std::string real(const char* path) { return backing + path; }

// Waits while the control file says that requests about `path` are not to be answered. A
// session told to end (unmount, SIGTERM) answers at once.
void maybe_hang(const char* path) {
    for (;;) {
        std::ifstream in(control);
        if (!in) return;
        std::stringstream text;
        text << in.rdbuf();
        std::string name = text.str();
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        if (!name.empty() && std::string(path).find(name) == std::string::npos) return;
        fuse_context* context = fuse_get_context();
        if (context && context->fuse && fuse_session_exited(fuse_get_session(context->fuse))) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int result(int r) { return r < 0 ? -errno : r; }

void* on_init(fuse_conn_info*, fuse_config* cfg) {
    cfg->use_ino = 1;
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    cfg->direct_io = 1;
    return nullptr;
}

int on_getattr(const char* path, struct stat* st, fuse_file_info* fi) {
    maybe_hang(path);
    if (fi) return result(::fstat(static_cast<int>(fi->fh), st));
    return result(::lstat(real(path).c_str(), st));
}

int on_access(const char* path, int mask) {
    maybe_hang(path);
    return result(::access(real(path).c_str(), mask));
}

int on_readlink(const char* path, char* buffer, size_t size) {
    maybe_hang(path);
    const ssize_t n = ::readlink(real(path).c_str(), buffer, size - 1);
    if (n < 0) return -errno;
    buffer[n] = '\0';
    return 0;
}

int on_readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    maybe_hang(path);
    DIR* dir = ::opendir(real(path).c_str());
    if (!dir) return -errno;
    while (const dirent* d = ::readdir(dir)) {
        struct stat st {};
        st.st_ino = d->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(d->d_type));
        if (fill(buffer, d->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0))) break;
    }
    ::closedir(dir);
    return 0;
}

int on_mkdir(const char* path, mode_t mode) {
    maybe_hang(path);
    return result(::mkdir(real(path).c_str(), mode));
}

int on_unlink(const char* path) {
    maybe_hang(path);
    return result(::unlink(real(path).c_str()));
}

int on_rmdir(const char* path) {
    maybe_hang(path);
    return result(::rmdir(real(path).c_str()));
}

int on_symlink(const char* target, const char* path) {
    maybe_hang(path);
    return result(::symlink(target, real(path).c_str()));
}

int on_rename(const char* from, const char* to, unsigned int flags) {
    maybe_hang(from);
    maybe_hang(to);
    return result(::renameat2(AT_FDCWD, real(from).c_str(), AT_FDCWD, real(to).c_str(), flags));
}

int on_chmod(const char* path, mode_t mode, fuse_file_info*) {
    maybe_hang(path);
    return result(::chmod(real(path).c_str(), mode));
}

int on_chown(const char* path, uid_t uid, gid_t gid, fuse_file_info*) {
    maybe_hang(path);
    return result(::lchown(real(path).c_str(), uid, gid));
}

int on_truncate(const char* path, off_t size, fuse_file_info* fi) {
    maybe_hang(path);
    if (fi) return result(::ftruncate(static_cast<int>(fi->fh), size));
    return result(::truncate(real(path).c_str(), size));
}

int on_utimens(const char* path, const timespec times[2], fuse_file_info*) {
    maybe_hang(path);
    return result(::utimensat(AT_FDCWD, real(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int on_open(const char* path, fuse_file_info* fi) {
    maybe_hang(path);
    const int fd = ::open(real(path).c_str(), fi->flags & ~O_NOFOLLOW);
    if (fd < 0) return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int on_create(const char* path, mode_t mode, fuse_file_info* fi) {
    maybe_hang(path);
    const int fd = ::open(real(path).c_str(), fi->flags, mode);
    if (fd < 0) return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int on_read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    maybe_hang(path);
    return result(static_cast<int>(::pread(static_cast<int>(fi->fh), buffer, size, offset)));
}

int on_write(const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    maybe_hang(path);
    return result(static_cast<int>(::pwrite(static_cast<int>(fi->fh), buffer, size, offset)));
}

int on_statfs(const char* path, struct statvfs* st) {
    maybe_hang(path);
    return result(::statvfs(real(path).c_str(), st));
}

int on_release(const char*, fuse_file_info* fi) {
    ::close(static_cast<int>(fi->fh));
    return 0;
}

int on_fsync(const char* path, int, fuse_file_info* fi) {
    maybe_hang(path);
    return result(::fsync(static_cast<int>(fi->fh)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: hung_fs BACKING MOUNTPOINT CONTROL\n");
        return 2;
    }
    // The test that started it may end without stopping it: end with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    backing = argv[1];
    control = argv[3];
    fuse_operations ops{};
    ops.init = on_init;
    ops.getattr = on_getattr;
    ops.access = on_access;
    ops.readlink = on_readlink;
    ops.readdir = on_readdir;
    ops.mkdir = on_mkdir;
    ops.unlink = on_unlink;
    ops.rmdir = on_rmdir;
    ops.symlink = on_symlink;
    ops.rename = on_rename;
    ops.chmod = on_chmod;
    ops.chown = on_chown;
    ops.truncate = on_truncate;
    ops.utimens = on_utimens;
    ops.open = on_open;
    ops.create = on_create;
    ops.read = on_read;
    ops.write = on_write;
    ops.statfs = on_statfs;
    ops.release = on_release;
    ops.fsync = on_fsync;
    char name[] = "hung_fs";
    char foreground[] = "-f";
    char options_flag[] = "-o";
    char options[] = "fsname=hung_fs,default_permissions";
    char* args[] = {name, foreground, options_flag, options, argv[2], nullptr};
    return fuse_main(5, args, &ops, nullptr);
}
