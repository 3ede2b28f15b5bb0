// The storage file written off the window's thread. Writing it syncs it to the disk, which a
// busy or slow disk can make last seconds; the window only hands over the file's text, and one
// worker at a time writes the newest text it was given. When the window closes, the last
// write is waited for, but only so long.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace qf {

struct StorageFile;

// How a text reaches the file; the file's atomic replacement (replace_storage_file) unless a
// test stands in.
using StorageWrite = std::function<Result<void>(const std::filesystem::path&, std::string_view)>;

// Shared by the window's thread and the writing worker.
struct StorageWrites {
    std::mutex mutex;
    std::condition_variable idle;
    std::optional<std::string> next;  // the newest text not yet taken by the worker
    bool writing = false;             // a worker runs (or is about to)
    bool failed = false;              // the latest write failed: the same text is written again
};

struct StorageWriter {
    std::shared_ptr<StorageWrites> shared = std::make_shared<StorageWrites>();
    StorageWrite write;
};

// Hands the storage's text to the writer when it differs from what was last written or handed
// on (after a failed write, always). Returns whether it did. Never waits for the disk.
bool flush_storage_later(StorageFile& storage, StorageWriter& writer);

// Waits until every text handed on is written (or failed), at most `limit`. False when a
// write is still under way then; it goes on, and its end is not waited for.
bool wait_for_storage_writes(const StorageWriter& writer, std::chrono::milliseconds limit);

}  // namespace qf
