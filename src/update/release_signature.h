// Checking a detached OpenPGP signature over the release's checksum list against the one
// public key built into the program.
#pragma once

#include <string>
#include <string_view>

namespace qf {

struct SignatureCheck {
    enum class Kind {
        Verified,
        KeyUnreadable,        // the built-in key is not an armoured public key
        KeyWrongFingerprint,  // ... or not the key the build expects
        KeySelfCheckFailed,   // ... or one of its self-signatures does not verify
        SignatureMalformed,   // the signature text is not an armoured signature
        SignatureInvalid,     // it does not verify over the data with the key's primary key
    };
    Kind kind = Kind::SignatureInvalid;
    std::string detail;  // the verifier's words, for the key failures
};

// Verifies `signature` (armoured) over the exact bytes of `data` with the primary key of
// `public_key` (armoured), whose version-4 fingerprint must equal `fingerprint` (lower-case
// hexadecimal). Only the primary key counts: a signature made by a subkey is invalid.
SignatureCheck check_release_signature(std::string_view public_key, std::string_view fingerprint,
                                       std::string_view data, std::string_view signature);

}  // namespace qf
