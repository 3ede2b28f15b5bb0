// The pure rules of the duplicate finder: path order, sampled blocks, the hashes' published
// results, the kept copy, the order of groups, the pool's size and the listing's names.
#include <gtest/gtest.h>

#include <blake3.h>
#include <xxhash.h>

#include <string>

#include "dupes/candidate_listing.h"
#include "dupes/content_hashes.h"
#include "dupes/dupe_pool.h"
#include "dupes/duplicate_groups.h"
#include "dupes/path_order.h"

namespace qf {
namespace {

// Pins down the small rules that a duplicate search is built from, mostly with tables of inputs
// and expected results and without touching files. Copies are first sorted by path, then one is
// chosen to keep, and the bytes of the others decide where the group stands in the list, so each
// rule leans on the one before it. The remaining tests cover sampled offsets, hash libraries, the
// thread pool and the listing's thresholds and folder names.
TEST(PathOrder, ComparesComponentByComponentByBytes) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"/a/b", "/a.b", -1},            // '/' is above '.', yet the component a comes first
        {"/d/a/x", "/d/a b/x", -1},      // a whole-string comparison would put the space first
        {"/d/B.bin", "/d/a.bin", -1},    // upper-case ASCII before lower-case
        {"/d/a", "/d/a/x", -1},          // a leading part comes first
        {"/d//a", "/d/a", 0},            // a run of separators counts as one
        {"/d/\xc3\xa9", "/d/z", 1},      // bytes compared unsigned
        {"/x/y", "/x/y", 0},
    };
    // Each pair is compared both ways round, because a sort needs an order that flips its sign
    // when the arguments are swapped. Only the sign is checked, not the size of the result.
    for (const Case& c : cases) {
        const int got = path_order_compare(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
        const int back = path_order_compare(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

// Up to 65,536 bytes nothing is sampled. Above that come the first and the last 16,384 bytes: for
// 65,537 the last block starts at 65,537 - 16,384 = 49,153. Past 67,108,864 a middle block is
// added after them, centred on half the size: 33,554,432 - 8,192 = 33,546,240.
TEST(PartialBlocks, OffsetsAtTheSizeBoundaries) {
    struct Case {
        std::uint64_t size;
        std::vector<std::uint64_t> offsets;
    };
    const Case cases[] = {
        {65'536, {}},
        {65'537, {0, 49'153}},
        {1'048'576, {0, 1'032'192}},
        {67'108'864, {0, 67'092'480}},
        {67'108'865, {0, 67'092'481, 33'546'240}},
    };
    for (const Case& c : cases) {
        const PartialOffsets o = partial_block_offsets(c.size);
        // Only the first count entries of the array are meaningful, so the rest are left out of
        // the comparison.
        EXPECT_EQ(std::vector<std::uint64_t>(o.at.begin(), o.at.begin() + static_cast<long>(o.count)), c.offsets)
            << c.size;
    }
}

std::string hex(const std::uint8_t* data, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Calls the two hash libraries directly, so a wrong or badly built library shows up here and not
// as missed or false duplicates in a search.
TEST(Hashes, GiveThePublishedResults) {
    struct Case {
        std::string input;
        std::string blake3;
    };
    const Case cases[] = {
        {"", "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262"},
        {"abc", "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85"},
    };
    for (const Case& c : cases) {
        blake3_hasher h;
        blake3_hasher_init(&h);
        blake3_hasher_update(&h, c.input.data(), c.input.size());
        std::uint8_t out[32];
        blake3_hasher_finalize(&h, out, 32);
        EXPECT_EQ(hex(out, 32), c.blake3) << c.input;
    }
    const XXH128_hash_t empty = XXH3_128bits("", 0);
    EXPECT_EQ(empty.high64, 0x99aa06d3014798d8ull);
    EXPECT_EQ(empty.low64, 0x6001c324468d497full);
}

// Sets just the fields that the keep and order rules read: path, modified time and the bytes that
// deleting the copy would free.
DuplicateCopy copy_at(const char* path, std::int64_t secs, std::uint64_t reclaim = 0) {
    DuplicateCopy c;
    c.path = path;
    c.modified_secs = secs;
    c.reclaim_bytes = reclaim;
    return c;
}

// Each rule decides only when the ones before it tie. /d/x/old wins by its age although /d/new is
// shallower; with equal times /d/z.bin beats a deeper path, and /d/b.bin beats /d/aa.bin by one
// character.
TEST(KeptCopy, OldestThenShallowestThenShortestThenFirst) {
    struct Case {
        std::vector<DuplicateCopy> copies;
        std::string kept;
    };
    const Case cases[] = {
        {{copy_at("/d/a", 1000), copy_at("/d/b", 2000), copy_at("/d/c", 500)}, "/d/c"},
        {{copy_at("/d/a/b/f.bin", 7), copy_at("/d/z.bin", 7)}, "/d/z.bin"},
        {{copy_at("/d/aa.bin", 7), copy_at("/d/b.bin", 7)}, "/d/b.bin"},
        {{copy_at("/d/a.bin", 7), copy_at("/d/B.bin", 7)}, "/d/B.bin"},
        {{copy_at("/d/x/old", 0), copy_at("/d/new", 5)}, "/d/x/old"},  // before 1970 reads as 0
    };
    // Taken by value because the sort reorders the copies. The sort has to come first, since the
    // last tie goes to the first copy in the list.
    for (Case c : cases) {
        sort_copies_by_path(c.copies);
        EXPECT_EQ(c.copies[choose_kept_copy(c.copies)].path, c.kept);
    }
    std::vector<DuplicateCopy> upper{copy_at("/d/a.bin", 7), copy_at("/d/B.bin", 7)};
    sort_copies_by_path(upper);
    EXPECT_EQ(upper.front().path, "/d/B.bin");
    // Nanoseconds are cut down to whole seconds, so 2.5 seconds gives 2. The largest unsigned
    // value still fits the signed result after the division.
    EXPECT_EQ(modified_secs_of(2'500'000'000), 2);
    EXPECT_EQ(modified_secs_of(UINT64_MAX), 18'446'744'073);
}

DuplicateGroup group_of(std::uint64_t size, std::vector<DuplicateCopy> copies) {
    DuplicateGroup g;
    g.size = size;
    g.copies = std::move(copies);
    // The kept copy is stored as an index, so it must be chosen from the list in its final order;
    // sorting the copies afterwards would make it point at another one.
    g.keep = choose_kept_copy(g.copies);
    return g;
}

// The kept copy frees nothing, so two copies of 12,288 count once, while three of 8,192 count
// twice and give 16,384. That puts the group of smaller files first. The three groups that free
// 100 each are then ordered by size, and the two of 8,000 by path, B1 before c1.
TEST(GroupOrder, ReclaimableBytesThenSizeThenFirstPath) {
    const DuplicateGroup two = group_of(10'000, {copy_at("/d/a1", 1, 12'288), copy_at("/d/a2", 1, 12'288)});
    const DuplicateGroup three =
        group_of(5'000, {copy_at("/d/b1", 1, 8'192), copy_at("/d/b2", 1, 8'192), copy_at("/d/b3", 1, 8'192)});
    EXPECT_EQ(reclaimable_bytes(two), 12'288u);
    EXPECT_EQ(reclaimable_bytes(three), 16'384u);
    const DuplicateGroup big = group_of(9'000, {copy_at("/d/z1", 1, 100), copy_at("/d/z2", 1, 100)});
    const DuplicateGroup small_late = group_of(8'000, {copy_at("/d/c1", 1, 100), copy_at("/d/c2", 1, 100)});
    const DuplicateGroup small_early = group_of(8'000, {copy_at("/d/B1", 1, 100), copy_at("/d/B2", 1, 100)});
    std::vector<DuplicateGroup> groups{small_late, two, big, three, small_early};
    sort_duplicate_groups(groups);
    std::vector<std::string> firsts;
    for (const auto& g : groups) firsts.push_back(g.copies.front().path.string());
    EXPECT_EQ(firsts, (std::vector<std::string>{"/d/b1", "/d/a1", "/d/z1", "/d/B1", "/d/c1"}));
}

TEST(DupePool, SizeAndThreadNames) {
    // The pool has one thread per processor up to 4. A count of 0 gives 2 threads, so the pool is
    // never empty.
    const std::pair<std::size_t, std::size_t> cases[] = {{0, 2}, {1, 1}, {3, 3}, {4, 4}, {16, 4}};
    for (auto [cpus, threads] : cases) EXPECT_EQ(dupe_pool_size(cpus), threads) << cpus;
    EXPECT_EQ(dupes_thread_name(0), "dupes-0");
    EXPECT_EQ(dupes_thread_name(3), "dupes-3");
}

// Reuses one pool for 50 batches of 1 to 344 items. The counters are read and destroyed right
// after each call, so parallel_for may return only when every item of its batch is done.
TEST(DupePool, RunsEveryIndexOnceOverManyBatches) {
    DupePool pool = make_dupe_pool(4);
    EXPECT_EQ(pool.threads, 4u);
    for (std::size_t round = 0; round < 50; ++round) {
        std::vector<std::atomic<int>> hits(round * 7 + 1);
        parallel_for(pool, hits.size(), round % 3 + 1, [&](std::size_t i) { hits[i].fetch_add(1); });
        for (auto& h : hits) ASSERT_EQ(h.load(), 1);
    }
    shutdown_dupe_pool(pool);
}

// The threshold is a quarter of the minimum size, rounded down but at least 1: 102,400 gives
// 25,600, and 3 gives 1. Folder names match without regard to case, and bundle endings need their
// dot, so .app is skipped and app is not.
TEST(CandidateListing, ThresholdAndSkippedFolderNames) {
    const std::pair<std::uint64_t, std::uint64_t> thresholds[] = {
        {0, 1}, {1, 1}, {2, 1}, {3, 1}, {102'400, 25'600}, {1'048'576, 262'144}};
    for (auto [min, t] : thresholds) EXPECT_EQ(tree_threshold(min), t) << min;
    const std::pair<const char*, bool> names[] = {
        {".GIT", true},   {"Node_Modules", true}, {"Tool.App", true}, {"x.framework", true},
        {".app", true},   {"gitstuff", false},    {"app", false},     {"Trash", false},
        {"$Recycle.Bin", true},
    };
    for (auto [name, skipped] : names) EXPECT_EQ(is_skipped_folder_name(name), skipped) << name;
}

}  // namespace
}  // namespace qf
