#include "support/fixture_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qf::test {

std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

std::string run_command(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    ::pclose(pipe);
    return output;
}

std::uint64_t du_file_bytes(const std::filesystem::path& folder) {
    const std::string q = shell_quote(folder.string());
    const std::uint64_t total = std::stoull(run_command("du -s --block-size=1 " + q + " | cut -f1"));
    const std::uint64_t blocks = std::stoull(
        run_command("find " + q + " \\( -type d -o -type l \\) -printf '%b\\n' | awk '{s+=$1} END {print s+0}'"));
    return total - blocks * 512;
}

std::uint64_t count_files(const std::filesystem::path& folder) {
    const std::string q = shell_quote(folder.string());
    return std::stoull(run_command("find " + q + " ! -type d ! -type l -printf x | wc -c"));
}

std::size_t make_deep_chain(const std::filesystem::path& folder, int levels, const std::string& name,
                            std::size_t file_bytes) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t length = folder.string().size();
    for (int i = 0; i < levels && fd >= 0; ++i) {
        ::mkdirat(fd, name.c_str(), 0755);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        length += 1 + name.size();
    }
    if (fd < 0) return 0;
    const int file = ::openat(fd, "bottom.bin", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file >= 0) {
        const std::vector<char> bytes(file_bytes, 'x');
        if (::write(file, bytes.data(), bytes.size()) < 0) length = 0;
        ::close(file);
    }
    ::close(fd);
    return length + 1 + std::string("bottom.bin").size();
}

void remove_tree(const std::filesystem::path& folder) {
    run_command("rm -rf " + shell_quote(folder.string()));
}

}  // namespace qf::test
