/*
 * Defines signing_library(), which binds the listed signature functions from librnp.so.0.
 */
#include "update/signing_library.h"

namespace qf {

QF_LIBRARY_RECORD(SigningLibrary, signing_library, QF_SIGNING_FUNCTIONS, "librnp.so.0", "cannot load the signature library: ")

}  // namespace qf
