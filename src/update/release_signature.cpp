/*
 * Verifies a detached signature with the RNP library in two stages: the supplied key is loaded and
 * shown to be the expected one, then the signature is judged against it. The first step that fails
 * returns, so the order of the steps decides which kind is reported. Locals are declared in order
 * of dependence, the library context first and the verify operation after its inputs, because
 * destruction in reverse order must release the dependents first.
 */
#include "update/release_signature.h"

#include <fcntl.h>
#include <rnp/rnp_err.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

#include "update/signing_library.h"

namespace qf {
namespace {

using Kind = SignatureCheck::Kind;

// The library calls below go through this record, whose function pointers may be used only while
// its error text is empty. check_release_signature tests that before anything else.
const SigningLibrary& rnp() { return signing_library(); }

// Owners of the library's handles, so every path out releases them.
struct Ffi {
    // The owners start null and are filled through the address of their member, so a failed
    // creation leaves nothing to release. They must not be copied, since both copies would release
    // the same handle.
    rnp_ffi_t ffi = nullptr;
    ~Ffi() { if (ffi) rnp().ffi_destroy(ffi); }
};
struct Input {
    rnp_input_t input = nullptr;
    ~Input() { if (input) rnp().input_destroy(input); }
};
struct KeyHandle {
    rnp_key_handle_t key = nullptr;
    ~KeyHandle() { if (key) rnp().key_handle_destroy(key); }
};
struct UidHandle {
    rnp_uid_handle_t uid = nullptr;
    ~UidHandle() { if (uid) rnp().uid_handle_destroy(uid); }
};
struct SigHandle {
    rnp_signature_handle_t sig = nullptr;
    ~SigHandle() { if (sig) rnp().signature_handle_destroy(sig); }
};
struct Verify {
    rnp_op_verify_t op = nullptr;
    ~Verify() { if (op) rnp().op_verify_destroy(op); }
};
struct Buffer {
    // The library allocates this text, so it has to go back through the library's own
    // buffer_destroy.
    char* text = nullptr;
    ~Buffer() { if (text) rnp().buffer_destroy(text); }
};

std::string describe(rnp_result_t rc) { return rnp().result_to_string(rc); }

// Armour begins with this line; the library would also take binary packets, which the
// release process never produces.
bool has_armor_head(std::string_view text, std::string_view type) {
    // The type is part of the match: SIGNATURE looks for "-----BEGIN PGP SIGNATURE-----", so a key
    // block does not pass as a signature.
    return text.find("-----BEGIN PGP " + std::string(type) + "-----") != std::string_view::npos;
}

rnp_result_t input_from(Input& in, std::string_view bytes) {
    // The final false tells the library not to copy the bytes, so they must stay alive and
    // unchanged as long as the input is in use.
    return rnp().input_from_memory(&in.input, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), false);
}

// Brings the library's hexadecimal text to the lower-case form the expected fingerprint uses. It
// changes only ASCII letters and does not depend on the locale.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::optional<std::string> fingerprint_of(rnp_key_handle_t key) {
    Buffer fp;
    // The text is copied by lower before fp releases it. None means the fingerprint could not be
    // read, which callers must treat as a mismatch.
    if (rnp().key_get_fprint(key, &fp.text) != RNP_SUCCESS || !fp.text) return std::nullopt;
    return lower(fp.text);
}

// Every self-signature: the certifications of each user ID, then each subkey's binding.
std::optional<std::string> self_check(rnp_key_handle_t key) {
    // The result reads the other way round from a usual check: none means the key passed, and a
    // text says why it failed.
    std::size_t uids = 0;
    if (const auto rc = rnp().key_get_uid_count(key, &uids); rc != RNP_SUCCESS) return describe(rc);
    for (std::size_t u = 0; u < uids; ++u) {
        UidHandle uid;
        if (const auto rc = rnp().key_get_uid_handle_at(key, u, &uid.uid); rc != RNP_SUCCESS) return describe(rc);
        std::size_t sigs = 0;
        if (const auto rc = rnp().uid_get_signature_count(uid.uid, &sigs); rc != RNP_SUCCESS) return describe(rc);
        // Without this test the loop below would run zero times and a user ID without
        // certification would count as checked.
        if (sigs == 0) return std::string("a user ID has no certification");
        for (std::size_t s = 0; s < sigs; ++s) {
            SigHandle sig;
            if (const auto rc = rnp().uid_get_signature_at(uid.uid, s, &sig.sig); rc != RNP_SUCCESS) return describe(rc);
            // One signature that does not validate fails the whole key, even if others on the same
            // user ID are good.
            if (const auto rc = rnp().signature_is_valid(sig.sig, 0); rc != RNP_SUCCESS) return describe(rc);
        }
    }
    std::size_t subkeys = 0;
    if (const auto rc = rnp().key_get_subkey_count(key, &subkeys); rc != RNP_SUCCESS) return describe(rc);
    for (std::size_t k = 0; k < subkeys; ++k) {
        KeyHandle subkey;
        if (const auto rc = rnp().key_get_subkey_at(key, k, &subkey.key); rc != RNP_SUCCESS) return describe(rc);
        std::size_t sigs = 0;
        if (const auto rc = rnp().key_get_signature_count(subkey.key, &sigs); rc != RNP_SUCCESS) return describe(rc);
        // The same guard as for user IDs: a subkey without signatures must not pass through an
        // empty loop.
        if (sigs == 0) return std::string("a subkey has no binding signature");
        for (std::size_t s = 0; s < sigs; ++s) {
            SigHandle sig;
            if (const auto rc = rnp().key_get_signature_at(subkey.key, s, &sig.sig); rc != RNP_SUCCESS)
                return describe(rc);
            if (const auto rc = rnp().signature_is_valid(sig.sig, 0); rc != RNP_SUCCESS) return describe(rc);
        }
    }
    return std::nullopt;
}

// The primary key of the first key the armoured block holds.
rnp_result_t first_primary_key(rnp_ffi_t ffi, KeyHandle& out) {
    rnp_identifier_iterator_t it = nullptr;
    rnp_result_t rc = rnp().identifier_iterator_create(ffi, &it, "fingerprint");
    if (rc != RNP_SUCCESS) return rc;
    const char* id = nullptr;
    // This is the answer if the loop ends without finding a primary key, so an empty key ring is
    // not reported as success.
    rc = RNP_ERROR_NO_SUITABLE_KEY;
    while (rnp().identifier_iterator_next(it, &id) == RNP_SUCCESS && id) {
        KeyHandle key;
        if (rnp().locate_key(ffi, "fingerprint", id, &key.key) != RNP_SUCCESS || !key.key) continue;
        bool primary = false;
        if (rnp().key_is_primary(key.key, &primary) == RNP_SUCCESS && primary) {
            // The swap hands the handle to the caller's owner. The local owner takes over the null
            // that was in out and releases nothing at the end of the block.
            std::swap(out.key, key.key);
            rc = RNP_SUCCESS;
            break;
        }
    }
    // The iterator has no owner, so the loop leaves by break rather than return and reaches this
    // release in each case.
    rnp().identifier_iterator_destroy(it);
    return rc;
}

}  // namespace

SignatureCheck check_release_signature(std::string_view public_key, std::string_view fingerprint,
                                       std::string_view data, std::string_view signature) {
    if (!rnp().error.empty()) return {Kind::KeyUnreadable, rnp().error};
    Ffi ffi;
    if (const auto rc = rnp().ffi_create(&ffi.ffi, "GPG", "GPG"); rc != RNP_SUCCESS)
        return {Kind::KeyUnreadable, describe(rc)};
    // The library's own diagnostics are not for the user's terminal.
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd >= 0) {
        rnp().ffi_set_log_fd(ffi.ffi, null_fd);
        ::close(null_fd);
    }

    if (!has_armor_head(public_key, "PUBLIC KEY BLOCK")) return {Kind::KeyUnreadable, "no armoured public key"};
    {
        // The input is needed only for the import and is released at the end of this block; the
        // imported key stays in the library context.
        Input key_in;
        if (const auto rc = input_from(key_in, public_key); rc != RNP_SUCCESS) return {Kind::KeyUnreadable, describe(rc)};
        // RNP_LOAD_SAVE_SINGLE limits the import to one key, so a further key in the same text
        // does not join the key ring.
        if (const auto rc = rnp().import_keys(ffi.ffi, key_in.input, RNP_LOAD_SAVE_PUBLIC_KEYS | RNP_LOAD_SAVE_SINGLE,
                                            nullptr);
            rc != RNP_SUCCESS)
            return {Kind::KeyUnreadable, describe(rc)};
    }
    KeyHandle key;
    if (const auto rc = first_primary_key(ffi.ffi, key); rc != RNP_SUCCESS) return {Kind::KeyUnreadable, describe(rc)};

    const auto actual = fingerprint_of(key.key);
    // A version-4 fingerprint has 20 bytes, hence 40 digits. The actual one is already in lower
    // case, so an expected fingerprint with upper-case letters would not match.
    if (!actual || actual->size() != 40 || *actual != fingerprint) return {Kind::KeyWrongFingerprint, {}};
    if (auto failure = self_check(key.key)) return {Kind::KeySelfCheckFailed, std::move(*failure)};

    if (!has_armor_head(signature, "SIGNATURE")) return {Kind::SignatureMalformed, {}};
    Input data_in;
    Input sig_in;
    if (input_from(data_in, data) != RNP_SUCCESS || input_from(sig_in, signature) != RNP_SUCCESS)
        return {Kind::SignatureMalformed, {}};
    Verify verify;
    if (rnp().op_verify_detached_create(&verify.op, ffi.ffi, data_in.input, sig_in.input) != RNP_SUCCESS)
        return {Kind::SignatureMalformed, {}};
    // The result is held back until the signatures are counted: a block that yields none is
    // malformed, while one that was read but does not verify is invalid.
    const rnp_result_t executed = rnp().op_verify_execute(verify.op);
    std::size_t count = 0;
    if (rnp().op_verify_get_signature_count(verify.op, &count) != RNP_SUCCESS || count == 0)
        return {Kind::SignatureMalformed, {}};
    if (executed != RNP_SUCCESS) return {Kind::SignatureInvalid, {}};

    // The first signature of the block decides, and it must be the primary key's own.
    rnp_op_verify_signature_t first = nullptr;
    if (rnp().op_verify_get_signature_at(verify.op, 0, &first) != RNP_SUCCESS) return {Kind::SignatureMalformed, {}};
    // The result of the run speaks for the operation as a whole, so the deciding signature's own
    // status is asked for separately.
    if (rnp().op_verify_signature_get_status(first) != RNP_SUCCESS) return {Kind::SignatureInvalid, {}};
    KeyHandle signer;
    if (rnp().op_verify_signature_get_key(first, &signer.key) != RNP_SUCCESS || !signer.key)
        return {Kind::SignatureInvalid, {}};
    // actual holds a value by now, so a signer whose fingerprint cannot be read gives none and
    // compares unequal. A subkey has a fingerprint of its own and fails here too.
    if (fingerprint_of(signer.key) != actual) return {Kind::SignatureInvalid, {}};
    SigHandle handle;
    Buffer type;
    if (rnp().op_verify_signature_get_handle(first, &handle.sig) != RNP_SUCCESS ||
        rnp().signature_get_type(handle.sig, &type.text) != RNP_SUCCESS || !type.text)
        return {Kind::SignatureInvalid, {}};
    const std::string_view sig_type = type.text;
    // OpenPGP signatures over a document are of type binary or text. Other types, such as key
    // certifications, make a different statement and do not count as approval of the data.
    if (sig_type != "binary" && sig_type != "text") return {Kind::SignatureInvalid, {}};
    return {Kind::Verified, {}};
}

}  // namespace qf
