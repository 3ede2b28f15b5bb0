// The desktop portal's file chooser over the session bus, asked for several folders at once.
// The portal answers the call at once with a request object and the user's choice later, as a
// signal to the caller's own connection; so the call, the wait and the answer share one private
// connection here, and the whole exchange blocks: it only ever runs on a worker thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

// The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the bus socket in
// XDG_RUNTIME_DIR when it exists; none otherwise (no bus is started for us).
std::optional<std::string> session_bus_address();

// The chooser's answer: the URIs of the chosen folders (empty when the user cancelled), or
// none when no portal answered (no session bus, no portal on it, or it went away before
// answering), so that another dialog can be tried. `parent_window` is the portal's window
// identifier ("x11:1a2b3c", or empty when there is none).
std::optional<std::vector<std::string>> portal_choose_folders(const std::string& parent_window,
                                                               const std::string& title);

// The local path of a "file://" URI with its percent escapes decoded; none for any other
// scheme, a host other than "localhost", a broken escape or an escaped NUL byte.
std::optional<std::string> file_uri_path(std::string_view uri);

}  // namespace qf
