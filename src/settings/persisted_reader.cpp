/*
 * Reads the stored settings text into a Persisted record by recursive descent. The two load
 * functions go through deserialize_persisted(), which sets up one Reader and passes it down from
 * read_whole_text() through the records to the single values. The reading functions return false
 * at a fault, leaving message and position in the shared TextCursor, and their callers give up at
 * once; error_at() then turns the position into line and column. Attributes come first because the
 * options they set in the Reader change how the record is read. Values are written straight over
 * the defaults, and a failed read discards the whole record.
 */
#include "settings/persisted_reader.h"

#include "settings/settings_enum_names.h"
#include "settings/stored_text_lexer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <utility>

namespace qf {
namespace {

// Records, lists, maps, options and nested values each take one level while they are read.
// Stored records use three; the budget only stops hostile nesting from exhausting the stack.
constexpr std::size_t NESTING_BUDGET = 128;

// The position of a name is its case number in read_persisted(); moving or inserting one means
// changing that switch too, or values land in the wrong field.
constexpr std::array<std::string_view, 5> PERSISTED_FIELDS{
    "settings", "recent_folders", "last_update_check", "dismissed_update_version", "fda_banner_dismissed"};

// Positions are the case numbers in read_settings(). The last one, "language", is the default
// branch there, so a name added after it needs that branch turned into a numbered case.
constexpr std::array<std::string_view, 16> SETTINGS_FIELDS{
    "rings",       "lump_files_over_dirs", "show_top",  "top_n",   "top_mode",    "top_min_px",
    "min_angle_deg", "show_labels",        "anim_secs", "theme",   "ui_scale",    "palette",
    "show_hidden", "check_updates",        "units",     "language"};

// State of one read: the position and any fault, the number of nesting levels now open, and the
// two options that attributes can switch on.
struct Reader {
    TextCursor cursor;
    std::size_t depth = 0;
    bool implicit_some = false;
    bool explicit_struct_names = false;
};

template <std::size_t N>
std::optional<std::size_t> field_index(const std::array<std::string_view, N>& fields, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (fields[i] == name) return i;
    }
    return std::nullopt;
}

bool expect(TextCursor& cursor, char byte) {
    // White space is skipped before the byte but not after it, so callers whose next part may
    // follow a gap call skip_space() themselves.
    if (!skip_space(cursor)) return false;
    if (eat(cursor, byte)) return true;
    return fail(cursor, std::string("expected \"") + byte + "\"");
}

// Runs `body` one nesting level deeper.
template <class Body>
bool nested(Reader& r, Body&& body) {
    if (r.depth >= NESTING_BUDGET) return fail(r.cursor, "nested too deeply");
    ++r.depth;
    const bool ok = body();
    // The level is given back on failure as well, so `depth` counts the levels open at this
    // moment; with 128 open, the next one is refused.
    --r.depth;
    return ok;
}

// After an opening bracket: elements separated by ",", one "," after the last allowed, then
// `close`. Each element starts after white space.
template <class Element>
bool read_sequence(Reader& r, char close, Element&& element) {
    TextCursor& c = r.cursor;
    if (!skip_space(c)) return false;
    if (eat(c, close)) return true;
    for (;;) {
        // After a comma that is not followed by `close` another element is required, so "(a: 1,)"
        // passes while "(a: 1,,)" fails in `element`.
        if (!element() || !skip_space(c)) return false;
        if (eat(c, ',')) {
            if (!skip_space(c)) return false;
            if (eat(c, close)) return true;
            continue;
        }
        if (eat(c, close)) return true;
        return fail(c, std::string("expected \",\" or \"") + close + "\"");
    }
}

bool skip_value(Reader& r);

// The inside of "(...)" in a skipped value: a record of fields when the first element is a
// name followed by ":", otherwise a tuple of values; "()" is empty.
bool skip_parenthesised(Reader& r) {
    TextCursor& c = r.cursor;
    if (!skip_space(c)) return false;
    bool record = false;
    if (is_name_start(c)) {
        const std::size_t start = c.pos;
        read_name(c);
        if (!skip_space(c)) return false;
        // Reading ahead settles the kind: in "(a: 1)" a ":" follows the name, in "(true, 2)" it
        // does not. The position then goes back so that read_sequence() reads the first element
        // again in full.
        record = peek(c) == ':';
        c.pos = start;
    }
    return read_sequence(r, ')', [&] {
        if (!record) return skip_value(r);
        return read_name(c) && expect(c, ':') && skip_space(c) && skip_value(r);
    });
}

// Any value, read in full, checked, and discarded: the value of a field this program does
// not know.
bool skip_value(Reader& r) {
    TextCursor& c = r.cursor;
    std::string scratch;
    const int first = peek(c);
    if (is_text_start(c)) return read_text(c, scratch);
    // Byte literals are tried before names because "b" can also begin a name. `first` keeps the
    // byte seen on entry, so when no byte text follows, the position is put back and the later
    // tests still apply.
    if (first == 'b' && peek(c, 1) == '\'') {
        ++c.pos;
        return read_char_literal(c, true).has_value();
    }
    if (first == 'b') {
        ++c.pos;
        if (is_text_start(c)) return read_text(c, scratch, true);
        --c.pos;
    }
    if (first == '\'') return read_char_literal(c, false).has_value();
    if (first == '+' || first == '-' || (first >= '0' && first <= '9')) return read_number(c).has_value();
    if (eat(c, '(')) return nested(r, [&] { return skip_parenthesised(r); });
    if (eat(c, '[')) return nested(r, [&] { return read_sequence(r, ']', [&] { return skip_value(r); }); });
    if (eat(c, '{')) {
        return nested(r, [&] {
            return read_sequence(r, '}', [&] {
                return skip_value(r) && expect(c, ':') && skip_space(c) && skip_value(r);
            });
        });
    }
    if (is_name_start(c)) {
        read_name(c);
        const std::size_t after_name = c.pos;
        if (!skip_space(c)) return false;
        if (eat(c, '(')) return nested(r, [&] { return skip_parenthesised(r); });
        // A "(" may stand after a gap, as in "Some (1)". Without one the position returns to the
        // end of the name, and the gap is left to the caller.
        c.pos = after_name;
        return true;
    }
    return fail(c, "expected a value");
}

bool read_bool(Reader& r, bool& out) {
    const auto name = read_name(r.cursor);
    if (!name) return false;
    if (*name != "true" && *name != "false") return fail(r.cursor, "expected true or false");
    out = *name == "true";
    return true;
}

bool read_unsigned(Reader& r, std::uint64_t max, std::uint64_t& out) {
    TextCursor& c = r.cursor;
    // A byte literal gives its code as the number. `max` is applied to written numbers; the limits
    // passed in are the 32-bit and 64-bit maxima, well above a byte.
    if (peek(c) == 'b' && peek(c, 1) == '\'') {
        ++c.pos;
        const auto byte = read_char_literal(c, true);
        if (byte) out = *byte;
        return byte.has_value();
    }
    const auto number = read_number(c);
    if (!number) return false;
    const auto value = number_as_unsigned(*number, max);
    if (!value) return fail(c, "expected an unsigned integer in the field's range");
    out = *value;
    return true;
}

bool read_u32(Reader& r, std::uint32_t& out) {
    std::uint64_t value = 0;
    if (!read_unsigned(r, std::numeric_limits<std::uint32_t>::max(), value)) return false;
    // The limit passed above makes this cast lossless; on failure `out` keeps its value.
    out = static_cast<std::uint32_t>(value);
    return true;
}

bool read_f32(Reader& r, float& out) {
    const auto number = read_number(r.cursor);
    if (!number) return false;
    const auto value = number_as_f32(*number);
    if (!value) return fail(r.cursor, "expected a decimal number");
    out = *value;
    return true;
}

template <class E>
bool read_enum(Reader& r, E& out) {
    const auto name = read_name(r.cursor);
    if (!name) return false;
    // The type of the target field picks the set of accepted names, so the same word can be valid
    // for one setting and refused for another.
    const auto value = variant_from_name<E>(*name);
    if (!value) return fail(r.cursor, "unknown variant name");
    out = *value;
    return true;
}

bool read_optional_text(Reader& r, std::optional<std::string>& out) {
    TextCursor& c = r.cursor;
    std::string text;
    if (is_text_start(c)) {
        // Without the implicit_some attribute a bare "1.2" is refused and has to be written
        // Some("1.2").
        if (!r.implicit_some) return fail(c, "a bare text needs Some(...)");
        if (!read_text(c, text)) return false;
        out = std::move(text);
        return true;
    }
    const auto name = read_name(c);
    if (!name) return false;
    if (*name == "None") {
        out.reset();
        return true;
    }
    if (*name != "Some") return fail(c, "expected None or Some(...)");
    if (!expect(c, '(')) return false;
    return nested(r, [&] {
        if (!skip_space(c) || !read_text(c, text) || !skip_space(c)) return false;
        // One comma after the text is allowed, as in read_sequence().
        if (eat(c, ',') && !skip_space(c)) return false;
        if (!eat(c, ')')) return fail(c, "expected \")\"");
        out = std::move(text);
        return true;
    });
}

bool read_folder_list(Reader& r, std::vector<std::filesystem::path>& out) {
    TextCursor& c = r.cursor;
    if (!eat(c, '[')) return fail(c, "expected \"[\"");
    return nested(r, [&] {
        return read_sequence(r, ']', [&] {
            std::string text;
            if (!read_text(c, text)) return false;
            out.emplace_back(std::move(text));
            return true;
        });
    });
}

// A record: an optional name that must be `name`, "(", fields in any order, ")". Unknown
// fields are skipped; a known field given twice fails; fields not given keep the values
// `read_known` started from (the defaults).
template <std::size_t N, class ReadKnown>
bool read_record(Reader& r, std::string_view name, const std::array<std::string_view, N>& fields,
                 ReadKnown&& read_known) {
    TextCursor& c = r.cursor;
    if (is_name_start(c)) {
        if (read_name(c) != name) return fail(c, "unexpected record name");
        if (!skip_space(c)) return false;
    } else if (r.explicit_struct_names) {
        return fail(c, "record name missing");
    }
    if (!eat(c, '(')) return fail(c, "expected \"(\"");
    return nested(r, [&] {
        // Made anew for each record, so the outer record and the settings inside it track their
        // own fields. Unknown names have no position here and may repeat.
        std::array<bool, N> filled{};
        return read_sequence(r, ')', [&] {
            const auto field = read_name(c);
            if (!field || !expect(c, ':') || !skip_space(c)) return false;
            const auto index = field_index(fields, *field);
            if (!index) return skip_value(r);
            if (filled[*index]) return fail(c, "field given twice");
            filled[*index] = true;
            return read_known(*index);
        });
    });
}

bool read_settings(Reader& r, Settings& s) {
    return read_record(r, "Settings", SETTINGS_FIELDS, [&](std::size_t index) {
        // No limits specific to a setting are applied here: `rings`, for example, takes whatever
        // number fits 32 bits.
        switch (index) {
            case 0: return read_u32(r, s.rings);
            case 1: return read_u32(r, s.lump_files_over_dirs);
            case 2: return read_bool(r, s.show_top);
            case 3: return read_u32(r, s.top_n);
            case 4: return read_enum(r, s.top_mode);
            case 5: return read_f32(r, s.top_min_px);
            case 6: return read_f32(r, s.min_angle_deg);
            case 7: return read_bool(r, s.show_labels);
            case 8: return read_f32(r, s.anim_secs);
            case 9: return read_enum(r, s.theme);
            case 10: return read_enum(r, s.ui_scale);
            case 11: return read_enum(r, s.palette);
            case 12: return read_bool(r, s.show_hidden);
            case 13: return read_bool(r, s.check_updates);
            case 14: return read_enum(r, s.units);
            default: return read_enum(r, s.language);
        }
    });
}

bool read_persisted(Reader& r, Persisted& p) {
    return read_record(r, "Persisted", PERSISTED_FIELDS, [&](std::size_t index) {
        switch (index) {
            case 0: return read_settings(r, p.settings);
            case 1: return read_folder_list(r, p.recent_folders);
            case 2: return read_unsigned(r, std::numeric_limits<std::uint64_t>::max(), p.last_update_check);
            case 3: return read_optional_text(r, p.dismissed_update_version);
            default: return read_bool(r, p.fda_banner_dismissed);
        }
    });
}

// "#![enable(option, ...)]", "#![type = "..."]" or "#![schema = "..."]".
bool read_attribute(Reader& r) {
    TextCursor& c = r.cursor;
    ++c.pos;  // "#"
    if (!expect(c, '!') || !expect(c, '[') || !skip_space(c)) return false;
    const auto kind = read_name(c);
    if (!kind) return false;
    if (*kind == "enable") {
        if (!expect(c, '(')) return false;
        // At least one option must be named, and each comma asks for another. Options add up over
        // several attributes, since nothing here switches one off.
        do {
            if (!skip_space(c)) return false;
            const auto option = read_name(c);
            if (!option) return false;
            if (*option == "implicit_some") {
                r.implicit_some = true;
            } else if (*option == "explicit_struct_names") {
                r.explicit_struct_names = true;
            } else if (*option != "unwrap_newtypes" && *option != "unwrap_variant_newtypes") {
                // Reached by names other than the four known options; the two unwrap ones are
                // accepted but change nothing.
                return fail(c, "unknown option");
            }
            if (!skip_space(c)) return false;
        } while (eat(c, ','));
        if (!eat(c, ')')) return fail(c, "expected \",\" or \")\"");
    } else if (*kind == "type" || *kind == "schema") {
        // The text has to be well formed, but its content is not used.
        std::string ignored;
        if (!expect(c, '=') || !skip_space(c) || !read_text(c, ignored)) return false;
    } else {
        return fail(c, "unknown attribute");
    }
    return expect(c, ']');
}

bool read_whole_text(Reader& r, Persisted& p) {
    TextCursor& c = r.cursor;
    if (!skip_space(c)) return false;
    while (peek(c) == '#') {
        if (!read_attribute(r) || !skip_space(c)) return false;
    }
    if (!read_persisted(r, p) || !skip_space(c)) return false;
    // peek() gives a negative number at the end of the text, so anything found here, even a second
    // record, is a fault.
    if (peek(c) >= 0) return fail(c, "text after the record");
    return true;
}

PersistedReadError error_at(const TextCursor& c) {
    PersistedReadError error{c.error.empty() ? "unreadable" : c.error, 1, 1};
    const std::size_t end = std::min(c.error_pos, c.text.size());
    for (std::size_t i = 0; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(c.text[i]);
        if (byte == '\n') {
            ++error.line;
            error.column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            // UTF-8 continuation bytes (10xxxxxx) are passed over, so columns count characters: a
            // fault right after "é(", three bytes in, is at column 3.
            ++error.column;
        }
    }
    return error;
}

}  // namespace

std::expected<Persisted, PersistedReadError> deserialize_persisted(std::string_view text) {
    Reader r;
    r.cursor.text = text;
    Persisted record;
    // A message left in the cursor fails the read even if the functions returned true.
    if (!read_whole_text(r, record) || !r.cursor.error.empty()) return std::unexpected(error_at(r.cursor));
    return record;
}

std::optional<std::size_t> persisted_field_index(std::string_view name) { return field_index(PERSISTED_FIELDS, name); }

std::optional<std::size_t> settings_field_index(std::string_view name) { return field_index(SETTINGS_FIELDS, name); }

Persisted load_persisted(std::optional<std::string_view> stored) {
    // An unreadable text is dropped here, so the result cannot be told from that of nothing
    // stored.
    return load_persisted_keeping_unreadable(stored).record;
}

// Nothing stored gives the defaults, readable text gives its record, and unreadable text gives the
// defaults together with a copy of that text, so the caller still has what could not be read.
LoadedPersisted load_persisted_keeping_unreadable(std::optional<std::string_view> stored) {
    if (!stored) return {};
    auto record = deserialize_persisted(*stored);
    if (record) return {std::move(*record), std::nullopt};
    // An empty text holds nothing anybody wrote by hand.
    if (stored->empty()) return {};
    return {Persisted{}, std::string(*stored)};
}

}  // namespace qf
