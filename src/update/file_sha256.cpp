/*
 * Hashes a file with SHA-256 by feeding it piece by piece to libcrypto, and returns the digest as
 * hexadecimal text. The library's functions come from a record whose error text must be empty
 * before one of them is called. The descriptor and the digest context both have owners, so an
 * early return releases them.
 */
#include "update/file_sha256.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/library_symbols.h"
#include "platform/unique_fd.h"

namespace qf {

namespace {

// The cryptography library is opened on the first digest, not named by the program: only an
// update's install needs it (see update/signing_library.h).
#define QF_DIGEST_FUNCTIONS(X)                                                                   \
    X(EVP_, MD_CTX_new) X(EVP_, MD_CTX_free) X(EVP_, sha256) X(EVP_, DigestInit_ex) X(EVP_, DigestUpdate) \
    X(EVP_, DigestFinal_ex)

struct DigestLibrary {
    QF_DIGEST_FUNCTIONS(QF_FUNCTION_MEMBER)
    std::string error;  // why the library could not be used; empty once every function is bound
};

QF_LIBRARY_RECORD(DigestLibrary, digest_library, QF_DIGEST_FUNCTIONS, "libcrypto.so.3", "SHA-256 is not available: ")

}  // namespace

Result<std::string> sha256_file_hex(const std::filesystem::path& file, std::uint64_t max_bytes) {
    const UniqueFd owned(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    const int fd = owned.fd;
    if (fd < 0) return std::unexpected(error_from_errno(errno));
    const DigestLibrary& lib = digest_library();
    if (!lib.error.empty()) return std::unexpected(make_error(ErrorKind::Other, lib.error));
    // The deleter is itself a function from the library record. unique_ptr does not call it for a
    // null context, so the test below may come after construction.
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(lib.MD_CTX_new(), lib.MD_CTX_free);
    if (!ctx || lib.DigestInit_ex(ctx.get(), lib.sha256(), nullptr) != 1)
        return std::unexpected(make_error(ErrorKind::Other, "SHA-256 is not available"));
    std::uint64_t total = 0;
    unsigned char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal can interrupt a read before it delivers bytes; nothing was hashed, so the
            // read is simply repeated.
            if (errno == EINTR) continue;
            return std::unexpected(error_from_errno(errno));
        }
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        // Counts the bytes really read rather than a size asked for beforehand, so a file that
        // grows meanwhile is still caught. The limit is inclusive: with max_bytes 10, ten bytes
        // pass and eleven fail.
        if (total > max_bytes) return std::unexpected(error_from_errno(EFBIG));
        lib.DigestUpdate(ctx.get(), buffer, static_cast<std::size_t>(n));
    }
    unsigned char digest[32];
    unsigned int length = 0;
    if (lib.DigestFinal_ex(ctx.get(), digest, &length) != 1 || length != 32)
        return std::unexpected(make_error(ErrorKind::Other, "SHA-256 failed"));
    static constexpr char HEX[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(64);
    for (const unsigned char byte : digest) {
        // The high half comes first: byte 0x3f gives '3' then 'f', and 32 bytes fill the 64
        // reserved characters.
        hex += HEX[byte >> 4];
        hex += HEX[byte & 15];
    }
    return hex;
}

}  // namespace qf
