// The update manifest's own small reader. It builds no document: each member is found by a
// search of the raw text for its quoted name, so the matching rules below are the behaviour.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qf {

// The decoded string value of the first occurrence of "key" that is followed (after white
// space) by ':' and (after white space) a string; occurrences followed by anything else are
// passed over, nesting is ignored. Escapes: \n \r \t \" \\ \/ as usual; any other escaped
// character stands for itself (\u00e9 gives "u00e9"). An unterminated string gives none.
std::optional<std::string> json_get_string(std::string_view text, std::string_view key);

// The raw text, braces included, of the object value of the first occurrence of "key" only:
// the first ':' after it, white space, then '{' through its matching '}' (braces inside
// strings do not count). Anything else gives none.
std::optional<std::string> json_get_object(std::string_view text, std::string_view key);

}  // namespace qf
