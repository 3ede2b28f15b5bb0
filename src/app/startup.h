#pragma once

namespace qf {

// Deletes "<running executable>.old", the copy an update sets aside. Every failure is ignored.
void remove_leftover_update_copy();

}  // namespace qf
