#include "update/signing_library.h"

namespace qf {

const SigningLibrary& signing_library() {
    static const SigningLibrary loaded = [] {
        SigningLibrary lib;
        if (void* library = open_library("librnp.so.0", "cannot load the signature library: ", lib.error)) {
            QF_SIGNING_FUNCTIONS(QF_BIND_FUNCTION)
        }
        return lib;
    }();
    return loaded;
}

}  // namespace qf
