// The prefix of keyboard-shortcut hints: the Ctrl key's name and a plus sign ("Ctrl+").
#pragma once

#include <string>

namespace qf {

std::string ctrl_key_text();

}  // namespace qf
