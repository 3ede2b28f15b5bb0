#include "update/signing_library.h"

namespace qf {

const SigningLibrary& signing_library() {
    static const SigningLibrary loaded = [] {
        SigningLibrary lib;
        QF_BIND_LIBRARY(QF_SIGNING_FUNCTIONS, "librnp.so.0", "cannot load the signature library: ")
        return lib;
    }();
    return loaded;
}

}  // namespace qf
