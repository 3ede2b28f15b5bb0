// The OpenPGP library that checks a release's signature, opened on the first check instead of
// being named by the program: a window that never installs an update never holds it (nor the
// cryptography library behind it, about 3 MB resident). Opening it reads files: call it from
// a worker, never the window's thread.
#pragma once

#include <rnp/rnp.h>

#include <string>

#include "platform/library_symbols.h"

namespace qf {

// Every function of the library the signature check calls.
#define QF_SIGNING_FUNCTIONS(X)                                                                                     \
    X(rnp_, ffi_create) X(rnp_, ffi_destroy) X(rnp_, ffi_set_log_fd) X(rnp_, result_to_string)                      \
    X(rnp_, buffer_destroy) X(rnp_, input_from_memory) X(rnp_, input_destroy) X(rnp_, import_keys)                  \
    X(rnp_, identifier_iterator_create) X(rnp_, identifier_iterator_next) X(rnp_, identifier_iterator_destroy)      \
    X(rnp_, locate_key) X(rnp_, key_handle_destroy) X(rnp_, key_is_primary) X(rnp_, key_get_fprint)                 \
    X(rnp_, key_get_uid_count) X(rnp_, key_get_uid_handle_at) X(rnp_, uid_handle_destroy)                           \
    X(rnp_, uid_get_signature_count) X(rnp_, uid_get_signature_at) X(rnp_, key_get_subkey_count)                    \
    X(rnp_, key_get_subkey_at) X(rnp_, key_get_signature_count) X(rnp_, key_get_signature_at)                       \
    X(rnp_, signature_is_valid) X(rnp_, signature_get_type) X(rnp_, signature_handle_destroy)                       \
    X(rnp_, op_verify_detached_create) X(rnp_, op_verify_execute) X(rnp_, op_verify_get_signature_count)            \
    X(rnp_, op_verify_get_signature_at) X(rnp_, op_verify_signature_get_status) X(rnp_, op_verify_signature_get_key) \
    X(rnp_, op_verify_signature_get_handle) X(rnp_, op_verify_destroy)

struct SigningLibrary {
    QF_SIGNING_FUNCTIONS(QF_FUNCTION_MEMBER)
    std::string error;  // why the library could not be used; empty once every function is bound
};

// The library, opened and bound on the first call; later calls return the same record.
const SigningLibrary& signing_library();

}  // namespace qf
