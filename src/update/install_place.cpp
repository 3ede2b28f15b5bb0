/*
 * Decides whether an update may overwrite the program's file. The first poll starts a worker that
 * gathers facts about the file and applies the rule to them; a later poll takes the answer from a
 * channel. The receiver held in the update state marks a look in progress, and a stored answer
 * ends the polling.
 */
#include "update/install_place.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/process_path.h"
#include "platform/thread.h"

namespace qf {

bool under_package_folders(const std::filesystem::path& exe) {
    auto it = exe.begin();
    // The first element of an absolute path is "/", so empty and relative paths are answered here.
    // For /usr/bin/x the element compared below is "usr"; for /home/usr/x it is "home", which does
    // not match.
    if (it == exe.end() || *it != "/") return false;
    if (++it == exe.end()) return false;
    const std::string top = it->string();
    return top == "usr" || top == "bin" || top == "sbin" || top.starts_with("lib");
}

bool may_replace_program(const ProgramPlace& place) {
    // under_package_folders answers false for a relative path, so the absolute test has to stand
    // beside it.
    return !place.exe.empty() && place.exe.is_absolute() && !place.sandboxed && !under_package_folders(place.exe) &&
           place.exe_writable && place.folder_writable;
}

ProgramPlace look_at_program(const std::filesystem::path& exe) {
    ProgramPlace place;
    if (exe.empty()) {
        place.exe = current_exe_path().value_or(std::filesystem::path{});
    } else {
        std::error_code ec;
        place.exe = std::filesystem::weakly_canonical(std::filesystem::absolute(exe, ec), ec);
        if (ec) place.exe = exe;
    }
    place.sandboxed = std::getenv("FLATPAK_ID") != nullptr || std::getenv("SNAP") != nullptr ||
                      ::access("/.flatpak-info", F_OK) == 0;
    if (!place.exe.empty()) {
        place.exe_writable = ::access(place.exe.c_str(), W_OK) == 0;
        // Creating or renaming entries in a folder takes both write and search permission on it.
        place.folder_writable = ::access(place.exe.parent_path().c_str(), W_OK | X_OK) == 0;
    }
    return place;
}

void poll_install_place(UpdateState& update, const RepaintHandle& repaint, const UpdateConfig& config) {
    if (update.can_replace_program) return;
    if (!update.install_place_job) {
        auto [sender, receiver] = make_channel<bool>();
        // The worker is detached and may outlive this call, so it holds its own copies of the
        // repaint handle and the path.
        spawn_detached("install-place", [sender = std::move(sender), repaint, exe = config.exe] {
            sender.send(may_replace_program(look_at_program(exe)));
            repaint.request();
        });
        update.install_place_job = std::move(receiver);
        return;
    }
    auto answer = update.install_place_job->try_recv();
    // Empty means not yet. Any other error falls through and is stored as false, so polling still
    // comes to an end.
    if (!answer && answer.error() == RecvError::Empty) return;
    update.can_replace_program = answer.value_or(false);
    update.install_place_job.reset();
}

bool offer_installable_here(const UpdateState& update) {
    return update.available_update && is_installable_in_place(*update.available_update) &&
           update.can_replace_program.value_or(false);
}

}  // namespace qf
