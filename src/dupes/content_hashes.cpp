#include "dupes/content_hashes.h"

#include <memory>
#include <string>
#include <string_view>
#include <optional>

#include <blake3.h>
#include <xxhash.h>

#include "dupes/folder_runs.h"

namespace qf {

namespace {

constexpr std::size_t HASH_RUN_FILES = 32;
constexpr std::uint64_t HASH_RUN_BYTES = 1 << 20;

// One read buffer per pool thread, reused for every file it reads.
char* thread_read_buffer() {
    thread_local std::unique_ptr<char[]> buffer(new char[FULL_READ_BLOCK]);
    return buffer.get();
}

bool still_same(const FileMetadata& now, const DupeCandidate& c) {
    return now.size == c.size && now.modified_ns == c.modified_ns && now.changed_ns == c.changed_ns &&
           now.device == c.device && now.inode == c.inode;
}

void handle_failure(HashFailure failure, const HashStageShared& s) {
    switch (failure) {
        case HashFailure::Unreadable:
            s.counters.unreadable.fetch_add(1, std::memory_order_relaxed);
            probe_root(s.probe);
            break;
        case HashFailure::Changed:
            probe_root(s.probe);
            // A file that only looks changed because its disk went away is not counted.
            if (!s.progress.disconnected.load(std::memory_order_relaxed))
                s.counters.changed.fetch_add(1, std::memory_order_relaxed);
            break;
        case HashFailure::Cancelled: break;
    }
}

// The metadata check after the last read: the file must still be the one the stat stage saw.
std::optional<HashFailure> recheck(const ReadFile& file, const DupeCandidate& c) {
    const auto meta = open_file_metadata(file);
    if (!meta) return HashFailure::Unreadable;
    if (!still_same(*meta, c)) return HashFailure::Changed;
    return std::nullopt;
}

// Where a file is opened from: its folder held open and its name in it, or (none) its path.
struct FileAt {
    const LookupFolder* folder = nullptr;
    const char* name = nullptr;
};

std::expected<ReadFile, HashFailure> open_candidate(const DupeCandidate& candidate, FileAt at) {
    // One metadata read serves the type check and the comparison with the stat stage.
    auto opened = at.folder ? open_regular_file_with_metadata_at(*at.folder, at.name)
                            : open_regular_file_with_metadata(candidate.path);
    if (!opened) {
        // Something other than a regular file now stands at the path: the file changed.
        if (opened.error().kind == ErrorKind::Other && opened.error().errno_value == 0)
            return std::unexpected(HashFailure::Changed);
        return std::unexpected(HashFailure::Unreadable);
    }
    if (!still_same(opened->metadata, candidate)) return std::unexpected(HashFailure::Changed);
    return std::move(opened->file);
}

std::expected<Hash128, HashFailure> partial_hash_of(const DupeCandidate& c, const HashStageShared& s, FileAt at) {
    auto file = open_candidate(c, at);
    if (!file) return std::unexpected(file.error());
    const PartialOffsets offsets = partial_block_offsets(c.size);
    char* buffer = thread_read_buffer();
    for (std::size_t b = 0; b < offsets.count; ++b) {
        auto got = read_at(*file, offsets.at[b], buffer + b * PARTIAL_BLOCK, PARTIAL_BLOCK);
        // A failed or short block read means the file is not what it was.
        if (!got || *got != PARTIAL_BLOCK) return std::unexpected(HashFailure::Changed);
        s.counters.bytes_read.fetch_add(PARTIAL_BLOCK, std::memory_order_relaxed);
    }
    if (auto failure = recheck(*file, c)) return std::unexpected(*failure);
    // Hashing the blocks in one call equals streaming them in offset order.
    const XXH128_hash_t h = XXH3_128bits(buffer, offsets.count * PARTIAL_BLOCK);
    return Hash128{h.low64, h.high64};
}

std::expected<Hash256, HashFailure> full_hash_of(const DupeCandidate& c, const HashStageShared& s, FileAt at) {
    auto file = open_candidate(c, at);
    if (!file) return std::unexpected(file.error());
    if (c.size > FULL_READ_BLOCK) advise_sequential(*file);  // a one-read file gains nothing from it
    blake3_hasher hasher;
    blake3_hasher_init(&hasher);
    char* buffer = thread_read_buffer();
    std::uint64_t count = 0;
    for (;;) {
        if (search_stopping(s.progress)) return std::unexpected(HashFailure::Cancelled);
        auto got = read_next(*file, buffer, FULL_READ_BLOCK);
        if (!got) return std::unexpected(HashFailure::Unreadable);
        if (*got == 0) break;
        blake3_hasher_update(&hasher, buffer, *got);
        count += *got;
        s.counters.bytes_read.fetch_add(*got, std::memory_order_relaxed);
        s.progress.bytes_done.fetch_add(*got, std::memory_order_relaxed);
        // A file that grows while read is changed; stop before hashing what it became.
        if (count > c.size) return std::unexpected(HashFailure::Changed);
        // All the bytes the file had are in: the metadata check below tells whether it grew,
        // which spares the read that would only report the end.
        if (count == c.size) break;
    }
    if (count != c.size) return std::unexpected(HashFailure::Changed);
    if (auto failure = recheck(*file, c)) return std::unexpected(*failure);
    Hash256 out{};
    blake3_hasher_finalize(&hasher, out.data(), out.size());
    return out;
}

template <class Hash, class Lookup, class Compute, class Store>
std::vector<std::pair<CandidateIndex, Hash>> run_hash_stage(std::span<const CandidateIndex> indices,
                                                            const HashStageShared& s, DupePool& pool, Lookup lookup,
                                                            Compute compute, Store store) {
    // One pair per item, filled where a hash came out, then moved together in input order.
    std::vector<std::pair<CandidateIndex, Hash>> out(indices.size());
    std::vector<std::uint8_t> got(indices.size(), 0);  // 1: from the cache, 2: read now
    const auto emit = [&](std::size_t i, const Hash& hash, std::uint8_t how) {
        out[i] = {indices[i], hash};
        got[i] = how;
    };
    // Files of one folder are read as one run with the folder held open; a run ends at a
    // megabyte, so large files still spread over the threads.
    std::vector<std::size_t> name_at;
    const std::vector<FolderRun> runs = folder_runs(
        indices.size(), [&](std::size_t i) -> std::string_view { return s.candidates[indices[i]].path; },
        [&](std::size_t i) { return s.candidates[indices[i]].size; }, HASH_RUN_FILES, HASH_RUN_BYTES, name_at);
    parallel_for(pool, runs.size(), 1, [&](std::size_t r) {
        std::optional<Result<LookupFolder>> folder;  // opened for the first file that is read
        for (std::size_t i = runs[r].begin; i < runs[r].end; ++i) {
            const DupeCandidate& c = s.candidates[indices[i]];
            const DupeHashKey key = hash_key_of(c);
            // The cache is asked before the cancel test, so cached files still answer after a cancel.
            if (auto entry = cache_lookup(s.cache, key)) {
                if (std::optional<Hash> cached = lookup(*entry)) {
                    emit(i, *cached, 1);
                    s.progress.done.fetch_add(1, std::memory_order_relaxed);
                    continue;
                }
            }
            if (search_stopping(s.progress)) {
                s.progress.done.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            if (!folder && name_at[i] != std::string_view::npos)
                folder = open_lookup_folder(std::string(folder_of(c.path, name_at[i])));
            // Without the folder (it could not be opened) the file is opened by its path, so it
            // fails or passes for its own reasons.
            const FileAt at = folder && *folder ? FileAt{&**folder, c.path.c_str() + name_at[i]} : FileAt{};
            auto hash = compute(c, s, at);
            s.progress.done.fetch_add(1, std::memory_order_relaxed);
            if (!hash) {
                handle_failure(hash.error(), s);
                continue;
            }
            emit(i, *hash, 2);
        }
    });
    // New hashes enter the cache from the calling thread once the stage is over, so the
    // cache's entries come from its heap instead of each pool thread growing one of its own.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (got[i] == 2) store(s.cache, hash_key_of(s.candidates[out[i].first]), out[i].second);
        if (got[i]) out[kept++] = out[i];
    }
    out.resize(kept);
    return out;
}

}  // namespace

PartialOffsets partial_block_offsets(std::uint64_t size) {
    PartialOffsets o;
    if (size <= PARTIAL_HASH_MIN) return o;
    o.at[o.count++] = 0;
    o.at[o.count++] = size - PARTIAL_BLOCK;
    if (size > PARTIAL_MIDDLE_MIN) o.at[o.count++] = size / 2 - PARTIAL_BLOCK / 2;
    return o;
}

DupeHashKey hash_key_of(const DupeCandidate& c) {
    return make_hash_key(c.path, c.size, c.modified_ns, c.changed_ns, c.device, c.inode);
}

std::expected<ReadFile, HashFailure> open_if_unchanged(const DupeCandidate& candidate) {
    return open_candidate(candidate, FileAt{});
}

std::vector<CandidateIndex> large_candidate_indices(const std::vector<MemberGroup>& groups,
                                                    const std::vector<DupeCandidate>& candidates) {
    std::vector<CandidateIndex> out;
    for (const MemberGroup& group : groups)
        for (const DupeMember& m : group)
            if (candidates[m.candidate].size > PARTIAL_HASH_MIN) out.push_back(m.candidate);
    return out;
}

std::vector<std::pair<CandidateIndex, Hash128>> partial_hash_candidates(std::span<const CandidateIndex> indices,
                                                                        HashStageShared shared, DupePool& pool) {
    return run_hash_stage<Hash128>(
        indices, shared, pool, [](const DupeHashEntry& e) { return e.partial; }, partial_hash_of,
        cache_store_partial);
}

std::vector<std::pair<CandidateIndex, Hash256>> full_hash_candidates(std::span<const CandidateIndex> indices,
                                                                     HashStageShared shared, DupePool& pool) {
    return run_hash_stage<Hash256>(
        indices, shared, pool, [](const DupeHashEntry& e) { return e.full; }, full_hash_of, cache_store_full);
}

}  // namespace qf
