/*
 * Builds the stored text by appending to one string from left to right: serialize_persisted writes
 * the outer parentheses and calls the helpers in the record's field order, and write_settings does
 * the same for the nested settings. The helpers put the separating comma before a field, not after
 * it, so no trailing comma has to be removed. The enumeration writers are thin wrappers that fix
 * each field's name, and write_settings uses them too, so those names are spelled in one place.
 */
#include "settings/persisted_writer.h"

#include "settings/float_text.h"
#include "settings/settings_enum_names.h"
#include "settings/text_escape.h"
#include "core/unicode_text.h"

#include <charconv>
#include <cstdint>

namespace qf {
namespace {

// With `first` false, "theme" becomes ",theme:"; with `first` true there is no comma, which is
// right only directly after an opening parenthesis.
void write_name(std::string& out, std::string_view name, bool first) {
    if (!first) out += ',';
    out += name;
    out += ':';
}

// The longest 64-bit value has 20 digits, so to_chars always has room in the 24 bytes. It writes
// no terminating zero, which is why the end pointer bounds the append.
void write_unsigned(std::string& out, std::string_view name, std::uint64_t value, bool first = false) {
    write_name(out, name, first);
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void write_bool(std::string& out, std::string_view name, bool value) {
    write_name(out, name, false);
    out += value ? "true" : "false";
}

void write_f32(std::string& out, std::string_view name, float value) {
    write_name(out, name, false);
    append_f32(out, value);
}

template <class E>
void write_enum(std::string& out, std::string_view name, E value) {
    write_name(out, name, false);
    out += variant_name(value);
}

// Only "rings" passes `first`. A new member of Settings needs its line here at its declared place;
// nothing in the compiler reports a forgotten one, and it would not be stored.
void write_settings(std::string& out, const Settings& s) {
    out += '(';
    write_unsigned(out, "rings", s.rings, true);
    write_unsigned(out, "lump_files_over_dirs", s.lump_files_over_dirs);
    write_bool(out, "show_top", s.show_top);
    write_unsigned(out, "top_n", s.top_n);
    write_top_mode_field(out, s.top_mode);
    write_f32(out, "top_min_px", s.top_min_px);
    write_f32(out, "min_angle_deg", s.min_angle_deg);
    write_bool(out, "show_labels", s.show_labels);
    write_f32(out, "anim_secs", s.anim_secs);
    write_theme_field(out, s.theme);
    write_ui_scale_field(out, s.ui_scale);
    write_palette_field(out, s.palette);
    write_bool(out, "show_hidden", s.show_hidden);
    write_bool(out, "check_updates", s.check_updates);
    write_units_field(out, s.units);
    write_language_field(out, s.language);
    out += ')';
}

void write_recent_folders(std::string& out, const std::vector<std::filesystem::path>& folders) {
    write_name(out, "recent_folders", false);
    out += '[';
    bool first = true;
    for (const auto& folder : folders) {
        // Stored text is UTF-8 and a path is the file system's exact bytes: a name that is
        // not UTF-8 cannot be stored without naming another folder, so it is dropped.
        if (!is_valid_utf8(folder.native())) continue;
        // The comma depends on what was written, not on the position in the list: if the first
        // folder is dropped, the second still starts the list without a comma.
        if (!first) out += ',';
        first = false;
        append_quoted_text(out, folder.native());
    }
    out += ']';
}

}  // namespace

void write_top_mode_field(std::string& out, TopMode value) { write_enum(out, "top_mode", value); }
void write_theme_field(std::string& out, Theme value) { write_enum(out, "theme", value); }
void write_ui_scale_field(std::string& out, UiScale value) { write_enum(out, "ui_scale", value); }
void write_palette_field(std::string& out, Palette value) { write_enum(out, "palette", value); }
void write_units_field(std::string& out, Units value) { write_enum(out, "units", value); }
void write_language_field(std::string& out, Language value) { write_enum(out, "language", value); }

void serialize_persisted(const Persisted& record, std::string& out) {
    out += '(';
    write_name(out, "settings", true);
    write_settings(out, record.settings);
    write_recent_folders(out, record.recent_folders);
    write_unsigned(out, "last_update_check", record.last_update_check);
    write_name(out, "dismissed_update_version", false);
    // The Some(...) wrapper keeps a present but empty version distinct from an absent one.
    if (record.dismissed_update_version) {
        out += "Some(";
        append_quoted_text(out, *record.dismissed_update_version);
        out += ')';
    } else {
        out += "None";
    }
    write_bool(out, "fda_banner_dismissed", record.fda_banner_dismissed);
    out += ')';
}

}  // namespace qf
