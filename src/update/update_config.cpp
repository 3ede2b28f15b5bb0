#include "update/update_config.h"

#include <cstddef>

#include "update_build_values.h"

extern const unsigned char RELEASE_PUBLIC_KEY[];
extern const std::size_t RELEASE_PUBLIC_KEY_size;

namespace qf {

namespace {

// A release of this program is a few tens of megabytes; this leaves ample room.
constexpr std::uint64_t MAX_PACKAGE_BYTES = std::uint64_t{512} << 20;

}  // namespace

const UpdateConfig& built_in_update_config() {
    static const UpdateConfig config{
        QUENFARL_MANIFEST_URL,
        QUENFARL_DOWNLOAD_PAGE_URL,
        std::string(reinterpret_cast<const char*>(RELEASE_PUBLIC_KEY), RELEASE_PUBLIC_KEY_size),
        QUENFARL_RELEASE_KEY_FINGERPRINT,
        MAX_PACKAGE_BYTES,
        {},
        {},
    };
    return config;
}

}  // namespace qf
