/*
 * Reads home folders through the C library's password database functions and copies each into a
 * path before the library's storage goes away or is reused.
 */
#include "platform/accounts.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace qf {
namespace {

std::optional<std::filesystem::path> account_home(uid_t uid) {
    std::string buffer(16384, '\0');
    passwd entry {};
    passwd* found = nullptr;
    // A return of 0 with `found` null means no such account; an entry too large for the buffer
    // returns an error. Both give nothing.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        !*found->pw_dir)
        return std::nullopt;
    return std::filesystem::path(found->pw_dir);
}

}  // namespace

std::optional<std::filesystem::path> home_folder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home);
    static std::once_flag once;
    static std::optional<std::filesystem::path> from_database;
    std::call_once(once, [] { from_database = account_home(::getuid()); });
    return from_database;
}

std::vector<std::filesystem::path> other_account_homes(std::uint32_t uid) {
    std::vector<std::filesystem::path> out;
    // The enumeration keeps a cursor of its own in the C library: one caller at a time.
    static std::mutex cursor;
    std::lock_guard lock(cursor);
    ::setpwent();
    while (const passwd* entry = ::getpwent()) {
        // Compares the uid, not the name, so every entry sharing it is left out.
        if (entry->pw_uid == uid || !entry->pw_dir || !*entry->pw_dir) continue;
        const std::string dir = entry->pw_dir;
        if (dir == "/") continue;
        // Accounts with the same home each add it, so the list can hold duplicates.
        out.emplace_back(dir);
    }
    ::endpwent();
    return out;
}

}  // namespace qf
