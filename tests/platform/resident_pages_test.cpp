// Pages handed back while their addresses stay valid: a file mapping reads the same bytes again
// and the resident sizes fall.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/resident_pages.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using test::TempDir;

// Resident kilobytes of the mappings that start at `start`, or (start 0) of the mappings with
// permissions `perms` whose path contains `path_part`; read with C calls alone so that the
// reading itself brings back no C++ library code.
long resident_kib(unsigned long start, const char* perms, const char* path_part) {
    std::FILE* smaps = std::fopen("/proc/self/smaps", "re");
    if (!smaps) return -1;
    char line[4096];
    bool counted = false;
    long kib = 0;
    while (std::fgets(line, sizeof line, smaps)) {
        unsigned long begin = 0, end = 0;
        char p[8] = {};
        int path_at = 0;
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &begin, &end, p, &path_at) >= 3 && path_at > 0) {
            counted = start != 0 ? begin == start
                                 : std::strcmp(p, perms) == 0 && std::strstr(line + path_at, path_part) != nullptr;
            continue;
        }
        long value = 0;
        if (counted && std::sscanf(line, "Rss: %ld kB", &value) == 1) kib += value;
    }
    std::fclose(smaps);
    return kib;
}

TEST(ResidentPages, AFileMappingReadsTheSameBytesAfterItsPagesAreDropped) {
    TempDir dir;
    std::string content(1 << 20, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7919) >> 5);
    const std::string path = dir.write_file("data.bin", content).native();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    void* mapped = ::mmap(nullptr, content.size(), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    ASSERT_NE(mapped, MAP_FAILED);
    const auto* bytes = static_cast<const unsigned char*>(mapped);
    unsigned sum = 0;
    for (std::size_t i = 0; i < content.size(); i += 512) sum += bytes[i];  // every page read
    const auto start = reinterpret_cast<unsigned long>(mapped);
    const long before = resident_kib(start, "", "");
    ASSERT_GE(before, 1000) << sum;

    drop_resident_pages(mapped, content.size());
    EXPECT_LE(resident_kib(start, "", ""), 64);
    EXPECT_EQ(std::memcmp(mapped, content.data(), content.size()), 0);
    ::munmap(mapped, content.size());
}

TEST(ResidentPages, OnlyWholePagesInsideTheRangeAreDropped) {
    const long page = ::sysconf(_SC_PAGESIZE);
    void* mapped = ::mmap(nullptr, static_cast<std::size_t>(page) * 3, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(mapped);
    std::memset(bytes, 0x5A, static_cast<std::size_t>(page) * 3);
    // From the middle of the first page to the middle of the third: only the second is whole.
    drop_resident_pages(bytes + page / 2, static_cast<std::size_t>(page) * 2);
    EXPECT_EQ(bytes[page - 1], 0x5A);
    EXPECT_EQ(bytes[page], 0);  // anonymous memory comes back as zeros: its contents were let go
    EXPECT_EQ(bytes[2 * page - 1], 0);
    EXPECT_EQ(bytes[2 * page], 0x5A);
    ::munmap(mapped, static_cast<std::size_t>(page) * 3);
}

TEST(ResidentPages, AMappedBlockIsWholePagesAndPopulatingBringsOnlyItsWholePagesIn) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const MappedBlock block = map_block(page * 4 - 100);
    ASSERT_NE(block.base, nullptr);
    EXPECT_EQ(block.size, page * 4);
    // Which of the block's pages are resident, as the kernel reports them.
    const auto resident = [&] {
        unsigned char pages[4] = {};
        EXPECT_EQ(::mincore(block.base, block.size, pages), 0);
        std::string bits;
        for (unsigned char p : pages) bits += (p & 1) ? '1' : '0';
        return bits;
    };
    EXPECT_EQ(resident(), "0000");
    // From the middle of the first page to the middle of the fourth: the second and third come in.
    populate_pages(block.base + page / 2, page * 3);
    EXPECT_EQ(resident(), "0110");
    for (std::size_t i = 0; i < block.size; i += page / 2) EXPECT_EQ(block.base[i], 0) << i;
    unmap_block(block);
}

}  // namespace
}  // namespace qf
