/*
 * Hands the current offer to a detached worker and applies its outcome to the UI. Polling returns
 * at once until the message arrives; then a successful install saves, starts the new program and
 * closes the window, in that order. A failed install or a failed start ends in the same status
 * text and notice.
 */
#include "update/update_install_job.h"

#include "platform/thread.h"
#include "settings/text_lookup.h"
#include "update/update_install.h"

namespace qf {

void spawn_update_install(UpdateState& update, const RepaintHandle& repaint, const UpdateConfig& config) {
    if (update.update_install_job || !update.available_update) return;
    // The worker gets its own copy, as an update check may replace the offer in the state
    // meanwhile.
    UpdateInfo offer = *update.available_update;
    update.update_status = tr_args_current("update.installing_status", {"version", offer.version});
    auto [sender, receiver] = make_channel<UpdateInstallOutcome>();
    spawn_detached("update-install", [sender = std::move(sender), offer = std::move(offer), repaint, config] {
        update_install_thread_body(sender, offer, repaint, config);
    });
    update.update_install_job = std::move(receiver);
}

void poll_update_install(UpdateState& update, const InstallShell& shell) {
    if (!update.update_install_job) return;
    auto message = update.update_install_job->try_recv();
    if (!message) return;
    // Cleared before the outcome is handled, so that after a failure another install can be
    // started.
    update.update_install_job.reset();
    if (message->kind == UpdateInstallOutcome::Kind::Installed) {
        shell.save();
        auto started = start_installed_program(*message);
        if (started) {
            shell.close_window();
            return;
        }
        // A failed start takes the path of a failed install from here, and the window stays open.
        message->text = std::move(started.error());
    }
    update.update_status = message->text;
    shell.show_notice(message->text);
}

}  // namespace qf
