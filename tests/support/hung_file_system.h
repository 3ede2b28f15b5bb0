// A mounted file system that stops answering when a test says so (the hung_fs stand-in over
// FUSE): a folder shown at `mount` that answers like any folder until hang(), after which
// every request about it (or about paths holding one name) waits until answer() or the end of
// the test. The end of the test always lets waiting requests go, unmounts and stops the
// stand-in, also when the test failed half way.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace qf::test {

struct HungFileSystem {
    std::filesystem::path backing;  // what the mount shows; write fixtures here or through the mount
    std::filesystem::path mount;
    std::filesystem::path control;
    pid_t pid = -1;
    bool mounted = false;
    std::string why_not;  // when nothing is mounted: why FUSE cannot be had here

    // Mounts a new empty file system below `dir`, with the stand-in at `program` (empty when
    // the tests were built without FUSE).
    HungFileSystem(const std::filesystem::path& dir, const std::string& program);
    ~HungFileSystem();
    HungFileSystem(const HungFileSystem&) = delete;
    HungFileSystem& operator=(const HungFileSystem&) = delete;

    // From now on requests wait: all of them, or those whose path holds `only`.
    void hang(std::string_view only = {}) const;
    // Requests are answered again, the waiting ones at once.
    void answer() const;
};

}  // namespace qf::test
