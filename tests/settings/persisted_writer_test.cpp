/*
 * Pins down the exact text that serialize_persisted and the write_..._field functions append, so a
 * change to the stored form shows up here even if the reader still accepts it. Whole records are
 * compared in full through text_of; the tests of single rules search the text for the one fragment
 * they are about. The fragments rely on the fixed field order and on the absence of spaces between
 * fields.
 */
#include "settings/persisted_writer.h"

#include "stored_text_fixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace qf {
namespace {

using test::DEFAULT_TEXT;

std::string text_of(const Persisted& record) {
    std::string out;
    serialize_persisted(record, out);
    return out;
}

TEST(PersistedWriter, DefaultRecordGivesTheDefaultText) {
    const std::string text = text_of(Persisted{});
    EXPECT_EQ(text, DEFAULT_TEXT);
    // A second check against a plain number: if the writer and DEFAULT_TEXT were changed together,
    // the comparison above would still pass, but a different length fails here.
    EXPECT_EQ(text.size(), 352u);
}

TEST(PersistedWriter, RecordWithOtherValues) {
    Persisted p;
    // Every field of the record is moved away from its default, so a field that was skipped or
    // written with its default value would show.
    p.settings = Settings{.rings = 7,
                          .lump_files_over_dirs = 0,
                          .show_top = false,
                          .top_n = 5,
                          .top_mode = TopMode::DeepFiles,
                          .top_min_px = 62.5f,
                          .min_angle_deg = 1.25f,
                          .show_labels = false,
                          .anim_secs = 0.0f,
                          .theme = Theme::Light,
                          .ui_scale = UiScale::Larger,
                          .palette = Palette::SciFi,
                          .show_hidden = false,
                          .check_updates = true,
                          .units = Units::Decimal,
                          .language = Language::Ja};
    // The first folder holds a single backslash in memory. The stored text doubles it, and the C++
    // literal below doubles it again, hence four. Single quotes are escaped in the stored text as
    // well as double quotes.
    p.recent_folders = {"D:\\Games", "E:\\It's \"new\""};
    p.last_update_check = 1735689600;
    p.dismissed_update_version = "2.0.1";
    p.fda_banner_dismissed = true;
    EXPECT_EQ(text_of(p),
              "(settings:(rings:7,lump_files_over_dirs:0,show_top:false,top_n:5,top_mode:DeepFiles,top_min_px:62.5,"
              "min_angle_deg:1.25,show_labels:false,anim_secs:0.0,theme:Light,ui_scale:Larger,palette:SciFi,"
              "show_hidden:false,check_updates:true,units:Decimal,language:Ja),recent_folders:[\"D:\\\\Games\","
              "\"E:\\\\It\\'s \\\"new\\\"\"],last_update_check:1735689600,dismissed_update_version:Some(\"2.0.1\"),"
              "fda_banner_dismissed:true)");
}

// The output is not cleared first, so a caller that wants the record alone has to pass an empty
// string, as text_of does.
TEST(PersistedWriter, AppendsToWhatTheOutputHolds) {
    std::string out = "x";
    serialize_persisted(Persisted{}, out);
    EXPECT_EQ(out, "x" + std::string(DEFAULT_TEXT));
}

TEST(PersistedWriter, RecentFoldersAndExtremeNumbers) {
    Persisted p;
    // The two accented letters look alike but are written differently: the single code point
    // U+00E9 stays as it is, while the combining mark U+0301 after a plain e becomes an escape.
    p.recent_folders = {"/home/ann/F:\\a\tb\"c'd", "/data/caf\u00e9/e\u0301"};
    p.last_update_check = std::numeric_limits<std::uint64_t>::max();
    p.settings.top_n = std::numeric_limits<std::uint32_t>::max();
    p.settings.rings = 0;
    const std::string text = text_of(p);
    EXPECT_NE(text.find("recent_folders:[\"/home/ann/F:\\\\a\\tb\\\"c\\'d\",\"/data/caf\u00e9/e\\u{301}\"]"),
              std::string::npos)
        << text;
    // The comma after each number is part of the search, so a longer number with the same leading
    // digits would not match.
    EXPECT_NE(text.find("last_update_check:18446744073709551615,"), std::string::npos);
    EXPECT_NE(text.find("top_n:4294967295,"), std::string::npos);
    EXPECT_NE(text.find("(rings:0,"), std::string::npos);
}

// A folder whose name is not UTF-8 has no text form. Leaving it out keeps every later save
// working, with all settings and the other folders.
TEST(PersistedWriter, FolderThatIsNotUtf8IsLeftOutAndTheRestIsSaved) {
    Persisted p;
    p.settings.rings = 9;
    // 0xFF is never valid in UTF-8, and 0xC3 opens a two-byte sequence that "(" does not continue.
    // Both bad entries stand between good ones, so the expected list also shows that no stray
    // comma is left behind.
    p.recent_folders = {"/srv/first", "/srv/bad\xff" "name", "/srv/\xc3(", "/srv/last"};
    p.fda_banner_dismissed = true;
    const std::string text = text_of(p);
    EXPECT_NE(text.find("recent_folders:[\"/srv/first\",\"/srv/last\"],"), std::string::npos) << text;
    EXPECT_NE(text.find("(rings:9,"), std::string::npos);
    EXPECT_NE(text.find("fda_banner_dismissed:true)"), std::string::npos);

    // A lone continuation byte. With its only entry dropped, the list is written just like an
    // empty one.
    p.recent_folders = {"/only/\x80"};
    EXPECT_NE(text_of(p).find("recent_folders:[],"), std::string::npos);
}

TEST(PersistedWriter, EveryEnumFieldWritesItsVariantName) {
    std::string out;
    // Each call appends its own leading comma, so these fields can only follow another one. In a
    // full record the rings field comes first and has no comma.
    write_top_mode_field(out, TopMode::DeepFiles);
    write_theme_field(out, Theme::System);
    write_ui_scale_field(out, UiScale::Normal);
    write_palette_field(out, Palette::Mono);
    write_units_field(out, Units::Binary);
    write_language_field(out, Language::De);
    EXPECT_EQ(out, ",top_mode:DeepFiles,theme:System,ui_scale:Normal,palette:Mono,units:Binary,language:De");
}

}  // namespace
}  // namespace qf
