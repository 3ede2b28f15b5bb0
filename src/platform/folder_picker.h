// The system's dialog for choosing several folders: the desktop portal's file chooser, else
// zenity's folder selection. It blocks until the user closes it, so it only ever runs on a
// worker thread.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

// The absolute paths of existing folders among `paths`, in order; the rest is dropped.
std::vector<std::filesystem::path> existing_folders(const std::vector<std::string>& paths);

// The folders of zenity's answer, one per line (names may hold "|", never a newline):
// only absolute paths of existing folders are kept, in order.
std::vector<std::filesystem::path> parse_picked_folders(std::string_view output);

// The folders of the portal's answer: local "file://" URIs of existing folders, decoded, in order.
std::vector<std::filesystem::path> folders_from_uris(const std::vector<std::string>& uris);

// Shows the dialog titled `title` over the window `parent_window` (the portal's identifier,
// "x11:<hex id>", or empty) and waits for it. The portal is asked first; zenity when no
// portal answers. Cancelling gives an empty list; no dialog that could be run gives an error
// text.
std::expected<std::vector<std::filesystem::path>, std::string> pick_folders(const std::string& title,
                                                                            const std::string& parent_window);

// The portal's identifier of an X11 window ("x11:1a2b3c"); empty for 0 (no X11 window).
std::string x11_parent_window(unsigned long window);

}  // namespace qf
