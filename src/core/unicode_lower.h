// Full Unicode lower-casing of UTF-8 text (one character may become several; a capital
// sigma at the end of a word becomes the final small sigma). Invalid bytes become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace qf {

std::string lower_full(std::string_view text);

}  // namespace qf
