/*
 * Tests the form of an offer's address and checksum, which decides whether it can be installed in
 * place; nothing is fetched or hashed here.
 */
#include "update/update_info.h"

namespace qf {

bool is_sha256_hex(std::string_view text) {
    if (text.size() != 64) return false;
    for (const char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

bool is_https_url(std::string_view url) { return url.starts_with("https://"); }

bool is_installable_in_place(const UpdateInfo& info) {
    // Each optional is tested before it is read.
    return info.package_url && is_https_url(*info.package_url) && info.checksum && is_sha256_hex(*info.checksum);
}

}  // namespace qf
