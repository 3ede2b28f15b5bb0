// The home folders the password database names: this account's, for when HOME is unset or
// empty, and every other account's, which are never this user's to clean up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace qf {

// HOME when set and not empty, else this account's home folder from the password database
// (read once per process: the database does not change under a running program).
std::optional<std::filesystem::path> home_folder();

// The home folders of every account but `uid` in the password database, in its order;
// "/" and empty entries left out. Reads the database: never on the UI thread.
std::vector<std::filesystem::path> other_account_homes(std::uint32_t uid);

}  // namespace qf
