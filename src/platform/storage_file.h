// The window's key-value storage: a few named texts kept in one file under
// $XDG_CONFIG_HOME/Quenfarl/ (default ~/.config/Quenfarl/), read once at start and written
// back whole, atomically, and only when something changed.
//
// File format (version 1). Every value is an arbitrary byte string, so nothing is escaped;
// lengths say where each piece ends:
//
//   quenfarl-storage 1\n
//   then per entry, in key order:
//   <key length in bytes> <value length in bytes>\n<key bytes>\n<value bytes>\n
//
// Lengths are plain decimal digits. A file that does not follow this exactly (wrong first
// line, a length that runs past the end, a missing newline, a repeated key, anything after
// the last entry) does not load at all: half a storage is never used.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace qf {

// The key of Dear ImGui's own settings text (its ini text: window sizes such as the side
// panel's width). Our own stored text lives under STORAGE_KEY ("quenfarl").
inline constexpr std::string_view IMGUI_SETTINGS_KEY = "imgui";

struct StorageFile {
    std::filesystem::path path;                // where it is read from and written to
    std::map<std::string, std::string> values;  // key -> text
    // The file's content as last read or written by us; none when unknown (no file yet, or
    // one that did not load), so the next flush writes in any case.
    std::optional<std::string> on_disk;
};

// The storage file's path: $XDG_CONFIG_HOME/Quenfarl/storage when XDG_CONFIG_HOME is an
// absolute path, else $HOME/.config/Quenfarl/storage. None when neither gives a folder.
std::optional<std::filesystem::path> default_storage_path();

// The file's text for these values, and the values of a text (an error for a malformed one).
std::string encode_storage(const std::map<std::string, std::string>& values);
Result<std::map<std::string, std::string>> decode_storage(std::string_view text);

// Reads the storage at `path`. A missing file is an empty storage, not an error. On an error
// (unreadable or malformed file) the caller goes on with `empty_storage(path)`: the first
// flush then replaces the bad file.
Result<StorageFile> load_storage(const std::filesystem::path& path);
StorageFile empty_storage(const std::filesystem::path& path);

const std::string* storage_get(const StorageFile& storage, std::string_view key);
void storage_set(StorageFile& storage, std::string_view key, std::string value);

// Puts `text` in the file at `path`: the folder is made when missing (mode 0700), the text goes
// to a temporary file in the same folder, which is synced and renamed over the old file, then
// the folder is synced so the rename itself survives a crash. On a failure the old file is
// left as it was and no temporary file remains.
Result<void> replace_storage_file(const std::filesystem::path& path, std::string_view text);

// Writes the storage at once, on the calling thread, when its content differs from what is on
// disk; returns whether it wrote. On a failure the next flush tries again. (The window hands
// its writes to a worker instead: storage_writer.h.)
Result<bool> flush_storage(StorageFile& storage);

}  // namespace qf
