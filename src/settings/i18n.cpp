/*
 * Keeps the language tables linked into the program as JSON bytes and hands out their parsed form.
 * A Language value is first turned into a slot number, and that number picks the embedded bytes,
 * the file name for messages and the cache entry, so the three agree on what falls back to
 * English. language_table() ties them together: under the slot's once-flag it parses the bytes
 * through init_language_table(), which either returns a table or ends the program.
 */
#include "settings/i18n.h"

#include "platform/thread.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

// Generated at build time from assets/lang/*.json, each NUL-terminated.
extern const unsigned char lang_de[];
extern const std::size_t lang_de_size;
extern const unsigned char lang_en[];
extern const std::size_t lang_en_size;
extern const unsigned char lang_es[];
extern const std::size_t lang_es_size;
extern const unsigned char lang_fr[];
extern const std::size_t lang_fr_size;
extern const unsigned char lang_ja[];
extern const std::size_t lang_ja_size;

namespace qf {

namespace {

// The numbers are positions in `slots` and in the name list of language_table_name(), whose order
// must match; SlotCount stays last because it sizes both arrays.
enum Slot : std::size_t { SlotEn, SlotDe, SlotFr, SlotEs, SlotJa, SlotCount };

Slot slot_of(Language language) {
    switch (language) {
        case Language::De: return SlotDe;
        case Language::Fr: return SlotFr;
        case Language::Es: return SlotEs;
        case Language::Ja: return SlotJa;
        default: return SlotEn;
    }
}

std::string_view bytes(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Flag and table sit together so that languages are parsed independently: a thread waiting for one
// table does not hold up the first use of another.
struct TableSlot {
    std::once_flag once;
    std::optional<TextTable> table;
};

std::array<TableSlot, SlotCount> slots;

}  // namespace

std::string_view embedded_language_text(Language language) {
    switch (slot_of(language)) {
        case SlotDe: return bytes(lang_de, lang_de_size);
        case SlotFr: return bytes(lang_fr, lang_fr_size);
        case SlotEs: return bytes(lang_es, lang_es_size);
        case SlotJa: return bytes(lang_ja, lang_ja_size);
        default: return bytes(lang_en, lang_en_size);
    }
}

std::string_view language_table_name(Language language) {
    static constexpr std::array<std::string_view, SlotCount> names = {"en.json", "de.json", "fr.json", "es.json",
                                                                      "ja.json"};
    return names[slot_of(language)];
}

namespace {

// The reader's fault in quotes, with quotes and backslashes inside it escaped.
[[noreturn]] void die_broken_table(std::string_view name, std::string_view fault) {
    std::string message = "valid " + std::string(name) + ": \"";
    for (const char c : fault) {
        if (c == '"' || c == '\\') {
            message += '\\';
        }
        message += c;
    }
    die(message + "\"");
}

}  // namespace

// g++ 12 wrongly sees the error string of std::expected freed as a stack object here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
TextTable init_language_table(std::string_view name, std::string_view text) {
    auto table = parse_language_table(text);
    if (!table) {
        die_broken_table(name, table.error());
    }
    // Moves the map out of the result, so its texts are not copied.
    return std::move(*table);
}
#pragma GCC diagnostic pop

const TextTable& language_table(Language language) {
    TableSlot& slot = slots[slot_of(language)];
    std::call_once(slot.once, [&] {
        slot.table = init_language_table(language_table_name(language), embedded_language_text(language));
    });
    // The optional is filled by now: call_once returns after the one successful run, and a failed
    // parse does not come back from die_broken_table().
    return *slot.table;
}

}  // namespace qf
