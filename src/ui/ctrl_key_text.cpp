/*
 * Looks the key's name up on each call and keeps no copy of it.
 */
#include "ui/ctrl_key_text.h"

#include "settings/text_lookup.h"

namespace qf {

std::string ctrl_key_text() { return tr_current("keys.ctrl") + "+"; }

}  // namespace qf
