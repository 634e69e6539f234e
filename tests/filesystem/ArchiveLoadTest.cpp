// Loading archive entries: plain and LZW entries from the archive and its sub-volumes through
// requests and synchronous loads, callbacks of decoded requests, read errors recovered through
// the archive's reopen, and entries that cannot be streamed.
#include "FileSystemFixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/soundkit/Adxm.h"

namespace ostrel_test {
namespace {

using ostrel::File;
using xafgen::ByteOrder;

// Each test works on its own freshly written little-endian archive, mounted as COURSE. The spec
// stays in the fixture as the reference for the expected bytes, and the path is kept so that a
// test can rename, shorten or remove the archive while it is mounted.
class ArchiveLoadTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before its folder and mount() are used below.
        FileSystemTest::SetUp();
        spec = xafgen::standardSpec(ByteOrder::Little);
        image = buildImage(spec);
        path = folder.writeArchive("COURSE.xaf", image);
        volume = mount(path, "COURSE");
    }

    // Looks the entry up by its full path and returns its decoded bytes by reference, valid while
    // the spec is unchanged. A path the spec does not hold gives an empty vector, not an error.
    const std::vector<uint8_t>& dataOf(const std::string& entry) const
    {
        for (const xafgen::Entry& e : spec.entries) {
            if (e.path == entry)
                return e.data;
        }
        // Static, because the function returns a reference and a local vector would be gone by
        // then.
        static const std::vector<uint8_t> none;
        return none;
    }

    xafgen::Spec spec;
    xafgen::Image image;
    std::string path;
    ostrel::VolumeXAF* volume = nullptr;
};

TEST_F(ArchiveLoadTest, RequestsDeliverPlainAndLzwEntriesFromEveryVolume)
{
    // Entry and holder differ for DEMO/stage: opening that path delivers the data of the self.bin
    // beneath it.
    struct Row
    {
        const char* entry;
        const char* holder; // the entry whose data the path opens
        uint32_t size;      // what the caller's buffer must hold
    };
    for (const Row& row :
         {Row{"DEMO/intro/scene.dph", "DEMO/intro/scene.dph", 4096},
          Row{"DEMO/intro/voice.lzw", "DEMO/intro/voice.lzw", 10000},
          Row{"COURSE/c01/track.bin", "COURSE/c01/track.bin", 20000},
          Row{"COURSE/c01/path.dat", "COURSE/c01/path.dat", 4096},
          Row{"DEMO/stage", "DEMO/stage/self.bin", 2048}, Row{"empty.bin", "empty.bin", 0}}) {
        SCOPED_TRACE(row.entry);
        const std::vector<uint8_t>& expected = dataOf(row.holder);
        File file;
        ASSERT_TRUE(file.open((std::string("COURSE:") + row.entry).c_str(), true));
        EXPECT_EQ(file.getSize(), row.size);
        // The real size is the length of the data itself, while getSize() is what the buffer has
        // to hold and may be larger.
        EXPECT_EQ(file.getRealSize(), static_cast<long>(expected.size()));
        // The 64 extra bytes make buffer[row.size] a valid element in every row. For empty.bin the
        // size is 0, so buffer[0] itself must still be 0xCD after the load.
        std::vector<uint8_t> buffer(row.size + 64, 0xCD);
        CallbackRecord record;
        ASSERT_TRUE(file.loadRequest(buffer.data(), &CallbackRecord::callback, &record, 50));
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(file.getState(), File::STATE_LOADED);
        EXPECT_EQ(record.calls, 1);
        // The callback is told the length of the data, not the size the buffer had to have.
        EXPECT_EQ(record.realSize, static_cast<long>(expected.size()));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
        EXPECT_EQ(buffer[row.size], 0xCD) << "written past the buffer's size";
        file.close();
    }
}

// One File object goes through a direct load, a load from its pool and two automatic loads, so
// each step also shows that the one before left the object usable.
TEST_F(ArchiveLoadTest, SynchronousLoadsOfArchiveEntries)
{
    const std::vector<uint8_t>& voice = dataOf("DEMO/intro/voice.lzw");
    File file;
    ASSERT_TRUE(file.open("COURSE:DEMO/intro/voice.lzw", false));
    EXPECT_EQ(file.getStartSector(), 0u) << "a synchronous accessor's range begins at the data";
    ASSERT_NE(file.getDecoder(), nullptr);
    EXPECT_EQ(file.getRawHandle(), nullptr) << "no raw handle of compressed data";
    std::vector<uint8_t> buffer(voice.size(), 0);
    ASSERT_TRUE(file.load(buffer.data()));
    EXPECT_EQ(buffer, voice);
    EXPECT_EQ(file.getState(), File::STATE_LOADED);
    // A direct load leaves no read buffer behind, unlike the pooled load below.
    EXPECT_EQ(file.getReadBuffer(), nullptr);

    // There is no close() after the load above, so this also covers opening an accessor that is
    // still open.
    ASSERT_TRUE(file.open("COURSE:COURSE/c01/track.bin", false));
    // loadToPool() puts the entry into the file's own read buffer, and each load() after it
    // delivers from there. Loading twice shows that the first delivery does not use the buffer up.
    ASSERT_TRUE(file.loadToPool());
    std::vector<uint8_t> first(20000);
    std::vector<uint8_t> second(20000);
    ASSERT_TRUE(file.load(first.data()));
    ASSERT_TRUE(file.load(second.data()));
    EXPECT_EQ(first, dataOf("COURSE/c01/track.bin"));
    EXPECT_EQ(second, first);
    EXPECT_NE(file.getReadBuffer(), nullptr);
    file.close();

    ASSERT_TRUE(file.loadAuto("COURSE:DEMO/intro/voice.lzw"));
    // The destination belongs to the automatic load, so it is compared before freeAutoBuffer()
    // gives it up.
    EXPECT_EQ(0, std::memcmp(file.getDestination(), voice.data(), voice.size()));
    EXPECT_EQ(file.getSize(), voice.size());
    file.freeAutoBuffer();

    ASSERT_TRUE(file.loadAuto("COURSE:readme.txt"));
    EXPECT_EQ(0, std::memcmp(file.getDestination(), dataOf("readme.txt").data(), 1000));
    file.freeAutoBuffer();
}

// Lets both decodes end with their callbacks still outstanding, so that a single frame has to make
// both and their order can be seen.
TEST_F(ArchiveLoadTest, TwoDecodesEndingTogetherAreCalledBackOldestFirst)
{
    std::vector<int> order;
    File a;
    File b;
    std::vector<uint8_t> bufferA(10000);
    std::vector<uint8_t> bufferB(20000);
    // Both records point to one list, to which the callback adds the record's last number: 1 for
    // the older request and 2 for the newer one.
    CallbackRecord recordA{0, nullptr, -1, &order, 1};
    CallbackRecord recordB{0, nullptr, -1, &order, 2};
    ASSERT_TRUE(a.open("COURSE:DEMO/intro/voice.lzw", true));
    ASSERT_TRUE(b.open("COURSE:COURSE/c01/track.bin", true));
    ASSERT_TRUE(a.loadRequest(bufferA.data(), &CallbackRecord::callback, &recordA, 50));
    ASSERT_TRUE(b.loadRequest(bufferB.data(), &CallbackRecord::callback, &recordB, 50));
    // Serve the reads and pump the kit, but make no callbacks, until both decodes have ended.
    for (int i = 0; i < kMaxFrames; ++i) {
        if (a.getState() == File::STATE_CALLBACK_PENDING
            && b.getState() == File::STATE_CALLBACK_PENDING)
            break;
        // These two calls stand in for frame(), which would also make the waiting callbacks and so
        // hide the state this test needs.
        manager->executeRead();
        ADXM_ExecMain();
        // The pause gives the workers time to decode between two rounds.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // The loop also ends when kMaxFrames is used up, so the states are checked again before
    // anything is built on them.
    ASSERT_EQ(a.getState(), File::STATE_CALLBACK_PENDING);
    ASSERT_EQ(b.getState(), File::STATE_CALLBACK_PENDING);
    EXPECT_EQ(manager->getCallbackWaitList()->getCount(), 2u);
    frame();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(a.getState(), File::STATE_LOADED);
    EXPECT_EQ(b.getState(), File::STATE_LOADED);
    EXPECT_EQ(manager->getCallbackWaitList()->getCount(), 0u);
    EXPECT_EQ(bufferA, dataOf("DEMO/intro/voice.lzw"));
    EXPECT_EQ(bufferB, dataOf("COURSE/c01/track.bin"));
}

// Tries both forms of the stream request, the one with a StreamInfo and the one with a callback.
// Each has to return false and leave the file closed, not half open.
TEST_F(ArchiveLoadTest, StreamOfACompressedEntryIsRefused)
{
    File file;
    ostrel::StreamInfo info{};
    EXPECT_FALSE(file.loadStreamRequest("COURSE:DEMO/intro/voice.lzw", &info, 100, 50));
    EXPECT_EQ(file.getState(), File::STATE_CLOSED);
    EXPECT_FALSE(file.loadStreamRequest(
        "COURSE:DEMO/intro/voice.lzw", 4, 0, [](void*, void*, long) -> long { return 0; }, nullptr,
        50));
    EXPECT_EQ(file.getState(), File::STATE_CLOSED);
}

// Follows one request through a failed read, a time in which the archive is away and its return.
// The request is made once and has to survive all of this in the queue.
TEST_F(ArchiveLoadTest, ReadErrorResumesOnlyOnceTheArchiveReopens)
{
    std::string const moved = path + ".away";
    File file;
    std::vector<uint8_t> buffer(4096, 0xCD);
    CallbackRecord record;
    ASSERT_TRUE(file.open("COURSE:DEMO/intro/scene.dph", true));
    // The error is set up before the request, so that the first read started for it fails.
    soundkit::test::injectReadErrors(1);
    ASSERT_TRUE(file.loadRequest(buffer.data(), &CallbackRecord::callback, &record, 50));
    ASSERT_TRUE(runUntil([&] { return manager->isReadError(); }));
    // The file is back in the open state, neither failed nor loaded: its request is still waiting
    // to be read again.
    EXPECT_EQ(file.getState(), File::STATE_OPEN);

    // While the archive cannot be reopened nothing is read.
    std::filesystem::rename(path, moved);
    // The count is taken after the error, so any read started during the frames below would change
    // it.
    const uint64_t reads = soundkit::test::readsStarted();
    for (uint32_t i = 0; i < ostrel::FileManager::kREAD_RETRY_LIMIT; ++i)
        frame();
    EXPECT_EQ(soundkit::test::readsStarted(), reads);
    EXPECT_EQ(file.getState(), File::STATE_OPEN);
    EXPECT_TRUE(manager->isReadError());

    // With the archive back under its old name the waiting request completes without a new
    // loadRequest(), and its callback comes once.
    std::filesystem::rename(moved, path);
    ASSERT_TRUE(runUntilState(file, File::STATE_LOADED));
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(0, std::memcmp(buffer.data(), dataOf("DEMO/intro/scene.dph").data(), 3000));
    file.close();
}

// A request that can never be served must be given up, so that the one queued behind it, for a
// file outside the archive, still gets its turn.
TEST_F(ArchiveLoadTest, ArchiveThatNeverReopensStallsNothingForEver)
{
    std::string const hostPath = folder.write("host.bin", pattern(100));
    File entry;
    File host;
    std::vector<uint8_t> entryBuffer(4096);
    std::vector<uint8_t> hostBuffer(2048);
    CallbackRecord entryRecord;
    CallbackRecord hostRecord;
    ASSERT_TRUE(entry.open("COURSE:DEMO/intro/scene.dph", true));
    ASSERT_TRUE(host.open(hostPath.c_str(), true));
    soundkit::test::injectReadErrors(1);
    // The archive entry is requested before the host file, so the single injected error is meant
    // for its read.
    ASSERT_TRUE(entry.loadRequest(entryBuffer.data(), &CallbackRecord::callback, &entryRecord, 50));
    ASSERT_TRUE(host.loadRequest(hostBuffer.data(), &CallbackRecord::callback, &hostRecord, 50));
    ASSERT_TRUE(runUntil([&] { return manager->isReadError(); }));
    // Unlike in the test above the archive does not come back, so the attempts to reopen it have
    // to run out.
    std::filesystem::remove(path);
    ASSERT_TRUE(runUntilIdle()) << "the queue stayed stalled";
    EXPECT_EQ(entry.getState(), File::STATE_FAILED);
    // A failed request ends without a callback; its owner learns of it from the state alone.
    EXPECT_EQ(entryRecord.calls, 0);
    EXPECT_EQ(host.getState(), File::STATE_LOADED);
    EXPECT_EQ(hostRecord.calls, 1);
    entry.close();
    host.close();
}

TEST_F(ArchiveLoadTest, TruncatedArchiveFailsItsRequestInsteadOfDeliveringUnreadBytes)
{
    // The archive checked its ranges when it opened; the file is cut short afterwards.
    std::filesystem::resize_file(path, 2 * kSector);
    File file;
    std::vector<uint8_t> buffer(4096, 0xCD);
    CallbackRecord record;
    // Opening still succeeds, although the entry's data is no longer in the file, so the failure
    // has to come from the read. No error is injected here.
    ASSERT_TRUE(file.open("COURSE:DEMO/intro/clip.adx", true));
    ASSERT_TRUE(file.loadRequest(buffer.data(), &CallbackRecord::callback, &record, 50));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(file.getState(), File::STATE_FAILED);
    EXPECT_EQ(record.calls, 0);
    file.close();
}

} // namespace
} // namespace ostrel_test
