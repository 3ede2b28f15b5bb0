#include "core/unicode_text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace qf {

namespace {

icu::UnicodeString from_utf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

}  // namespace

std::string lower_full(std::string_view text) {
    icu::UnicodeString wide = from_utf8(text);
    wide.toLower(icu::Locale::getRoot());
    std::string out;
    wide.toUTF8String(out);
    return out;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    from_utf8(bytes).toUTF8String(out);
    return out;
}

}  // namespace qf
