// The update source of the updater tests' copy of the program, and only of it: the manifest's
// address, the certificates of the test server on 127.0.0.1, and the throwaway signing key come
// from the environment the test starts it in. Linked into that program's window module as an
// object, so it replaces the built-in values of the update library; the program that ships
// never reads its update source or key from outside.
#include <cstdlib>
#include <string>

#include "update/update_config.h"

namespace qf {
namespace {

std::string env(const char* name, const char* fallback = "") {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

}  // namespace

const UpdateConfig& built_in_update_config() {
    static const UpdateConfig config{
        env("QUENFARL_TEST_MANIFEST_URL"),
        env("QUENFARL_TEST_DOWNLOAD_PAGE_URL", "https://quenfarl.invalid/#download"),
        env("QUENFARL_TEST_RELEASE_KEY"),
        env("QUENFARL_TEST_KEY_FINGERPRINT"),
        std::uint64_t{512} << 20,
        {},
        env("QUENFARL_TEST_CA_FILE"),
    };
    return config;
}

}  // namespace qf
