// Helpers for scanner tests that compare against the system's own tools on fixture trees.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace qf::test {

// Runs `command` through the shell; returns its standard output.
std::string run_command(const std::string& command);

// The folder's size on disk as `du -s --block-size=1` reports it, less the blocks of the
// folders and symbolic links themselves (the scanner counts the files only).
std::uint64_t du_file_bytes(const std::filesystem::path& folder);

// The number of entries below `folder` that are neither folders nor symbolic links.
std::uint64_t count_files(const std::filesystem::path& folder);

// Quotes a path for the shell.
std::string shell_quote(const std::string& text);

// Makes a chain of `levels` folders named `name` below `folder`, opened one from the other
// (so the chain may be longer than PATH_MAX), with one file of `file_bytes` bytes at the
// bottom. Returns the length in bytes of the deepest file's path.
std::size_t make_deep_chain(const std::filesystem::path& folder, int levels, const std::string& name,
                            std::size_t file_bytes);

// Makes a chain of `levels` folders named "deep" below `folder`; every level also holds
// `leaves` empty folders and one file of 100 bytes named "file". A walk that keeps a folder
// open while its siblings wait needs a descriptor per level for it.
void make_branching_chain(const std::filesystem::path& folder, int levels, int leaves);

// Removes a tree however deep it is (rm -rf).
void remove_tree(const std::filesystem::path& folder);

}  // namespace qf::test
