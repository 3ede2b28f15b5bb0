/*
 * Keeps at most one update check in flight and applies its answer to UpdateState. Starting a check
 * stores the channel's receiver as the job, the worker sends its result into the other end, and
 * polling takes it in a later frame and clears the job, which lets the next check start. The
 * worker has its own copies of the configuration and repaint handle and does not touch
 * UpdateState.
 */
#include "update/update_check_job.h"

#include "platform/thread.h"
#include "settings/text_lookup.h"
#include "update/update_check.h"

namespace qf {

void spawn_update_check(UpdateState& update, const RepaintHandle& repaint, bool manual, const UpdateConfig& config) {
    if (update.update_check_job) return;
    // Nothing to ask: curl would only fail to find a host. Whoever packaged this build updates it.
    if (config.manifest_url.empty()) {
        if (manual) update.update_status = tr_current("update.no_address");
        return;
    }
    if (manual) update.update_status = tr_current("update.checking");
    auto [sender, receiver] = make_channel<UpdateCheckResult>();
    // The thread is detached and may outlive this call, so the lambda captures by value and not by
    // reference.
    if (!spawn_detached("update-check", [sender = std::move(sender), repaint, config] {
            update_check_thread_body(sender, repaint, config);
        }))
        die("spawn update check thread");
    update.update_check_job = UpdateCheckJob{std::move(receiver), manual};
}

bool update_check_due(const Settings& settings, std::uint64_t last_update_check, std::int64_t now_secs) {
    if (!settings.check_updates || now_secs < 0) return false;
    const auto now = static_cast<std::uint64_t>(now_secs);
    // The subtraction is unsigned: a last check at 1000 with the clock at 900 would wrap to a huge
    // age, so it counts as 0. An age of exactly 86,400 seconds is due, 86,399 is not.
    const std::uint64_t elapsed = last_update_check > now ? 0 : now - last_update_check;
    return elapsed >= UPDATE_CHECK_PERIOD;
}

void start_update_check_if_due(UpdateState& update, const Settings& settings, const RepaintHandle& repaint,
                               std::int64_t now_secs, const UpdateConfig& config) {
    if (update_check_due(settings, update.last_update_check, now_secs))
        spawn_update_check(update, repaint, false, config);
}

void poll_update_check(UpdateState& update, std::int64_t now_secs) {
    if (!update.update_check_job) return;
    auto message = update.update_check_job->receiver.try_recv();
    if (!message) return;
    // Read before the reset below destroys the job that holds it.
    const bool manual = update.update_check_job->manual;
    update.update_check_job.reset();
    const std::uint64_t now = now_secs < 0 ? 0 : static_cast<std::uint64_t>(now_secs);
    switch (message->kind) {
        case UpdateCheckResult::Kind::UpToDate:
            update.last_update_check = now;
            update.available_update.reset();
            update.update_status = tr_args_current("update.up_to_date", {"version", CURRENT_VERSION});
            break;
        case UpdateCheckResult::Kind::Available:
            update.last_update_check = now;
            // The status is built before `info` is moved into the state, since the move may leave
            // the version empty.
            update.update_status = tr_args_current("update.available_short", {"version", message->info.version});
            // A manual check brings back a banner the user had dismissed; an automatic one leaves
            // the dismissal in force.
            if (manual) update.dismissed_update_version.reset();
            update.available_update = std::move(message->info);
            break;
        // A failure leaves `last_update_check` and any earlier offer as they were, so it does not
        // postpone the next automatic check. Only a manual check reports it.
        case UpdateCheckResult::Kind::Failed:
            if (manual) update.update_status = std::move(message->text);
            break;
    }
}

}  // namespace qf
