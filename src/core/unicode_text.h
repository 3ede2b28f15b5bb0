// Text forms of byte strings: names keep the file system's exact bytes, and become text
// only where they are shown, compared as text or stored.
#pragma once

#include <string>
#include <string_view>

namespace qf {

// Full Unicode lower-casing of UTF-8 text (one character may become several; a capital
// sigma at the end of a word becomes the final small sigma). Invalid bytes become U+FFFD.
std::string lower_full(std::string_view text);

// The bytes as valid UTF-8: every invalid sequence becomes U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace qf
