#include "core/scan_context.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/path_compare.h"
#include "platform/thread.h"

namespace qf {

Result<FolderIdentity> dir_identity(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::unexpected(error_from_errno(errno));
    if (!S_ISDIR(st.st_mode)) return std::unexpected(Error{ErrorKind::NotAFolder, ENOTDIR, "not a folder"});
    return FolderIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

namespace {

// The listing could not even start for want of descriptors or memory in this process: that
// tells nothing about the disk, which has just answered with the folder's identity.
bool out_of_own_resources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

}  // namespace

bool probe_folder(const FolderIdentity& identity, const std::filesystem::path& path) {
    const auto now = dir_identity(path);
    if (!now || *now != identity) return false;
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return errno == EACCES || errno == EPERM || out_of_own_resources(errno);
    errno = 0;
    const bool ok = ::readdir(dir) != nullptr || errno == 0 || errno == EACCES || errno == EPERM;
    ::closedir(dir);
    return ok;
}

void scan_io_probe_body(FolderIdentity identity, std::filesystem::path path, Sender<bool> answer,
                        ProbeFunction probe) {
    const bool reachable = probe ? probe(identity, path) : probe_folder(identity, path);
    (void)answer.send(reachable);
}

bool probe_folder_with_timeout(ScanContext& context) {
    if (!context.root_identity) return false;
    const FolderIdentity identity = *context.root_identity;
    const auto run_here = [&] {
        return context.probe ? context.probe(identity, context.root) : probe_folder(identity, context.root);
    };

    bool reachable = false;
    if (!context.network_slice) {
        reachable = run_here();
    } else {
        auto [tx, rx] = make_channel<bool>();
        spawn_detached("scan-io", [identity, path = context.root, tx = std::move(tx), probe = context.probe]() mutable {
            scan_io_probe_body(identity, std::move(path), std::move(tx), std::move(probe));
        });
        auto answer = rx.recv_for(context.probe_timeout);
        if (answer) {
            reachable = *answer;
        } else if (answer.error() == RecvError::Disconnected) {
            reachable = run_here();  // the probe thread ended without answering
        } else {
            reachable = false;  // no answer in time: treat the disk as gone
        }
    }
    if (reachable) return false;
    if (context.progress) context.progress->disk_gone.store(true);
    return true;
}

std::uint64_t path_depth(const std::filesystem::path& path) { return path_parts(path).size(); }

}  // namespace qf
