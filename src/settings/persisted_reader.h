// Reading the stored text back into the persisted record: lenient about form (white space,
// comments, record names, trailing commas, any field order, unknown and missing fields,
// several spellings of numbers and texts), strict about everything else. Any error makes
// the whole text unreadable; nothing of it is used.
#pragma once

#include "settings/settings.h"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace qf {

// The first error of an unreadable text and where it stands (both counted from 1; the
// column in characters).
struct PersistedReadError {
    std::string description;
    std::size_t line = 1;
    std::size_t column = 1;
};

// The record stored in `text`, or the first error. Never a partly read record.
std::expected<Persisted, PersistedReadError> deserialize_persisted(std::string_view text);

// A field's position in the declaration order, from its whole name (case-sensitive), or none.
std::optional<std::size_t> persisted_field_index(std::string_view name);
std::optional<std::size_t> settings_field_index(std::string_view name);

// The record to start from: the one stored, or the defaults when nothing is stored or the
// stored text cannot be read. The stored text itself is left alone.
Persisted load_persisted(std::optional<std::string_view> stored);

// What loading found: the record to start from and, when a stored text could not be read,
// that text, which the storage keeps beside its file (keep_unreadable_copy) before its first
// save replaces it with the defaults.
struct LoadedPersisted {
    Persisted record;
    std::optional<std::string> unreadable_text;
};
LoadedPersisted load_persisted_keeping_unreadable(std::optional<std::string_view> stored);

}  // namespace qf
