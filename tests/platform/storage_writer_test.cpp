#include "platform/storage_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/storage_file.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

using namespace std::chrono_literals;

std::string bytes_at(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A stand-in for the disk: records each text and the thread that wrote it, answers with
// `fail` while it is set, and holds every write until `gate` opens.
struct RecordingDisk {
    std::mutex mutex;
    std::vector<std::string> texts;
    std::vector<std::thread::id> threads;
    bool fail = false;
    std::shared_future<void> gate;
    std::atomic<int> begun{0};

    StorageWrite writer() {
        return [this](const std::filesystem::path&, std::string_view text) -> Result<void> {
            ++begun;
            if (gate.valid()) gate.wait();
            std::lock_guard lock(mutex);
            texts.emplace_back(text);
            threads.push_back(std::this_thread::get_id());
            if (fail) return std::unexpected(make_error(ErrorKind::Other, "disk full"));
            return {};
        };
    }
};

// A storage whose writer writes to a RecordingDisk held at its gate until `open` is set.
struct GatedStorage : ::testing::Test {
    RecordingDisk disk;
    std::promise<void> open;
    StorageFile storage = empty_storage("/nowhere/storage");
    StorageWriter writer;
    GatedStorage() {
        disk.gate = open.get_future().share();
        writer.write = disk.writer();
    }
    bool hand(const char* text) {
        storage_set(storage, "quenfarl", text);
        return flush_storage_later(storage, writer);
    }
};

// The real file, written off the calling thread; unchanged content writes nothing.
TEST(StorageWriter, WritesTheFileOnAWorkerAndOnlyWhatChanged) {
    test::TempDir dir;
    const auto path = dir.path / "config" / "Quenfarl" / "storage";
    StorageFile storage = empty_storage(path);
    StorageWriter writer;
    std::thread::id wrote_on;
    writer.write = [&](const std::filesystem::path& p, std::string_view text) {
        wrote_on = std::this_thread::get_id();
        return replace_storage_file(p, text);
    };
    storage_set(storage, "quenfarl", "first");
    EXPECT_TRUE(flush_storage_later(storage, writer));
    ASSERT_TRUE(wait_for_storage_writes(writer, 30s));
    EXPECT_NE(wrote_on, std::this_thread::get_id());
    EXPECT_EQ(bytes_at(path), encode_storage({{"quenfarl", "first"}}));
    EXPECT_FALSE(flush_storage_later(storage, writer)) << "nothing changed";
    storage_set(storage, "quenfarl", "second");
    EXPECT_TRUE(flush_storage_later(storage, writer));
    ASSERT_TRUE(wait_for_storage_writes(writer, 30s));
    EXPECT_EQ(bytes_at(path), encode_storage({{"quenfarl", "second"}}));
}

// While one write is under way, later texts wait and only the newest of them is written; a
// failed write is handed on again at the next flush, even with nothing changed.
TEST_F(GatedStorage, WritesTheNewestTextInOrderAndRetriesAFailure) {
    EXPECT_TRUE(hand("a"));
    for (int i = 0; i < 30000 && disk.begun.load() == 0; ++i) std::this_thread::sleep_for(1ms);
    for (const char* text : {"b", "c"}) EXPECT_TRUE(hand(text));
    EXPECT_FALSE(wait_for_storage_writes(writer, 20ms)) << "held at the gate";
    open.set_value();
    ASSERT_TRUE(wait_for_storage_writes(writer, 30s));
    {
        std::lock_guard lock(disk.mutex);
        EXPECT_EQ(disk.texts, (std::vector<std::string>{encode_storage({{"quenfarl", "a"}}),
                                                        encode_storage({{"quenfarl", "c"}})}))
            << "b, never taken, gave way to c";
        EXPECT_NE(disk.threads.front(), std::this_thread::get_id());
    }

    disk.fail = true;
    EXPECT_TRUE(hand("d"));
    ASSERT_TRUE(wait_for_storage_writes(writer, 30s));
    disk.fail = false;
    EXPECT_TRUE(flush_storage_later(storage, writer)) << "the failed text again";
    ASSERT_TRUE(wait_for_storage_writes(writer, 30s));
    EXPECT_FALSE(flush_storage_later(storage, writer)) << "written now";
    std::lock_guard lock(disk.mutex);
    EXPECT_EQ(disk.texts.back(), encode_storage({{"quenfarl", "d"}}));
}

// A disk that does not answer holds no one who waits beyond the bound.
TEST_F(GatedStorage, AWriteThatHangsLetsTheWaitEndAtItsBound) {
    ASSERT_TRUE(hand("x"));
    EXPECT_FALSE(wait_for_storage_writes(writer, 50ms));
    open.set_value();
    EXPECT_TRUE(wait_for_storage_writes(writer, 30s));
}

}  // namespace
}  // namespace qf
