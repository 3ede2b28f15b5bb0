// Random and mutated texts through the reader: it must never crash, read out of bounds or
// recurse without limit (the sanitizer build runs this too), and whatever it accepts must
// be a record that writes and reads back unchanged.
#include "settings/persisted_reader.h"
#include "settings/persisted_writer.h"

#include "random_records.h"
#include "stored_text_fixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace qf {
namespace {

// Built once on first use and then shared by reference. Three texts are written by hand to cover
// attributes, odd spellings and unknown fields; eight more come from the writer, using a fixed
// seed so that a failure can be repeated.
const std::vector<std::string>& seed_texts() {
    static const std::vector<std::string> seeds = [] {
        std::vector<std::string> texts = {
            std::string(test::DEFAULT_TEXT),
            "#![enable(implicit_some, explicit_struct_names)] /* c */ Persisted(settings:Settings(rings:0x1_0u32,"
            "anim_secs:-1.5e-3f32,top_n:b'a'),dismissed_update_version:r#\"v\"#,recent_folders:[\"\\u{e9}\\xc3\\xa9\",],)"
            " // end\n",
            "(x:{\"k\":[1,2.5,-3,'c',b'd',b\"b\",None,Some(1),(),U,T(1,2),R(a:1,),{1:2}]},y:r##\"a\"#\"##)",
        };
        std::mt19937_64 rng(7);
        for (int i = 0; i < 8; ++i) {
            std::string text;
            serialize_persisted(test::random_record(rng), text);
            texts.push_back(std::move(text));
        }
        return texts;
    }();
    return seeds;
}

// Takes the text by value, so the shared seeds stay unchanged. One to four edits are applied in
// turn, each to the result of the one before.
std::string mutate(std::mt19937_64& rng, std::string text) {
    static constexpr std::string_view fragments[] = {"(",  ")",  "[",  "]",  "{",  "}",  ",",    ":",     "\"",
                                                  "'",  "\\", "/*", "*/", "//", "r#", "#![", "0x",   "_",
                                                  "e",  ".",  "-",  "u8", "\n", "Some(", "\xc3", "\xff", "\\u{"};
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < edits; ++i) {
        // The position may equal the length, which lets insertions append. The flip and delete
        // cases therefore test for at < size before touching a byte.
        const std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
        switch (rng() % 5) {
            case 0:  // flip a byte
                if (at < text.size()) text[at] = static_cast<char>(rng());
                break;
            case 1:  // delete a run
                if (at < text.size()) text.erase(at, 1 + rng() % 8);
                break;
            case 2:  // insert a token-like fragment
                text.insert(at, fragments[rng() % std::size(fragments)]);
                break;
            case 3: {  // duplicate a slice elsewhere
                // An empty text has no slice to copy, and the modulo below would divide by zero.
                if (text.empty()) break;
                const std::size_t from = rng() % text.size();
                // substr returns a copy and stops at the end of the text, so inserting into the
                // same string cannot disturb the slice.
                text.insert(at, text.substr(from, 1 + rng() % 16));
                break;
            }
            default:  // cut the end off
                text.resize(at);
                break;
        }
    }
    return text;
}

// A rejected text passes. For an accepted one the two records are compared, not the texts, because
// 0x10 and 16 are different spellings of one value.
void check(const std::string& text) {
    const auto read = deserialize_persisted(text);
    if (!read) return;
    std::string written;
    serialize_persisted(*read, written);
    const auto again = deserialize_persisted(written);
    ASSERT_TRUE(again.has_value()) << "accepted: " << text << "\nwritten: " << written;
    ASSERT_TRUE(test::same_record(*again, *read)) << text;
}

TEST(PersistedReaderFuzz, MutatedValidTexts) {
    std::mt19937_64 rng(1);
    const auto& seeds = seed_texts();
    // Mutants of a seed that is itself rejected would seldom get past the same error, so each seed
    // must be accepted first.
    for (const auto& seed : seeds) ASSERT_TRUE(deserialize_persisted(seed).has_value()) << seed;
    for (int i = 0; i < 50'000; ++i) {
        check(mutate(rng, seeds[rng() % seeds.size()]));
        // A failed ASSERT inside check returns only from check, so the loop has to look for it and
        // stop.
        if (HasFatalFailure()) return;
    }
}

TEST(PersistedReaderFuzz, RandomBytes) {
    std::mt19937_64 rng(2);
    static constexpr std::string_view alphabet = "()[]{},:\"'\\/*#!r b_0123456789xeE.+-uifNaSomen\n";
    for (int i = 0; i < 50'000; ++i) {
        std::string text(rng() % 64, '\0');
        // Drawn once per text: it is made either wholly from characters the format uses or wholly
        // from arbitrary bytes.
        const bool from_alphabet = rng() % 2;
        for (char& c : text) c = from_alphabet ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng());
        check(text);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace qf
