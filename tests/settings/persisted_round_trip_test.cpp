/*
 * Feeds records through serialize_persisted and deserialize_persisted and compares what comes
 * back, so the writer and the reader are held to each other rather than to a fixed text. Random
 * records give breadth, one built by hand takes number fields to their limits, and one holds a
 * folder name the writer drops. Records that may contain NaN are compared with test::same_record,
 * because == would reject a NaN that came back correctly.
 */
#include "settings/persisted_reader.h"
#include "settings/persisted_writer.h"

#include "random_records.h"
#include "stored_text_fixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace qf {
namespace {

// Every record the writer writes reads back as the same record, and writing it again gives
// the same text.
TEST(PersistedRoundTrip, RandomRecordsReadBackEqual) {
    std::mt19937_64 rng(20240611);
    for (int i = 0; i < 3000; ++i) {
        const Persisted record = test::random_record(rng);
        std::string text;
        serialize_persisted(record, text);
        const auto read = deserialize_persisted(text);
        // The message is evaluated only when the assertion fails, so read.error() is not called on
        // a good read. Stopping here also keeps *read below from being used without a value.
        ASSERT_TRUE(read.has_value()) << text << "\n" << read.error().description << " at column "
                                      << read.error().column;
        ASSERT_TRUE(test::same_record(*read, record)) << text;
        // Must start empty, because serialize_persisted appends to its output.
        std::string again;
        serialize_persisted(*read, again);
        ASSERT_EQ(again, text);
    }
}

TEST(PersistedRoundTrip, ExtremeValuesSurviveUnchanged) {
    Persisted p;
    p.settings.rings = 0;
    p.settings.top_n = 4294967295u;
    p.settings.min_angle_deg = std::numeric_limits<float>::quiet_NaN();
    p.settings.anim_secs = -std::numeric_limits<float>::infinity();
    p.settings.top_min_px = std::numeric_limits<float>::denorm_min();
    p.fda_banner_dismissed = true;
    for (int i = 0; i < 50; ++i) p.recent_folders.emplace_back("/folder/" + std::to_string(i));
    std::string text;
    serialize_persisted(p, text);
    const auto read = deserialize_persisted(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(test::same_record(*read, p));
    EXPECT_EQ(read->recent_folders.size(), 50u);
}

// A folder name that is not UTF-8 is left out; the record written without it still loads.
TEST(PersistedRoundTrip, RecordWithAnUnwritableFolderStillLoads) {
    Persisted p;
    p.settings.palette = Palette::Cyberpunk;
    // The byte 0xFE occurs in no UTF-8 sequence, so the middle entry is dropped and the other two
    // keep their order.
    p.recent_folders = {"/a", "/b\xfe", "/c"};
    std::string text;
    serialize_persisted(p, text);
    const auto read = deserialize_persisted(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->settings.palette, Palette::Cyberpunk);
    EXPECT_EQ(read->recent_folders, (std::vector<std::filesystem::path>{"/a", "/c"}));
}

}  // namespace
}  // namespace qf
