#include "platform/storage_writer.h"

#include <cstdio>

#include "platform/storage_file.h"
#include "platform/thread.h"

namespace qf {
namespace {

// Writes the newest text until none is left. A failure goes to standard error; the next
// flush tries again.
void write_until_done(const std::shared_ptr<StorageWrites>& shared, const StorageWrite& write,
                      const std::filesystem::path& path) {
    std::unique_lock lock(shared->mutex);
    while (shared->next) {
        const std::string text = std::move(*shared->next);
        shared->next.reset();
        lock.unlock();
        const Result<void> written = write ? write(path, text) : replace_storage_file(path, text);
        if (!written) std::fprintf(stderr, "Could not save the settings: %s\n", written.error().text.c_str());
        lock.lock();
        shared->failed = !written;
    }
    shared->writing = false;
    shared->idle.notify_all();
}

}  // namespace

bool flush_storage_later(StorageFile& storage, StorageWriter& writer) {
    std::string text = encode_storage(storage.values);
    StorageWrites& shared = *writer.shared;
    std::unique_lock lock(shared.mutex);
    if (shared.failed) {
        storage.on_disk.reset();
        shared.failed = false;
    }
    if (storage.on_disk && *storage.on_disk == text) return false;
    // What the file will hold once the worker is done.
    storage.on_disk = text;
    shared.next = std::move(text);
    if (shared.writing) return true;  // the running worker takes it next
    shared.writing = true;
    lock.unlock();
    spawn_detached("storage-write", [shared = writer.shared, write = writer.write,
                                                          path = storage.path] { write_until_done(shared, write, path); });
    return true;
}

bool wait_for_storage_writes(const StorageWriter& writer, std::chrono::milliseconds limit) {
    StorageWrites& shared = *writer.shared;
    std::unique_lock lock(shared.mutex);
    return shared.idle.wait_for(lock, limit, [&] { return !shared.writing; });
}

}  // namespace qf
