// The system's dialog for choosing several folders: zenity's folder selection. It blocks
// until the user closes it, so it only ever runs on a worker thread.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

// The folders of zenity's answer, one per line (names may hold "|", never a newline):
// only absolute paths of existing folders are kept, in order.
std::vector<std::filesystem::path> parse_picked_folders(std::string_view output);

// Shows the dialog titled `title` and waits for it. Cancelling gives an empty list; no
// dialog that could be run gives an error text.
std::expected<std::vector<std::filesystem::path>, std::string> pick_folders(const std::string& title);

}  // namespace qf
