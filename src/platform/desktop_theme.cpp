/*
 * Asks the settings portal by running gdbus, then reduces the printed answer to a scheme by
 * peeling its text from the outside in. The parser reports unreadable text as nothing, and the
 * reader turns that, a failed run or a nonzero exit status into NoPreference.
 */
#include "platform/desktop_theme.h"

#include <string>
#include <vector>

#include "platform/process.h"

namespace qf {

std::optional<ColorScheme> parse_color_scheme_reply(std::string_view reply) {
    // Strip the tuple and the variant brackets around the one value.
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == ' ')) reply.remove_suffix(1);
    if (!reply.starts_with("(") || !reply.ends_with(",)")) return std::nullopt;
    // Three characters go, "(" and ",)", which the test above has proved present. "(<<uint32
    // 1>>,)" becomes "<<uint32 1>>", then "uint32 1" at depth 2, then "1".
    reply = reply.substr(1, reply.size() - 3);
    int depth = 0;
    while (reply.starts_with("<") && reply.ends_with(">")) {
        reply = reply.substr(1, reply.size() - 2);
        ++depth;
    }
    // A bare value without brackets is refused, as are three or more layers.
    if (depth < 1 || depth > 2) return std::nullopt;
    if (reply.starts_with("uint32 ")) reply.remove_prefix(7);
    if (reply == "0") return ColorScheme::NoPreference;
    if (reply == "1") return ColorScheme::PreferDark;
    if (reply == "2") return ColorScheme::PreferLight;
    return std::nullopt;
}

ColorScheme read_desktop_color_scheme() {
    const std::vector<std::string> argv = {
        "gdbus", "call", "--session",
        "--timeout", std::to_string(PORTAL_TIMEOUT_SECS),
        "--dest", "org.freedesktop.portal.Desktop",
        "--object-path", "/org/freedesktop/portal/desktop",
        "--method", "org.freedesktop.portal.Settings.Read",
        "org.freedesktop.appearance", "color-scheme",
    };
    const auto output = run_captured(argv);
    if (!output || output->exit_status != 0) return ColorScheme::NoPreference;
    return parse_color_scheme_reply(output->out).value_or(ColorScheme::NoPreference);
}

bool system_theme_is_light(ColorScheme scheme) { return scheme == ColorScheme::PreferLight; }

}  // namespace qf
