/*
 * Pins down which stored texts the reader accepts, what record each one gives, and which texts it
 * refuses. deserialize_persisted returns a record or an error with a description and position; the
 * two load functions sit above it and turn failure into a default record, one of them also handing
 * back the unreadable text. Expected records start from a default Persisted, so a case names just
 * the fields its text sets. The field index lookups and the nesting limit are tested on their own.
 */
#include "settings/persisted_reader.h"
#include "settings/persisted_writer.h"

#include "stored_text_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace qf {
namespace {

using test::DEFAULT_TEXT;
using test::same_record;

// Starts from the defaults, so the comparison also shows that fields missing from the text keep
// their default values.
Persisted with(const std::function<void(Persisted&)>& change) {
    Persisted p;
    change(p);
    return p;
}

struct Accepted {
    std::string text;
    Persisted expected;
};

TEST(PersistedReader, AcceptedSpellings) {
    const float inf = std::numeric_limits<float>::infinity();
    // Fields of the record may be left out, and unknown ones are skipped, even when repeated. A
    // suffix limits the literal before the field does: 70000i128 is fine for rings. Floats out of
    // range do not fail: 1e39 is above the largest float and becomes infinity, 1e-50 becomes zero,
    // and 1e-45 rounds to the smallest denormal. A zero mantissa stays zero whatever its exponent.
    const Accepted cases[] = {
        {std::string(DEFAULT_TEXT), Persisted{}},
        {"()", Persisted{}},
        {"(settings:())", Persisted{}},
        {"(settings:(rings:7))", with([](Persisted& p) { p.settings.rings = 7; })},
        {"// stored\nPersisted /* a /* nested */ comment */ (\n  settings : Settings ( rings : 7 , ) , // seven\n)\n",
         with([](Persisted& p) { p.settings.rings = 7; })},
        {"\u2028(\u0085settings\u200e:\u200f(\trings\r:\f7\v)\u2029)", with([](Persisted& p) { p.settings.rings = 7; })},
        {"(settings:(r#rings:7))", with([](Persisted& p) { p.settings.rings = 7; })},
        {"r#Persisted(settings:(palette:r#Ocean))", with([](Persisted& p) { p.settings.palette = Palette::Ocean; })},
        {"(colour:\"blue\",settings:(rings:7,future:[1,(a:2)]))", with([](Persisted& p) { p.settings.rings = 7; })},
        {"(colour:\"blue\",colour:\"red\")", Persisted{}},
        {"(fda_banner_dismissed:true,last_update_check:12,settings:(language:Ja,theme:System))", with([](Persisted& p) {
             // The text gives this field before settings although its index is higher, so the
             // order of fields in a text is free.
             p.fda_banner_dismissed = true;
             p.last_update_check = 12;
             p.settings.language = Language::Ja;
             p.settings.theme = Theme::System;
         })},
        // unsigned integers
        {"(settings:(rings:4294967295))", with([](Persisted& p) { p.settings.rings = 4294967295u; })},
        {"(settings:(rings:-0))", with([](Persisted& p) { p.settings.rings = 0; })},
        {"(settings:(rings:+9))", with([](Persisted& p) { p.settings.rings = 9; })},
        {"(settings:(rings:0x10))", with([](Persisted& p) { p.settings.rings = 16; })},
        {"(settings:(rings:0xfF))", with([](Persisted& p) { p.settings.rings = 255; })},
        {"(settings:(rings:0o17))", with([](Persisted& p) { p.settings.rings = 15; })},
        {"(settings:(rings:0b1_01))", with([](Persisted& p) { p.settings.rings = 5; })},
        {"(settings:(rings:1_0))", with([](Persisted& p) { p.settings.rings = 10; })},
        {"(settings:(rings:7u8))", with([](Persisted& p) { p.settings.rings = 7; })},
        {"(settings:(rings:-0i8))", with([](Persisted& p) { p.settings.rings = 0; })},
        {"(settings:(rings:70000i128))", with([](Persisted& p) { p.settings.rings = 70000; })},
        {"(settings:(rings:b'a'))", with([](Persisted& p) { p.settings.rings = 97; })},
        {"(settings:(rings:b'\\n'))", with([](Persisted& p) { p.settings.rings = 10; })},
        {"(settings:(rings:b'\\xff'))", with([](Persisted& p) { p.settings.rings = 255; })},
        {"(last_update_check:18446744073709551615)",
         with([](Persisted& p) { p.last_update_check = 18446744073709551615u; })},
        // floats
        {"(settings:(anim_secs:1))", with([](Persisted& p) { p.settings.anim_secs = 1.0f; })},
        {"(settings:(anim_secs:inf))", with([&](Persisted& p) { p.settings.anim_secs = inf; })},
        {"(settings:(anim_secs:+inf))", with([&](Persisted& p) { p.settings.anim_secs = inf; })},
        {"(settings:(anim_secs:-inf))", with([&](Persisted& p) { p.settings.anim_secs = -inf; })},
        {"(settings:(anim_secs:1e3))", with([](Persisted& p) { p.settings.anim_secs = 1000.0f; })},
        {"(settings:(anim_secs:2.5E-1))", with([](Persisted& p) { p.settings.anim_secs = 0.25f; })},
        {"(settings:(anim_secs:1e+2))", with([](Persisted& p) { p.settings.anim_secs = 100.0f; })},
        {"(settings:(anim_secs:1_000.2_5))", with([](Persisted& p) { p.settings.anim_secs = 1000.25f; })},
        {"(settings:(anim_secs:-2.5f32))", with([](Persisted& p) { p.settings.anim_secs = -2.5f; })},
        {"(settings:(anim_secs:40f64))", with([](Persisted& p) { p.settings.anim_secs = 40.0f; })},
        {"(settings:(anim_secs:0.1))", with([](Persisted& p) { p.settings.anim_secs = 0.1f; })},
        {"(settings:(anim_secs:-0.0))", with([](Persisted& p) { p.settings.anim_secs = -0.0f; })},
        {"(settings:(anim_secs:1e39))", with([&](Persisted& p) { p.settings.anim_secs = inf; })},
        {"(settings:(anim_secs:-123456789e300))", with([&](Persisted& p) { p.settings.anim_secs = -inf; })},
        {"(settings:(anim_secs:1e99999999999999999999))", with([&](Persisted& p) { p.settings.anim_secs = inf; })},
        {"(settings:(anim_secs:1e-99999999999999999999))", with([](Persisted& p) { p.settings.anim_secs = 0.0f; })},
        {"(settings:(anim_secs:0e99999))", with([](Persisted& p) { p.settings.anim_secs = 0.0f; })},
        {"(settings:(anim_secs:1e-50))", with([](Persisted& p) { p.settings.anim_secs = 0.0f; })},
        {"(settings:(anim_secs:0.000000000000000000000000000000000000000000000000001))",
         with([](Persisted& p) { p.settings.anim_secs = 0.0f; })},
        {"(settings:(anim_secs:1e-45))",
         with([](Persisted& p) { p.settings.anim_secs = std::numeric_limits<float>::denorm_min(); })},
        // booleans and enumerations
        {"(settings:(show_top:false,check_updates:true))", with([](Persisted& p) {
             p.settings.show_top = false;
             p.settings.check_updates = true;
         })},
        {"(settings:(top_mode:DeepFiles,ui_scale:Larger,units:Binary,palette:SciFi))", with([](Persisted& p) {
             // Enumerators are written as bare names with exact case. The rejected list holds the
             // near misses: lower case, quoted, numbered or followed by parentheses.
             p.settings.top_mode = TopMode::DeepFiles;
             p.settings.ui_scale = UiScale::Larger;
             p.settings.units = Units::Binary;
             p.settings.palette = Palette::SciFi;
         })},
        // texts and lists
        {"(recent_folders:[\"C:\\\\Data\", r\"D:\\Games\",])",
         with([](Persisted& p) { p.recent_folders = {"C:\\Data", "D:\\Games"}; })},
        {"(recent_folders:[r#\"say \"hi\"\"#, r##\"a\"#b\"##])",
         with([](Persisted& p) { p.recent_folders = {"say \"hi\"", "a\"#b"}; })},
        {"(recent_folders:[\"\\u{e9}\\xc3\\xa9\\u{1F600}\\x41\", \"tab\\there\\0\", \"\\'\\\"\"])",
         with([](Persisted& p) {
             p.recent_folders = {"\u00e9\u00e9\U0001f600A", std::string("tab\there\0", 9), "'\""};
         })},
        {"(recent_folders:[\"two\nlines\"])", with([](Persisted& p) { p.recent_folders = {"two\nlines"}; })},
        {"(recent_folders:[])", Persisted{}},
        // the optional text and attributes
        {"(dismissed_update_version:Some(\"2.0.1\",))",
         with([](Persisted& p) { p.dismissed_update_version = "2.0.1"; })},
        {"(dismissed_update_version:Some ( r\"2.0.1\" ))",
         with([](Persisted& p) { p.dismissed_update_version = "2.0.1"; })},
        {"(dismissed_update_version:None)", Persisted{}},
        {"#![enable(implicit_some)] (dismissed_update_version:\"2.0.1\")",
         with([](Persisted& p) { p.dismissed_update_version = "2.0.1"; })},
        {"#![enable(explicit_struct_names)] Persisted(settings:Settings())", Persisted{}},
        {"#![type = \"x\"] #![schema = \"y\"] ()", Persisted{}},
        {"# ! [ enable ( unwrap_newtypes , unwrap_variant_newtypes ) ] ()", Persisted{}},
        {std::string(DEFAULT_TEXT) + "// saved", Persisted{}},
        {std::string(DEFAULT_TEXT) + " \n/* saved */\n", Persisted{}},
        // unknown fields take any well-formed value
        {"(x:{\"k\":[1,2.5,-3,'c','\\u{263a}',b'd',b\"bytes\\xff\",br#\"raw\"#,None,Some(1),(),Unit,T(1,\"2\"),R(a:1,),"
         "0xff_u8,true,-inf,NaN,1e5f64,+7,{}],(a,b):[]},y:(),z:Name (x: 1))",
         Persisted{}},
    };
    for (const auto& c : cases) {
        const auto read = deserialize_persisted(c.text);
        // ASSERT guards the dereference below. The error is read only when the assertion fails,
        // since a successful result holds none.
        ASSERT_TRUE(read.has_value()) << c.text << "\n" << read.error().description << " at " << read.error().line
                                      << ":" << read.error().column;
        EXPECT_TRUE(same_record(*read, c.expected)) << c.text;
    }
}

TEST(PersistedReader, NanReadsAsNanWithItsSign) {
    // NaN is unequal to itself, so these spellings cannot go into the table of expected records;
    // the test asks isnan and compares the sign bit with the leading minus instead.
    for (const char* word : {"NaN", "+NaN", "-NaN", "NaNf32"}) {
        const auto read = deserialize_persisted(std::string("(settings:(min_angle_deg:") + word + "))");
        ASSERT_TRUE(read.has_value()) << word;
        EXPECT_TRUE(std::isnan(read->settings.min_angle_deg));
        EXPECT_EQ(std::signbit(read->settings.min_angle_deg), word[0] == '-') << word;
    }
}

TEST(PersistedReader, ErrorsGiveNoRecord) {
    // The default text without its closing parenthesis: a record cut off at the very last
    // character must fail, not count as complete.
    const std::string without_last_paren(DEFAULT_TEXT.substr(0, DEFAULT_TEXT.size() - 1));
    // Each text breaks one rule that an accepted text keeps. Known fields may not repeat, though
    // unknown ones may. Numbers stop at the range of the field, so 4294967296 is one too many for
    // rings, and at that of the suffix, so 300u8 fails although rings could hold 300. With
    // explicit_struct_names both the outer and the inner record need their name. Without
    // implicit_some a bare version text is refused. Escapes must form valid UTF-8, which rules out
    // the surrogate d800 and a lone \xc3. Values of unknown fields are checked for form before
    // being dropped.
    const std::string rejected[] = {
        "",
        " \n\t ",
        "/* only */ // comments",
        // record names and structure
        "(settings:Options(rings:7))",
        "Settings(settings:())",
        "Persisted",
        "(settings:(rings:7,rings:8))",
        "(settings:(),settings:())",
        "(recent_folders:[],recent_folders:[])",
        "(settings:(rings:7 top_n:3))",
        "(,settings:())",
        "(settings:(),,)",
        "(settings:(rings:7)",
        "(settings(rings:7))",
        "(settings:[])",
        "(settings:Settings)",
        "(SETTINGS:())x",
        without_last_paren,
        std::string(DEFAULT_TEXT) + "x",
        std::string(DEFAULT_TEXT) + "()",
        // enumerations
        "(settings:(palette:Neon))",
        "(settings:(palette:rainbow))",
        "(settings:(palette:\"Rainbow\"))",
        "(settings:(palette:Rainbow()))",
        "(settings:(palette:0))",
        "(settings:(language:English))",
        "(settings:(palette:Sci-Fi))",
        // unsigned integers
        "(settings:(rings:4294967296))",
        "(settings:(rings:-1))",
        "(settings:(rings:300u8))",
        "(settings:(rings:128i8))",
        "(settings:(rings:-5i8))",
        "(settings:(rings:_10))",
        "(settings:(rings:5.0))",
        "(settings:(rings:1e2))",
        "(settings:(rings:\"5\"))",
        "(settings:(rings:0b102))",
        "(settings:(rings:0o9))",
        "(settings:(rings:0x))",
        "(settings:(rings:7u9))",
        "(settings:(rings:7f32))",
        "(settings:(rings:inf))",
        "(settings:(rings:5x))",
        "(settings:(rings:b'ab'))",
        "(settings:(rings:b'\\u{e9}'))",
        "(settings:(rings:99999999999999999999999999999999999999999))",
        "(last_update_check:18446744073709551616)",
        // floats
        "(settings:(anim_secs:0x10))",
        "(settings:(anim_secs:1.))",
        "(settings:(anim_secs:.5))",
        "(settings:(anim_secs:1._5))",
        "(settings:(anim_secs:_1.0))",
        "(settings:(anim_secs:1e))",
        "(settings:(anim_secs:nan))",
        "(settings:(anim_secs:Inf))",
        "(settings:(anim_secs:infinity))",
        "(settings:(anim_secs:40u8))",
        "(settings:(anim_secs:\"1.0\"))",
        "(settings:(anim_secs:1.0f16))",
        // booleans
        "(settings:(show_top:True))",
        "(settings:(show_top:1))",
        "(settings:(show_top:yes))",
        "(settings:(show_top:truex))",
        // the optional text
        "(dismissed_update_version:\"2.0.1\")",
        "(dismissed_update_version:Some(\"2.0.1\")",
        "(dismissed_update_version:Some(1))",
        "(dismissed_update_version:Some)",
        "(dismissed_update_version:None())",
        "(dismissed_update_version:Nothing)",
        "(dismissed_update_version:Some(\"a\",\"b\"))",
        // attributes
        "#![enable(explicit_struct_names)] (settings:Settings())",
        "#![enable(explicit_struct_names)] Persisted(settings:())",
        "#![enable(pretty)] ()",
        "#![enable(Implicit_Some)] ()",
        "#![enable()] ()",
        "#[enable(implicit_some)] ()",
        "#!enable(implicit_some) ()",
        "#![enable(implicit_some) ()",
        "#![type \"x\"] ()",
        "#![other = \"x\"] ()",
        "() #![type = \"x\"]",
        // comments
        "/* unclosed ()",
        "/* /* nested */ () ",
        "(/ x)",
        "()/",
        // texts and lists
        "(recent_folders:[\"a\" \"b\"])",
        "(recent_folders:[\"a\",,])",
        "(recent_folders:[\"a\"",
        "(recent_folders:[1])",
        "(recent_folders:\"a\")",
        "(recent_folders:[\"\\q\"])",
        "(recent_folders:[\"\\u1234\"])",
        "(recent_folders:[\"\\u{}\"])",
        "(recent_folders:[\"\\u{1234567}\"])",
        "(recent_folders:[\"\\u{d800}\"])",
        "(recent_folders:[\"\\u{110000}\"])",
        "(recent_folders:[\"\\xc3\"])",
        "(recent_folders:[\"\\xc3x\\xa9\"])",
        "(recent_folders:[\"\\x4\"])",
        "(recent_folders:[\"abc])",
        "(recent_folders:[r#\"abc\"])",
        "(recent_folders:[\"\xff\"])",
        "(recent_folders:[r\"\xc3\"])",
        "(recent_folders:[\"a\\\"])",
        // skipped values are checked as well
        "(x:[1,)",
        "(x:[1,,2])",
        "(x:\"abc)",
        "(x:(a:1 b:2))",
        "(x:(a:1,2))",
        "(x:1.)",
        "(x:'ab')",
        "(x:'')",
        "(x:{1 2})",
        "(x:{1:2,3})",
        "(x:300u8)",
        "(x:0b2)",
        "(x:@)",
        "(x:)",
        "(x:b\"\\u{110000}\")",
        "(x:Some(1)",
        "(x 1)",
        "(\"x\":1)",
        "(x:1\xff)",
        "(\xff:1)",
    };
    // EXPECT lets the loop go on after a failure, so one run reports each text that was wrongly
    // accepted.
    for (const auto& text : rejected) {
        EXPECT_FALSE(deserialize_persisted(text).has_value()) << text;
    }
}

TEST(PersistedReader, ErrorTellsWhereReadingStopped) {
    const auto read = deserialize_persisted("(settings:(\n  rings:7,\n  ringz_ok:1,\n  palette:Neon))");
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().line, 4u);
    // The wording is left open here; just its presence is required.
    EXPECT_FALSE(read.error().description.empty());
}

TEST(PersistedReader, FieldNamesMatchWholeAndCaseSensitively) {
    // These indices tie each name to a fixed position, so moving or inserting a field ahead of one
    // of them changes the expected number.
    EXPECT_EQ(persisted_field_index("settings"), 0u);
    EXPECT_EQ(persisted_field_index("fda_banner_dismissed"), 4u);
    EXPECT_EQ(settings_field_index("rings"), 0u);
    EXPECT_EQ(settings_field_index("anim_secs"), 8u);
    EXPECT_EQ(settings_field_index("language"), 15u);
    // Covers a changed case, another naming style, a name one letter short and one with an extra
    // character, so neither prefix matching nor case folding would pass.
    for (const char* name : {"Settings", "SETTINGS", "recentFolders", "setting", "settings_", ""}) {
        EXPECT_FALSE(persisted_field_index(name).has_value()) << name;
    }
    EXPECT_FALSE(settings_field_index("Rings").has_value());
    // The outer record and the settings have separate name lists: settings is index 0 in the first
    // and unknown in the second.
    EXPECT_FALSE(settings_field_index("settings").has_value());
}

TEST(PersistedReader, LoadFallsBackToDefaultsAsAWhole) {
    // A missing text and an empty one both give the defaults, although deserialize_persisted
    // refuses the empty one.
    EXPECT_TRUE(same_record(load_persisted(std::nullopt), Persisted{}));
    EXPECT_TRUE(same_record(load_persisted(""), Persisted{}));
    // A readable prefix does not survive a later error.
    EXPECT_TRUE(same_record(load_persisted("(settings:(rings:7,palette:Neon))"), Persisted{}));
    // The counterpart to the case above: the same rings value is kept once the text around it is
    // readable, so the defaults there come from the bad palette.
    Persisted seven;
    seven.settings.rings = 7;
    EXPECT_TRUE(same_record(load_persisted("(settings:(rings:7))"), seven));
}

// An unreadable stored text comes back whole beside the defaults, for the storage to keep
// before its first save; a readable one, an empty one and none do not.
TEST(PersistedReader, UnreadableTextIsHandedBackToBeKept) {
    const std::string typo = "(settings:(rings:7,palette:Neon))";
    // Both halves of the result are checked: the record falls back to the defaults even though
    // rings:7 could be read, and the text comes back unchanged, typo included.
    const LoadedPersisted bad = load_persisted_keeping_unreadable(typo);
    EXPECT_TRUE(same_record(bad.record, Persisted{}));
    EXPECT_EQ(bad.unreadable_text, typo);
    // The empty text is the special case here. It does not parse either, but there is nothing in
    // it worth keeping, so it is treated like an absent one.
    for (const std::optional<std::string_view> stored :
         {std::optional<std::string_view>("(settings:(rings:7))"), std::optional<std::string_view>(""),
          std::optional<std::string_view>()}) {
        EXPECT_FALSE(load_persisted_keeping_unreadable(stored).unreadable_text.has_value());
    }
}

// Hostile nesting ends with an error, not with an exhausted stack.
TEST(PersistedReader, DeepNestingFailsCleanly) {
    for (const char open : {'(', '[', '{'}) {
        // The brackets are never closed, so this text would fail at its end in any event. That is
        // why the exact description is compared below: it shows that the depth limit stopped the
        // reader, not the missing brackets.
        const std::string text = "(x:" + std::string(100'000, open);
        const auto read = deserialize_persisted(text);
        ASSERT_FALSE(read.has_value()) << open;
        EXPECT_EQ(read.error().description, "nested too deeply");
    }
    // Optional values nest through Some( instead of a bare bracket, so they are tried separately.
    // Here a refusal is enough, whatever its description.
    std::string options = "(x:";
    for (int i = 0; i < 100'000; ++i) options += "Some(";
    EXPECT_FALSE(deserialize_persisted(options).has_value());

    // Nesting well inside the budget is fine.
    const std::string hundred = "(x:" + std::string(100, '[') + std::string(100, ']') + ")";
    // One hundred lists inside the outer record must still be read, even as the value of an
    // unknown field that is then dropped. A lower limit than that would break this check.
    EXPECT_TRUE(deserialize_persisted(hundred).has_value());
}

}  // namespace
}  // namespace qf
