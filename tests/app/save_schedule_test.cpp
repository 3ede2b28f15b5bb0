#include "app/save_schedule.h"

#include <gtest/gtest.h>

#include "platform/storage_file.h"
#include "platform/storage_writer.h"
#include "settings/persisted_reader.h"
#include "settings/persisted_writer.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

TEST(SaveSchedule, SavesEveryThirtySecondsAndOnClose) {
    SaveSchedule schedule = start_save_schedule(100.0);
    struct Step {
        double now;
        bool closing;
        bool due;
        double wait;
    };
    const Step first[] = {
        {100.0, false, false, 30.0},
        {129.9, false, false, 0.1},
        {115.0, true, true, 15.0},  // closing saves at once, whatever the clock
        {130.0, false, true, 0.0},
        {400.0, false, true, 0.0},  // a late frame is still due, and waits for nothing
    };
    for (const Step& s : first) {
        EXPECT_EQ(save_due(schedule, s.now, s.closing), s.due) << s.now;
        EXPECT_NEAR(seconds_until_save(schedule, s.now), s.wait, 1e-9) << s.now;
    }
    // The interval counts from the save that happened, not from the time it was due.
    saved_at(schedule, 131.5);
    EXPECT_FALSE(save_due(schedule, 161.0, false));
    EXPECT_TRUE(save_due(schedule, 161.5, false));
    EXPECT_NEAR(seconds_until_save(schedule, 141.5), 20.0, 1e-9);
}

TEST(SaveSchedule, StoresTheRecordAndImguiSettingsAndWritesOnlyChanges) {
    test::TempDir dir;
    const auto path = dir.path / "Quenfarl" / "storage";
    StorageFile storage = empty_storage(path);
    StorageWriter writer;
    Persisted record;
    record.settings.theme = Theme::Light;
    record.recent_folders = {"/b/newest", "/a/older"};
    record.last_update_check = 1'700'000'000;
    const std::string imgui = "[Window][Side panel]\nPos=1030,40\nSize=330,820\n\n";

    EXPECT_TRUE(save_persisted(storage, writer, record, imgui));
    ASSERT_TRUE(wait_for_storage_writes(writer, std::chrono::seconds(30)));

    // A second start reads back the same record, recent folders in order, the version empty.
    auto loaded = load_storage(path);
    ASSERT_TRUE(loaded.has_value());
    const std::string* text = storage_get(*loaded, STORAGE_KEY);
    ASSERT_NE(text, nullptr);
    const auto read = deserialize_persisted(*text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, record);
    EXPECT_FALSE(read->dismissed_update_version.has_value());
    ASSERT_NE(storage_get(*loaded, IMGUI_SETTINGS_KEY), nullptr);
    EXPECT_EQ(*storage_get(*loaded, IMGUI_SETTINGS_KEY), imgui);

    // Nothing changed: the same text is put in, and the file is not written again.
    EXPECT_FALSE(save_persisted(storage, writer, record, imgui));

    // A panel width changed alone is a change too.
    EXPECT_TRUE(save_persisted(storage, writer, record, "[Window][Side panel]\nPos=960,40\nSize=400,820\n\n"));
    EXPECT_TRUE(wait_for_storage_writes(writer, std::chrono::seconds(30)));
}

}  // namespace
}  // namespace qf
