/*
 * Keeps a single deadline for the automatic save and puts both settings texts into the storage
 * before passing it to the writer.
 */
#include "app/save_schedule.h"

#include <algorithm>
#include <string>

#include "platform/storage_file.h"
#include "platform/storage_writer.h"
#include "settings/persisted_writer.h"
#include "settings/settings.h"

namespace qf {

SaveSchedule start_save_schedule(double now) { return SaveSchedule{now + AUTO_SAVE_INTERVAL_SECS}; }

// The comparison includes the deadline itself, the moment at which seconds_until_save reaches 0.
bool save_due(const SaveSchedule& schedule, double now, bool closing) { return closing || now >= schedule.next_save; }

// Counts from the actual save, not the old deadline: one due at 30 but made at 42 puts the next at
// 72.
void saved_at(SaveSchedule& schedule, double now) { schedule.next_save = now + AUTO_SAVE_INTERVAL_SECS; }

double seconds_until_save(const SaveSchedule& schedule, double now) { return std::max(0.0, schedule.next_save - now); }

bool save_persisted(StorageFile& storage, StorageWriter& writer, const Persisted& record,
                    std::string_view imgui_settings) {
    std::string text;
    serialize_persisted(record, text);
    storage_set(storage, STORAGE_KEY, std::move(text));
    storage_set(storage, IMGUI_SETTINGS_KEY, std::string(imgui_settings));
    return flush_storage_later(storage, writer);
}

}  // namespace qf
