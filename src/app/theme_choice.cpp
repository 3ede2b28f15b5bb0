/*
 * Maps a theme setting to its colours and fetches the desktop's preference without blocking the
 * window. ask_system_theme starts a worker and keeps the receiving end in `pending`;
 * poll_system_theme later moves the answer into `light`.
 */
#include "app/theme_choice.h"

#include "platform/desktop_theme.h"
#include "platform/thread.h"

namespace qf {

const ThemeColors& theme_colors(Theme theme, bool system_light) {
    // Built on the first call and kept, so the returned reference stays valid.
    static const ThemeColors dark = dark_theme();
    static const ThemeColors light = light_theme();
    const bool is_light = theme == Theme::Light || (theme == Theme::System && system_light);
    return is_light ? light : dark;
}

bool read_system_theme_light() { return system_theme_is_light(read_desktop_color_scheme()); }

void ask_system_theme(SystemThemeQuery& query, const RepaintHandle& repaint) {
    if (query.pending) return;
    auto [sender, receiver] = make_channel<bool>();
    spawn_detached("system-theme", [sender = std::move(sender), repaint] {
        sender.send(read_system_theme_light());
        // Requested after the send, so the frame it wakes can find the answer.
        repaint.request();
    });
    query.pending = std::move(receiver);
}

void poll_system_theme(SystemThemeQuery& query) {
    if (!query.pending) return;
    auto answer = query.pending->try_recv();
    if (answer) {
        query.light = *answer;
    } else if (answer.error() == RecvError::Disconnected) {
        query.light = false;
    } else {
        // No answer yet: `pending` stays for the next poll and `light` keeps its value.
        return;
    }
    query.pending.reset();
}

}  // namespace qf
