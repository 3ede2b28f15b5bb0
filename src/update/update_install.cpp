/*
 * Replaces the program's file with a downloaded release and later starts it. install_update checks
 * the offer, creates its temporary files, verifies the signed checksum, downloads the package and
 * compares its digest; the program's own path is touched only after all of that, by a hard link
 * and a rename. InstallFiles cleans up on each return along the way. The outcome carries the new
 * and the old path to start_installed_program, which uses them to start the one or put back the
 * other.
 */
#include "update/update_install.h"

#include "platform/process.h"
#include "platform/process_path.h"
#include "settings/text_lookup.h"
#include "update/checksum_list.h"
#include "update/file_sha256.h"
#include "update/release_verify.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace qf {
namespace {

UpdateInstallOutcome failure(std::string text) {
    UpdateInstallOutcome outcome;
    outcome.text = std::move(text);
    return outcome;
}

std::string errno_text(int e) { return error_from_errno(e).text; }

// fsync of a file or folder by path; the error number, or 0.
int sync_path(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return errno;
    // The error is taken before close, which may change errno.
    const int rc = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return rc;
}

// What lives only for one install: the private work folder and the downloaded file. Both
// names are made by mkdtemp/mkstemp, so nothing another user planted is ever followed.
struct InstallFiles {
    std::filesystem::path work_folder;
    std::filesystem::path download;
    bool keep_download = false;

    // Runs on every return from install_update. An empty path means that item was not created yet,
    // and the error_code overload keeps a failed removal from throwing out of a destructor.
    ~InstallFiles() {
        std::error_code ec;
        if (!work_folder.empty()) std::filesystem::remove_all(work_folder, ec);
        if (!download.empty() && !keep_download) (void)::unlink(download.c_str());
    }
};

// Gives the downloaded program the mode of the one it replaces (curl leaves it 0600 from
// mkstemp) and puts it on disk before it goes anywhere near the program's name.
std::optional<std::string> prepare_download(const std::filesystem::path& download, const std::filesystem::path& exe) {
    struct stat old_stat {};
    if (::stat(exe.c_str(), &old_stat) != 0) return errno_text(errno);
    // The mask passes on the read, write and execute bits alone: a mode of 04755 becomes 0755,
    // without the set-user-ID bit.
    if (::chmod(download.c_str(), old_stat.st_mode & 0777) != 0) return errno_text(errno);
    if (const int e = sync_path(download, O_RDONLY)) return errno_text(e);
    return std::nullopt;
}

}  // namespace

std::filesystem::path old_exe_path(const std::filesystem::path& exe) {
    std::filesystem::path old = exe;
    // += extends the last component, where / would add a new one: /opt/app becomes /opt/app.old.
    old += ".old";
    return old;
}

UpdateInstallOutcome install_update(const UpdateInfo& offer, const UpdateConfig& config) {
    // Presence is checked before form, because the later tests dereference both optionals.
    if (!offer.package_url) return failure(tr_current("update.err_12"));
    if (!offer.checksum) return failure(tr_current("update.err_13"));
    if (!is_https_url(*offer.package_url)) return failure(tr_current("update.err_14"));
    if (!is_sha256_hex(*offer.checksum)) return failure(tr_current("update.err_15"));

    std::filesystem::path exe = config.exe;
    if (exe.empty()) {
        const auto running = current_exe_path();
        if (!running) return failure(tr_args_current("update.err_16", {"e", errno_text(ENOENT)}));
        exe = *running;
    }
    const std::filesystem::path folder = exe.parent_path();
    // A bare file name has no parent path, and so no folder to put the download in.
    if (folder.empty()) return failure(tr_current("update.err_30"));

    InstallFiles files;
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) return failure(tr_args_current("update.err_20", {"e", ec.message()}));
    std::string work = (temp / "quenfarl-update-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so `work` holds the real folder name
    // afterwards.
    if (!::mkdtemp(work.data())) return failure(tr_args_current("update.err_20", {"e", errno_text(errno)}));
    files.work_folder = work;

    // Made before anything is fetched: a folder the program cannot be written into fails here
    // with a clear text instead of as curl's "Failure writing output".
    std::string download = (folder / ("quenfarl.update." + std::to_string(::getpid()) + ".XXXXXX")).string();
    // The file is created in the program's own folder because rename works only within one file
    // system; the system's temporary folder may be on another.
    const int fd = ::mkstemp(download.data());
    if (fd < 0) {
        // Saved at once, as building the message below may change errno.
        const int e = errno;
        return failure(tr_args(current_language(), "update.err_51", {{"folder", folder.string()}, {"e", errno_text(e)}}));
    }
    ::close(fd);
    // From here on the destructor removes the file unless `keep_download` is set.
    files.download = download;

    // This comes before the download, so a release that fails verification costs no package
    // transfer. The digest below is compared with the sum returned here, not directly with the one
    // in the offer.
    auto signed_sum = verify_release(files.work_folder, offer.version, *offer.package_url, *offer.checksum, config);
    if (!signed_sum) return failure(std::move(signed_sum.error()));
    if (auto got = download_with_curl(*offer.package_url, files.download, config.max_package_bytes, config.ca_file); !got)
        return failure(std::move(got.error()));
    if (!is_sha256_hex(*signed_sum)) return failure(tr_current("update.err_7"));
    // Hashes the file as it lies on disk, after curl has finished with it.
    const auto digest = sha256_file_hex(files.download, config.max_package_bytes);
    if (!digest) return failure(tr_args_current("update.err_8", {"e", digest.error().text}));
    if (!same_sha256(*digest, *signed_sum)) return failure(tr_current("update.err_9"));

    // Mode and contents must be final before the swap, since the rename makes this very file the
    // program.
    if (auto e = prepare_download(files.download, exe)) return failure(tr_args_current("update.err_10", {"e", *e}));
    // link fails when its target name exists, so an ".old" left by an earlier update has to go
    // first. There may be none, so the result of the unlink is ignored.
    const std::filesystem::path old = old_exe_path(exe);
    (void)::unlink(old.c_str());
    // The link is a second name for the same file: once the rename gives the program's path to the
    // new file, the old one lives on under ".old".
    if (::link(exe.c_str(), old.c_str()) != 0)
        return failure(tr_args_current("update.err_10", {"e", errno_text(errno)}));
    if (::rename(files.download.c_str(), exe.c_str()) != 0) {
        const int e = errno;
        // The program never left its path; only the extra link goes.
        (void)::unlink(old.c_str());
        return failure(tr_args_current("update.err_11", {"e", errno_text(e)}));
    }
    // The rename took the download's name away and the file is now the program, so the destructor
    // has nothing to remove. The folder sync after it is best effort: the swap has already
    // happened, and a failure there does not undo it.
    files.keep_download = true;
    (void)sync_path(folder, O_RDONLY | O_DIRECTORY);

    UpdateInstallOutcome outcome;
    outcome.kind = UpdateInstallOutcome::Kind::Installed;
    outcome.exe = exe;
    outcome.old_exe = old;
    return outcome;
}

void update_install_thread_body(const Sender<UpdateInstallOutcome>& sender, const UpdateInfo& offer,
                                const RepaintHandle& repaint, const UpdateConfig& config) {
    (void)sender.send(install_update(offer, config));
    repaint.request();
}

std::expected<void, UpdateError> start_installed_program(const UpdateInstallOutcome& installed) {
    const auto started = start_process({installed.exe.string()});
    if (started) return {};
    // The rename puts the old program over the new one in a single step and uses up the ".old"
    // name. The error reported is still the one from the failed start.
    if (::rename(installed.old_exe.c_str(), installed.exe.c_str()) == 0) {
        return std::unexpected(tr_args_current("update.err_49", {"e", started.error().text}));
    }
    // Here the error is the rename's, and the text names the path where the old program remains.
    const int e = errno;
    return std::unexpected(tr_args(current_language(), "update.err_50",
                                   {{"path", installed.old_exe.string()}, {"e", errno_text(e)}}));
}

}  // namespace qf
