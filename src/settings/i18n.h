// The five language tables built into the executable, each parsed on its first use.
#pragma once

#include "settings/language_table.h"
#include "settings/settings_enums.h"

#include <string_view>

namespace qf {

// The embedded JSON text of a language's table, as built in: De, Fr, Es and Ja their own;
// every other value (En, System, out of range) the English one.
std::string_view embedded_language_text(Language language);

// The table's file name for messages: "de.json", "en.json", ...
std::string_view language_table_name(Language language);

// Parses a table's text; a table that does not parse is a broken build and ends the
// program with "valid xx.json: " and the reader's fault in quotes.
TextTable init_language_table(std::string_view name, std::string_view text);

// The parsed table of a language, mapped like embedded_language_text. Filled on the first
// call for that language by whichever thread asks first (others wait), then read without
// locking for the rest of the process.
const TextTable& language_table(Language language);

}  // namespace qf
