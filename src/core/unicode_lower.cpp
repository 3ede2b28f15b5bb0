/*
 * Lower-cases UTF-8 through ICU's UTF-16 strings, using the root locale so the system's language
 * has no influence.
 */
#include "core/unicode_lower.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace qf {

std::string lower_full(std::string_view text) {
    icu::UnicodeString wide = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    wide.toLower(icu::Locale::getRoot());
    std::string out;
    wide.toUTF8String(out);
    return out;
}

}  // namespace qf
