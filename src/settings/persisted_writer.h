// The stored text form of the persisted record: one line, every field in declaration order,
// the same text for the same record every time.
#pragma once

#include "settings/settings.h"

#include <string>
#include <string_view>

namespace qf {

// The key under which the shell's key-value storage keeps the text.
inline constexpr std::string_view STORAGE_KEY = "quenfarl";

// Appends the stored text of `record` to `out`. It cannot fail: a recent folder whose path
// is not UTF-8 has no text form, so that entry alone is left out and everything else is
// still written (one odd folder name must not stop every later save).
void serialize_persisted(const Persisted& record, std::string& out);

// The writers of the enumeration fields: separator, name, colon and the bare variant name,
// e.g. ",theme:Dark".
void write_top_mode_field(std::string& out, TopMode value);
void write_theme_field(std::string& out, Theme value);
void write_ui_scale_field(std::string& out, UiScale value);
void write_palette_field(std::string& out, Palette value);
void write_units_field(std::string& out, Units value);
void write_language_field(std::string& out, Language value);

}  // namespace qf
