#include "support/hung_file_system.h"

#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/fixture_tree.h"

extern char** environ;

namespace qf::test {

namespace fs = std::filesystem;

namespace {

// A mounted folder has another device number than its parent; a failed stat counts as not mounted.
bool is_mount_top(const fs::path& path) {
    struct stat above {}, at {};
    return ::stat(path.parent_path().c_str(), &above) == 0 && ::stat(path.c_str(), &at) == 0 &&
           above.st_dev != at.st_dev;
}

void unmount(const fs::path& mount) {
    // Lazily: a request still under way (a worker of the program under test) cannot hold it.
    if (::umount2(mount.c_str(), MNT_DETACH) != 0)
        run_command("fusermount3 -u -z " + shell_quote(mount.string()) + " 2>/dev/null; true");
}

}  // namespace

HungFileSystem::HungFileSystem(const fs::path& dir, const std::string& program)
    : backing(dir / "backing"), mount(dir / "mnt"), control(dir / "hang") {
    fs::create_directories(backing);
    fs::create_directories(mount);
    if (program.empty()) {
        why_not = "the tests were built without libfuse3 (scripts/install-deps installs libfuse3-dev)";
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        why_not = "/dev/fuse is missing or not usable here";
        return;
    }
    const std::string b = backing.string(), m = mount.string(), c = control.string();
    char* args[] = {const_cast<char*>(program.c_str()), const_cast<char*>(b.c_str()), const_cast<char*>(m.c_str()),
                    const_cast<char*>(c.c_str()), nullptr};
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, args, environ) != 0) {
        // posix_spawn leaves the pid undefined on failure, and the destructor signals any pid
        // above 0.
        pid = -1;
        why_not = "the FUSE stand-in did not start";
        return;
    }
    // 250 looks 20 ms apart make the 5 s named below.
    for (int i = 0; i < 250 && !mounted; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            // waitpid has reaped the child, so its number may be reused and must not be signalled
            // later.
            pid = -1;
            why_not = "no FUSE mount can be made here (the stand-in ended at once)";
            return;
        }
        mounted = is_mount_top(mount);
        if (!mounted) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!mounted) why_not = "the FUSE mount did not appear within 5 s";
}

HungFileSystem::~HungFileSystem() {
    // This has to come first: is_mount_top calls stat on the mount, which would itself wait while
    // the control file exists.
    answer();
    // Looks again because the mount may have appeared after the constructor's last check.
    if (mounted || is_mount_top(mount)) unmount(mount);
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int status = 0;
        bool ended = false;
        // Gives the child about 3 s to end after SIGTERM before it is killed; either way it is
        // reaped.
        for (int i = 0; i < 150 && !ended; ++i) {
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
    }
}

// The temporary stream is closed at the end of the statement, so the name is in the file on
// return. An empty `only` leaves an empty file, which holds up all requests.
void HungFileSystem::hang(std::string_view only) const { std::ofstream(control) << only; }

void HungFileSystem::answer() const {
    // With an error code, a missing control file or a failed removal does not throw, which the
    // destructor relies on.
    std::error_code ec;
    fs::remove(control, ec);
}

}  // namespace qf::test
