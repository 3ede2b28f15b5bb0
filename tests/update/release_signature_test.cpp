/*
 * Checks the release signature code against signatures that gpg makes during the test, then checks
 * the key built into the program. Each case passes a public key, its expected fingerprint, the
 * data and a signature to check_release_signature, and compares the kind of the result. The kinds
 * keep a bad key, an unreadable signature and a signature that does not fit apart, and the last
 * test relies on that to judge the built-in key without a signature made by it.
 */
#include "update/release_signature.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/temp_dir.h"
#include "update/release_fixture.h"
#include "update/update_config.h"

namespace qf {
namespace {

using Kind = SignatureCheck::Kind;

std::string read_all(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Signed {
    std::string data;
    std::string signature;
};

// Every call writes the same two file names, so the signature is read back at once; the next call
// replaces it.
Signed sign(const test::GpgHome& gpg, const test::TempDir& dir, const test::TestKey& key, const std::string& data,
            bool text_mode = false) {
    const auto file = dir.write_file("SHA256SUMS", data);
    gpg.sign(key, file, text_mode);
    return {data, read_all(file.string() + ".asc")};
}

TEST(ReleaseSignature, VerifiesOnlyTheSignedBytesWithThePrimaryKey) {
    test::TempDir dir;
    const test::GpgHome gpg(dir.path / "gnupg");
    const auto key = gpg.make_key("Release <r@invalid>");
    const auto other = gpg.make_key("Other <o@invalid>");
    const auto with_subkey = gpg.make_key("Sub <s@invalid>", true);
    // The same two lines with LF and with CRLF ends. A binary signature covers the bytes as they
    // are, so changed line ends break it. A text signature is computed with every line end taken
    // as CRLF, so both forms give the same hash and verify.
    const std::string lf = std::string(64, 'a') + "  Quenfarl-1-linux-x86_64\nline two\n";
    const std::string crlf = std::string(64, 'a') + "  Quenfarl-1-linux-x86_64\r\nline two\r\n";

    const auto binary = sign(gpg, dir, key, lf);
    const auto text = sign(gpg, dir, key, lf, true);
    const auto by_other = sign(gpg, dir, other, lf);
    const auto by_subkey = sign(gpg, dir, with_subkey, lf);
    struct Case {
        const char* what;
        const test::TestKey* key;
        std::string data;
        std::string signature;
        Kind expected;
    };
    // The subkey's signature is genuine and its key block contains the subkey, yet it is refused,
    // since only the primary key counts. A public key block is well-formed armour too, but of the
    // wrong type, so it is malformed as a signature and not merely invalid.
    const Case cases[] = {
        {"as signed", &key, lf, binary.signature, Kind::Verified},
        {"changed after signing", &key, lf + "x", binary.signature, Kind::SignatureInvalid},
        {"binary signature, line ends changed", &key, crlf, binary.signature, Kind::SignatureInvalid},
        {"text signature, line ends changed", &key, crlf, text.signature, Kind::Verified},
        {"another key", &key, lf, by_other.signature, Kind::SignatureInvalid},
        {"a subkey", &with_subkey, lf, by_subkey.signature, Kind::SignatureInvalid},
        {"not armoured", &key, lf, "garbage", Kind::SignatureMalformed},
        {"armour without a signature", &key, lf,
         "-----BEGIN PGP SIGNATURE-----\n\nAAAA\n-----END PGP SIGNATURE-----\n", Kind::SignatureMalformed},
        {"a key block instead", &key, lf, key.public_key, Kind::SignatureMalformed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check_release_signature(c.key->public_key, c.key->fingerprint, c.data, c.signature).kind, c.expected)
            << c.what;

    // The built-in key itself is refused when it is not what the build expects.
    EXPECT_EQ(check_release_signature(key.public_key, other.fingerprint, lf, binary.signature).kind,
              Kind::KeyWrongFingerprint);
    EXPECT_EQ(check_release_signature("not a key", key.fingerprint, lf, binary.signature).kind, Kind::KeyUnreadable);
    // The reverse mix-up: armour that holds a signature is no readable key.
    EXPECT_EQ(check_release_signature(binary.signature, key.fingerprint, lf, binary.signature).kind,
              Kind::KeyUnreadable);
}

TEST(ReleaseSignature, TheBuiltInKeyIsReadableHasItsFingerprintAndPassesItsSelfCheck) {
    const UpdateConfig& config = built_in_update_config();
    EXPECT_EQ(config.release_public_key.find("PRIVATE"), std::string::npos);
    // A version 4 OpenPGP fingerprint is 20 bytes, hence 40 hex digits.
    EXPECT_EQ(config.release_key_fingerprint.size(), 40u);
    // No signature of ours verifies under it, but every check of the key comes first.
    const auto check = check_release_signature(config.release_public_key, config.release_key_fingerprint, "x", "y");
    // "y" is no armour, so this result can appear only after the key was accepted; a damaged key
    // or a different fingerprint would have ended in one of the two key kinds.
    EXPECT_EQ(check.kind, Kind::SignatureMalformed) << check.detail;
}

}  // namespace
}  // namespace qf
