// Loading host files: synchronously into a caller's buffer or an own buffer, into a pool, and by
// requests with completion callbacks; what each does to the file's state and buffers.
#include "FileSystemFixture.h"

#include <cstring>

namespace ostrel_test {
namespace {

using ostrel::File;

// Exercises ostrel::File against small host files, checking return values, the file's state and
// the bytes delivered. Synchronous tests open a file and load it directly, while request tests
// queue it and run frames until a state or a callback shows the end. Most destination buffers are
// filled with this byte beforehand, so memory a load left alone can be told from zeros it wrote.
// Files must end up closed, because the fixture's teardown compares the kit's open handles with
// the count taken at the start.
constexpr uint8_t kUntouched = 0xCD;

class FileLoadTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        // The base goes first: it creates the manager that opens files and checks the temporary
        // folder that write() below depends on.
        FileSystemTest::SetUp();
        data = pattern(1000, 7);
        path = folder.write("plain.bin", data);
    }

    // Expected contents of the file at path. 1000 bytes is less than one 2048-byte sector, so the
    // sector-rounded size and the real size differ.
    std::vector<uint8_t> data;
    std::string path;
};

TEST_F(FileLoadTest, PlainFileSizeIsWholeSectorsAndTheRealSizeExact)
{
    File file;
    ASSERT_TRUE(file.open(path.c_str(), false));
    // 1000 bytes round up to one sector, 2048. A plain load fills whole sectors, so its
    // destination must be sized from getSize(), not from getRealSize().
    EXPECT_EQ(file.getSize(), kSector);
    EXPECT_EQ(file.getRealSize(), 1000);
    EXPECT_EQ(file.getDecoder(), nullptr) << "plain data needs no decoder";

    std::vector<uint8_t> buffer(kSector, kUntouched);
    ASSERT_TRUE(file.load(buffer.data()));
    EXPECT_EQ(0, std::memcmp(buffer.data(), data.data(), data.size()));
    // Byte 1000 is the first one behind the data. It held 0xCD before the load, so a zero here
    // must have been written.
    EXPECT_EQ(buffer[1000], 0) << "the sector's tail behind the file reads as zeros";
    EXPECT_EQ(file.getState(), File::STATE_OPEN) << "a synchronous plain load leaves the file open";
    EXPECT_NE(file.getRawHandle(), nullptr);
    file.close();
    EXPECT_EQ(file.getState(), File::STATE_CLOSED);
    EXPECT_EQ(file.getSize(), kSector) << "sizes survive the close";
}

TEST_F(FileLoadTest, LoadRefusesClosedAndAsyncFilesAndWritesNothing)
{
    std::vector<uint8_t> buffer(kSector, kUntouched);
    File file;
    // The file has not been opened yet, so this covers the closed state; the calls after open()
    // cover a file opened for requests.
    EXPECT_FALSE(file.load(buffer.data()));
    ASSERT_TRUE(file.open(path.c_str(), true));
    EXPECT_FALSE(file.load(buffer.data()));
    EXPECT_EQ(file.read(buffer.data(), 1), -1);
    EXPECT_EQ(file.seek(0, File::SEEK_FROM_START), -1);
    EXPECT_EQ(file.getRawHandle(), nullptr);
    // Comparing the whole sector with a fresh 0xCD fill shows that none of the refused calls
    // touched the destination.
    EXPECT_EQ(buffer, std::vector<uint8_t>(kSector, kUntouched));
    file.close();
}

TEST_F(FileLoadTest, ReadAndSeekMoveInSectors)
{
    // Exactly five sectors, so positions run from 0 to 5 and no rounding blurs the results below.
    const std::vector<uint8_t> big = pattern(5 * kSector, 3);
    std::string const bigPath = folder.write("big.bin", big);
    File file;
    ASSERT_TRUE(file.open(bigPath.c_str(), false));
    EXPECT_EQ(file.seek(2, File::SEEK_FROM_START), 2);
    std::vector<uint8_t> buffer(2 * kSector);
    EXPECT_EQ(file.read(buffer.data(), 2), 2);
    EXPECT_EQ(0, std::memcmp(buffer.data(), big.data() + 2 * kSector, buffer.size()));
    // Seeks return the new position in sectors: one back from the end at 5 gives 4.
    EXPECT_EQ(file.seek(-1, File::SEEK_FROM_END), 4);
    // From sector 4, nine further would be 13, which is limited to 5, the position just behind the
    // last sector.
    EXPECT_EQ(file.seek(9, File::SEEK_FROM_CURRENT), 5) << "clamped to the end";
    file.close();
}

TEST_F(FileLoadTest, LoadAutoEndsClosedWithTheDataInTheOwnBuffer)
{
    File file;
    ASSERT_TRUE(file.loadAuto(path.c_str()));
    EXPECT_EQ(file.getState(), File::STATE_CLOSED);
    ASSERT_NE(file.getDestination(), nullptr);
    // The own buffer has to meet the alignment that File declares; a caller's buffer in the other
    // tests comes from a plain vector.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(file.getDestination()) % File::_nAlignmentSize, 0u);
    EXPECT_EQ(0, std::memcmp(file.getDestination(), data.data(), data.size()));
    EXPECT_EQ(file.getSize(), kSector);
    // A second loadAuto lets the first buffer go (the sanitizer sees a leak otherwise).
    ASSERT_TRUE(file.loadAuto(path.c_str()));
    // The file is already closed here, and close did not release the buffer, so it has to be freed
    // explicitly.
    file.freeAutoBuffer();
    EXPECT_EQ(file.getDestination(), nullptr);
    EXPECT_FALSE(file.loadAuto(folder.at("missing.bin").c_str()));
    EXPECT_EQ(file.getState(), File::STATE_CLOSED);
}

TEST_F(FileLoadTest, PoolIsReadOnceAndDecodedIntoAnyBuffer)
{
    File file;
    ASSERT_TRUE(file.open(path.c_str(), false));
    ASSERT_TRUE(file.loadToPool());
    EXPECT_EQ(file.getState(), File::STATE_POOLED);
    EXPECT_FALSE(file.loadToPool()) << "already pooled";
    // Taken after the pool was filled, so the later comparison counts only reads that the two
    // loads would start themselves.
    const uint64_t reads = soundkit::test::readsStarted();

    std::vector<uint8_t> first(kSector, kUntouched);
    std::vector<uint8_t> second(kSector, kUntouched);
    ASSERT_TRUE(file.load(first.data()));
    ASSERT_TRUE(file.load(second.data()));
    EXPECT_EQ(soundkit::test::readsStarted(), reads) << "decoded again without reading again";
    EXPECT_EQ(0, std::memcmp(first.data(), data.data(), data.size()));
    EXPECT_EQ(first, second);
    EXPECT_EQ(file.getState(), File::STATE_POOLED);
    EXPECT_NE(file.getReadBuffer(), nullptr) << "the pool stays until close";
    file.close();
    EXPECT_EQ(file.getReadBuffer(), nullptr);
}

TEST_F(FileLoadTest, FailedPoolReadLeavesNothingPooled)
{
    File file;
    ASSERT_TRUE(file.open(path.c_str(), false));
    // One injected error is used up by the pool read, which lets the plain load at the end succeed
    // on the same open file.
    soundkit::test::injectReadErrors(1);
    EXPECT_FALSE(file.loadToPool());
    EXPECT_NE(file.getState(), File::STATE_POOLED);
    EXPECT_EQ(file.getReadBuffer(), nullptr);
    std::vector<uint8_t> buffer(kSector, kUntouched);
    EXPECT_TRUE(file.load(buffer.data())) << "the file is still open for a plain load";
    file.close();
}

TEST_F(FileLoadTest, RequestCallsBackWithTheRealSize)
{
    File file;
    std::vector<uint8_t> buffer(kSector, kUntouched);
    CallbackRecord record;
    ASSERT_TRUE(file.open(path.c_str(), true));
    // A request without a destination is refused up front. It must not queue the file, or the
    // valid request on the next line would be turned down as a duplicate.
    EXPECT_FALSE(file.loadRequest(nullptr, &CallbackRecord::callback, &record, 50));
    ASSERT_TRUE(file.loadRequest(buffer.data(), &CallbackRecord::callback, &record, 50));
    // Queuing alone does not change the state; the request moves on when frames are run.
    EXPECT_EQ(file.getState(), File::STATE_OPEN);
    EXPECT_FALSE(file.loadRequest(buffer.data(), &CallbackRecord::callback, &record, 50))
        << "a file is queued once";
    ASSERT_TRUE(runUntilState(file, File::STATE_LOADED));
    // Exactly one call also proves that the two refused requests left no callback behind.
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.realSize, 1000);
    EXPECT_EQ(record.destination, buffer.data());
    EXPECT_EQ(0, std::memcmp(buffer.data(), data.data(), data.size()));
    // A new request on an ended file is served again.
    ASSERT_TRUE(file.loadRequest(buffer.data(), &CallbackRecord::callback, &record, 50));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(record.calls, 2);
    file.close();
}

TEST_F(FileLoadTest, OpenWhileReadingIsRefusedAndTheRequestGoesOn)
{
    // Holds back the completion so that the read is still in flight after a single frame;
    // otherwise the READING state could be over before it is checked.
    soundkit::test::setCompletionDelay(3);
    File file;
    std::vector<uint8_t> buffer(kSector, kUntouched);
    CallbackRecord record;
    ASSERT_TRUE(file.open(path.c_str(), true));
    ASSERT_TRUE(file.loadRequest(buffer.data(), &CallbackRecord::callback, &record, 50));
    frame();
    ASSERT_EQ(file.getState(), File::STATE_READING);
    EXPECT_FALSE(file.open(path.c_str(), true));
    EXPECT_FALSE(file.loadAutoRequest(path.c_str(), &CallbackRecord::callback, &record, 50));
    ASSERT_TRUE(runUntilState(file, File::STATE_LOADED));
    // The refused loadAutoRequest() was given the same record, so a second call would show up
    // here.
    EXPECT_EQ(record.calls, 1);
    file.close();
}

TEST_F(FileLoadTest, AutoRequestClosesAfterTheCallbackAndKeepsItsBuffer)
{
    File file;
    CallbackRecord record;
    ASSERT_TRUE(file.loadAutoRequest(path.c_str(), &CallbackRecord::callback, &record, 50));
    EXPECT_TRUE((file.getFlags() & File::FLAG_CLOSE_WHEN_DONE) != 0);
    // Remembered now because it is compared after the free attempt and again after the file has
    // closed.
    void* const own = file.getDestination();
    file.freeAutoBuffer();
    EXPECT_EQ(file.getDestination(), own) << "the buffer of a queued request must not go";
    // Waits for the callback instead of STATE_LOADED, since this kind of request finishes in
    // STATE_CLOSED.
    ASSERT_TRUE(runUntil([&] { return record.calls == 1; }));
    EXPECT_EQ(file.getState(), File::STATE_CLOSED);
    EXPECT_EQ(record.destination, own);
    EXPECT_EQ(0, std::memcmp(own, data.data(), data.size()));
    // With the request finished, the same call that had no effect while it was queued now releases
    // the buffer.
    file.freeAutoBuffer();
    EXPECT_EQ(file.getDestination(), nullptr);
    EXPECT_FALSE(file.loadAutoRequest(folder.at("missing.bin").c_str(), &CallbackRecord::callback,
                                      &record, 50));
}

TEST_F(FileLoadTest, PoolRequestEndsPooledWithoutCallback)
{
    File file;
    ASSERT_TRUE(file.open(path.c_str(), false));
    ASSERT_TRUE(file.loadRequestToPool(50));
    // A pool request takes just a priority and has no callback, so the state is what tells that it
    // has finished.
    ASSERT_TRUE(runUntilState(file, File::STATE_POOLED));
    std::vector<uint8_t> buffer(kSector, kUntouched);
    ASSERT_TRUE(file.load(buffer.data()));
    EXPECT_EQ(0, std::memcmp(buffer.data(), data.data(), data.size()));
    file.close();

    File async;
    ASSERT_TRUE(async.open(path.c_str(), true));
    EXPECT_FALSE(async.loadRequestToPool(50)) << "pool loads are for files opened without async";
    EXPECT_FALSE(async.loadToPool());
    async.close();
}

TEST_F(FileLoadTest, ClosingAQueuedSynchronousPoolRequestTakesItOutOfTheQueue)
{
    // Created on the heap so that the file can be destroyed before the last frame runs.
    File* file = File::create();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->open(path.c_str(), false));
    ASSERT_TRUE(file->loadRequestToPool(50));
    EXPECT_EQ(manager->getRequestQueue()->getCount(), 1u);
    file->close();
    EXPECT_EQ(manager->getRequestQueue()->getCount(), 0u) << "a closed file left in the queue";
    File::destroy(file);
    // Runs the queue once more after the file is gone; an entry still pointing to it would be used
    // after its memory was released.
    frame();
}

TEST_F(FileLoadTest, FileArraysConstructAndDestroyEveryFile)
{
    File* files = File::createArray(3);
    ASSERT_NE(files, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(files[i].getState(), File::STATE_CLOSED);
        EXPECT_EQ(files[i].getPriority(), 50u);
        // FLAG_ASYNC is set on a new file before any open; the open below passes false for its own
        // mode.
        EXPECT_EQ(files[i].getFlags(), File::FLAG_ASYNC);
        ASSERT_TRUE(files[i].open(path.c_str(), false));
    }
    // Destroying closes the files, so no handle stays open.
    File::destroyArray(files);
    // An empty array gives null rather than a pointer to nothing, so callers must check the result
    // before indexing.
    EXPECT_EQ(File::createArray(0), nullptr);
}

} // namespace
} // namespace ostrel_test
