// A file system mounted for one test and unmounted when it ends: a tmpfs, or a bind mount of a
// folder. Mounting needs the privilege CI runs with; a test whose mount fails skips.
#pragma once

#include <filesystem>
#include <string>

namespace qf::test {

struct ScopedMount {
    std::filesystem::path target;
    bool mounted = false;
    std::string error;  // why the mount failed

    // A fresh tmpfs at `target` (made when missing).
    static ScopedMount tmpfs(const std::filesystem::path& target);
    // `source` bound read-write at `target` (made when missing).
    static ScopedMount bind(const std::filesystem::path& source, const std::filesystem::path& target);

    ScopedMount() = default;
    ScopedMount(ScopedMount&& other) noexcept;
    ScopedMount& operator=(ScopedMount&&) = delete;
    ~ScopedMount();
};

}  // namespace qf::test
