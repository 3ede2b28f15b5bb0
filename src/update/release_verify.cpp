/*
 * Establishes the checksum a package must have, as a chain in which each link rests on the one
 * before. The signature vouches for the list, the list gives the checksum for the expected file
 * name, and that checksum must agree with the manifest. The first broken link returns its own
 * message, and no entry is read from the list until its signature has passed.
 */
#include "update/release_verify.h"

#include "settings/text_lookup.h"
#include "core/unicode_text.h"
#include "update/checksum_list.h"
#include "update/release_signature.h"
#include "platform/read_file.h"

namespace qf {

std::expected<std::string, UpdateError> verify_release(const std::filesystem::path& work_folder,
                                                       std::string_view version, std::string_view package_url,
                                                       std::string_view manifest_checksum,
                                                       const UpdateConfig& config) {
    const auto base = sums_base_url(package_url);
    if (!base) return std::unexpected(tr_current("update.err_40"));
    const auto list_path = work_folder / "SHA256SUMS";
    const auto sig_path = work_folder / "SHA256SUMS.asc";
    // The base keeps its final slash, so the name is appended directly: a package URL ending in
    // /v1/pkg leads to /v1/SHA256SUMS. A download error is already a text for the user and is
    // passed on unchanged.
    if (auto got = download_with_curl(*base + "SHA256SUMS", list_path, MAX_SMALL_FILE_BYTES, config.ca_file); !got)
        return std::unexpected(got.error());
    if (auto got = download_with_curl(*base + "SHA256SUMS.asc", sig_path, MAX_SMALL_FILE_BYTES, config.ca_file); !got)
        return std::unexpected(got.error());

    const auto list = read_whole_file(list_path, MAX_SMALL_FILE_BYTES);
    if (!list) return std::unexpected(tr_args_current("update.err_41", {"e", list.error().text}));
    const auto signature = read_whole_file(sig_path, MAX_SMALL_FILE_BYTES);
    if (!signature || !is_valid_utf8(*signature)) return std::unexpected(tr_current("update.err_42"));

    const std::string name = expected_package_name(version);

    // The list goes in exactly as read, because the signature covers its bytes; trimming or
    // converting it first would make a good signature fail.
    const SignatureCheck check =
        check_release_signature(config.release_public_key, config.release_key_fingerprint, *list, *signature);
    // Verified is the only case that goes on. A new kind needs a case that returns, or it would
    // leave the switch and be treated as verified.
    switch (check.kind) {
        case SignatureCheck::Kind::Verified: break;
        case SignatureCheck::Kind::KeyUnreadable:
            return std::unexpected(tr_args_current("update.err_31", {"e", check.detail}));
        case SignatureCheck::Kind::KeyWrongFingerprint: return std::unexpected(tr_current("update.err_32"));
        case SignatureCheck::Kind::KeySelfCheckFailed:
            return std::unexpected(tr_args_current("update.err_33", {"e", check.detail}));
        case SignatureCheck::Kind::SignatureMalformed: return std::unexpected(tr_current("update.err_34"));
        case SignatureCheck::Kind::SignatureInvalid: return std::unexpected(tr_current("update.err_35"));
    }

    // The name is built from the version, not taken from the URL, so a URL for another file is
    // refused even if the signed list has an entry for that file.
    if (url_file_name(package_url) != name) return std::unexpected(tr_args_current("update.err_36", {"name", name}));
    if (!is_valid_utf8(*list)) return std::unexpected(tr_current("update.err_37"));
    const auto entry = find_checksum_entry(*list, name);
    if (!entry) return std::unexpected(tr_args_current("update.err_38", {"name", name}));
    if (!same_sha256(*entry, manifest_checksum)) return std::unexpected(tr_current("update.err_39"));
    // What is returned is the value from the signed list, not the manifest's copy.
    return *entry;
}

}  // namespace qf
