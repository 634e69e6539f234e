// The decoders: LZW on pool workers in steps of the limit with pauses between them, cancelling
// a running decode alone or all of them, damaged and over-long streams, kinds that cannot be
// decoded, pooled and requested read buffers, and jobs the pool drops before they run.
#include "FileSystemFixture.h"

#include <algorithm>
#include <cstring>

namespace ostrel_test {
namespace {

using ostrel::Decoder;
using ostrel::File;
using xafgen::ByteOrder;

// Buffers are filled with this byte before a load, so a changed byte behind the destination shows
// that something wrote past it.
constexpr uint8_t kGuard = 0xCD;

// The tests build small archives of their own, mount them as ARC and steer the decoders through
// static settings such as the step limit, which apply to every decoder in the process.
class DecoderTest : public FileSystemTest
{
protected:
    void TearDown() override
    {
        // The limit is static and would otherwise carry over into the next test.
        Decoder::setLimitterBytes(Decoder::kDEFAULT_LIMITTER_BYTES);
        FileSystemTest::TearDown();
    }

    // An archive "ARC" of the given entries, mounted.
    void mountEntries(const std::vector<xafgen::Entry>& entries,
                      const std::function<void(xafgen::Image&)>& edit = {})
    {
        // The edit function gets the finished image before it is written to disk, so a test can
        // make an entry's record disagree with its data. An empty function is skipped.
        xafgen::Spec spec;
        spec.entries = entries;
        spec.entries.push_back({"dir/keep.bin", pattern(10), 0, 0, 0, false});
        image = buildImage(spec);
        if (edit)
            edit(image);
        mount(folder.writeArchive("A.xaf", image), "ARC");
    }

    // The 1 after the data marks the entry as compressed; plain entries have 0 there. The expected
    // bytes can be made again from the same size and seed, as in pattern(size, 5) for the default
    // seed.
    static xafgen::Entry lzw(const char* path, size_t bytes, uint32_t seed = 5)
    {
        return {path, pattern(bytes, seed), 1, 0, 0, false};
    }

    // A request into a guarded buffer of `size` bytes.
    struct Load
    {
        // The file writes into the buffer and its callback into the record, so a Load has to stay
        // where it is until its request has ended or the file is closed.
        File file;
        std::vector<uint8_t> buffer;
        CallbackRecord record;
    };

    // Opens the path and queues the load; false means that one of the two was refused. The buffer
    // is 256 bytes longer than the size, and all of it is filled with the guard byte first.
    bool request(Load& load, const char* path, size_t size)
    {
        load.buffer.assign(size + 256, kGuard);
        return load.file.open(path, true)
               && load.file.loadRequest(load.buffer.data(), &CallbackRecord::callback, &load.record,
                                        50);
    }

    // Expects the size that was given to request(): the bytes from there to the end of the buffer
    // are the guard, 256 of them.
    bool guardIntact(const Load& load, size_t size) const
    {
        return std::all_of(load.buffer.begin() + static_cast<long>(size), load.buffer.end(),
                           [](uint8_t b) { return b == kGuard; });
    }

    xafgen::Image image;
};

TEST_F(DecoderTest, LzwDecodesOnAWorkerInStepsOfTheLimit)
{
    // The 100 bytes less than three limits make the last step a short one. The steps are limit,
    // limit and limit - 100, and only the two full ones are followed by a pause.
    const size_t size = 3 * Decoder::kDEFAULT_LIMITTER_BYTES - 100;
    mountEntries({lzw("big.lzw", size)});
    Decoder::setPauseIntervalMicroseconds(0); // a pause after every full step
    Load load;
    ASSERT_TRUE(request(load, "ARC:big.lzw", size));
    ASSERT_TRUE(runUntilState(load.file, File::STATE_LOADED));
    // The decoder stays with the file after the load, so its counters can be read until close().
    ASSERT_NE(load.file.getDecoder(), nullptr);
    EXPECT_EQ(load.file.getDecoder()->getStepCount(), 3u)
        << "two full steps and a shorter last one";
    EXPECT_EQ(load.file.getDecoder()->getPauseCount(), 2u);
    EXPECT_EQ(load.file.getDecoder()->getStatus(), Decoder::STATUS_DONE);
    EXPECT_EQ(load.record.calls, 1);
    EXPECT_EQ(load.record.realSize, static_cast<long>(size));
    EXPECT_TRUE(std::equal(load.buffer.begin(), load.buffer.begin() + static_cast<long>(size),
                           pattern(size, 5).begin()));
    EXPECT_TRUE(guardIntact(load, size));
    EXPECT_EQ(load.file.getReadBuffer(), nullptr) << "a requested file loses its read buffer";
    // The count of running decodes is back at zero once the file is loaded.
    EXPECT_TRUE(Decoder::isStoppedAll());
    load.file.close();
}

// Here the pauses depend on the time that has passed, so their number differs from run to run and
// only an upper bound can be checked. The number of steps follows from the size alone and stays
// exact.
TEST_F(DecoderTest, DefaultPausesTakeNoMoreThanAnEighthOfTheDecoding)
{
    const size_t size = 3 * Decoder::kDEFAULT_LIMITTER_BYTES - 100;
    mountEntries({lzw("big.lzw", size)});
    Load load;
    ASSERT_TRUE(request(load, "ARC:big.lzw", size));
    ASSERT_TRUE(runUntilState(load.file, File::STATE_LOADED));
    EXPECT_EQ(load.file.getDecoder()->getStepCount(), 3u);
    // One pause of 1 ms per 8 ms of decoding at most: never more pauses than full steps.
    EXPECT_LE(load.file.getDecoder()->getPauseCount(), 2u);
    load.file.close();
}

TEST_F(DecoderTest, CancelIsNoticedAtTheNextStep)
{
    const size_t size = 4u << 20; // 21 steps of the default limit
    mountEntries({lzw("huge.lzw", size)});
    Decoder::setPauseIntervalMicroseconds(0);
    Load load;
    ASSERT_TRUE(request(load, "ARC:huge.lzw", size));
    // Waits for a first finished step, so that the limit below changes in the middle of a decode
    // and not before it.
    ASSERT_TRUE(runUntil([&] {
        return load.file.getState() == File::STATE_DECODING
               && load.file.getDecoder()->getStepCount() > 0;
    }));
    // The running decode takes up the new limit: 1 ms per 4096 bytes, the rest takes seconds.
    Decoder::setLimitterBytes(4096);
    // More than 30 steps cannot come from the default limit, which would need 21 for the whole
    // entry, so the decode has taken up the smaller one.
    ASSERT_TRUE(runUntil([&] { return load.file.getDecoder()->getStepCount() > 30; }));
    load.file.cancel();
    // The worker may be in the middle of a step when cancel() is called, so the stopped state is
    // awaited, not expected at once.
    ASSERT_TRUE(runUntilState(load.file, File::STATE_STOPPED));
    EXPECT_EQ(load.file.getDecoder()->getStatus(), Decoder::STATUS_CANCELLED);
    EXPECT_LT(load.file.getDecoder()->getStepCount(), size / 4096);
    // One more frame gives a wrongly queued callback the chance to show itself.
    frame();
    EXPECT_EQ(load.record.calls, 0);
    EXPECT_EQ(manager->getCallbackWaitList()->getCount(), 0u);
    EXPECT_TRUE(guardIntact(load, size));
    load.file.close();
}

TEST_F(DecoderTest, CancelAllEndsEveryRunningDecode)
{
    // There is one manager at a time, so the fixture's is destroyed before the new one is created.
    // The archive is mounted afterwards and the member is set again, as the helpers work through
    // it.
    ostrel::FileManager::destroy();
    manager = ostrel::FileManager::create(nullptr, 2, nullptr);
    ASSERT_NE(manager, nullptr);
    const size_t size = 2u << 20;
    mountEntries({lzw("one.lzw", size, 1), lzw("two.lzw", size, 2)});
    // Keeps both decodes busy long enough to be caught: 2 MiB in steps of 4096 bytes are 512
    // steps, with a pause after each.
    Decoder::setLimitterBytes(4096);
    Decoder::setPauseIntervalMicroseconds(0);
    Load one;
    Load two;
    ASSERT_TRUE(request(one, "ARC:one.lzw", size));
    ASSERT_TRUE(request(two, "ARC:two.lzw", size));
    ASSERT_TRUE(runUntil([&] {
        return one.file.getState() == File::STATE_DECODING
               && two.file.getState() == File::STATE_DECODING;
    }));
    EXPECT_EQ(Decoder::_nDecodingCount.load(), 2u);
    manager->cancelAll();
    // cancelAll() only asks the decodes to stop; this waits until none is running, and only then
    // are the states checked.
    ASSERT_TRUE(runUntil([&] { return Decoder::isStoppedAll(); }));
    EXPECT_EQ(one.file.getState(), File::STATE_STOPPED);
    EXPECT_EQ(two.file.getState(), File::STATE_STOPPED);
    EXPECT_EQ(Decoder::_bCancelAll.load(), 0) << "the flag clears with the last decode";
    frame();
    EXPECT_EQ(one.record.calls + two.record.calls, 0);
    one.file.close();
    two.file.close();
}

// The cancel flag clears when the last running decode ends. If it were set with none running,
// nothing would clear it and the next decode would be cancelled at its start, so the flag has to
// stay 0.
TEST_F(DecoderTest, CancelAllWithNothingRunningDoesNotCancelLaterDecodes)
{
    mountEntries({lzw("small.lzw", 5000)});
    // Both ways in are tried: through the manager and directly on the decoder.
    manager->cancelAll();
    Decoder::cancelAll();
    EXPECT_EQ(Decoder::_bCancelAll.load(), 0);
    Load load;
    ASSERT_TRUE(request(load, "ARC:small.lzw", 5000));
    ASSERT_TRUE(runUntilState(load.file, File::STATE_LOADED));
    load.file.close();
}

// close() must not return while a worker can still write into the caller's buffer, which may be
// freed right afterwards.
TEST_F(DecoderTest, CloseDuringADecodeWaitsForTheWorkerAndMakesNoCallback)
{
    const size_t size = 2u << 20;
    mountEntries({lzw("big.lzw", size)});
    Decoder::setLimitterBytes(4096);
    Decoder::setPauseIntervalMicroseconds(0);
    Load load;
    ASSERT_TRUE(request(load, "ARC:big.lzw", size));
    ASSERT_TRUE(runUntilState(load.file, File::STATE_DECODING));
    load.file.close();
    EXPECT_EQ(load.file.getState(), File::STATE_CLOSED);
    // Checked without a frame in between, so close() itself must have waited for the worker.
    EXPECT_TRUE(Decoder::isStoppedAll());
    EXPECT_EQ(manager->getCallbackWaitList()->getCount(), 0u);
    frame();
    EXPECT_EQ(load.record.calls, 0);
}

TEST_F(DecoderTest, DamagedAndUndecodableEntriesFailInsteadOfBeingDelivered)
{
    // Record fields of the entries, changed after building: the data stays as it was.
    std::vector<xafgen::Entry> entries = {lzw("short.lzw", 30000, 1),
                                          lzw("long.lzw", 30000, 2),
                                          lzw("header.lzw", 30000, 3),
                                          {"crypt.bin", pattern(3000), 0, 3, 0, false},
                                          {"kind2.bin", pattern(3000), 2, 0, 0, false}};
    mountEntries(entries, [](xafgen::Image& edited) {
        // Gives the offset of an entry's record in the archive, found through the entry's index.
        auto at = [&](char const* name) { return xafgen::recordOffset(edited.find(name)->index); };
        // One byte more than the stream decodes to, and one byte fewer.
        xafgen::put32(edited.archive, at("short.lzw") + 80, 30001, ByteOrder::Little);
        // The stream still decodes to 30000 bytes, one more than the record now allows. The
        // decoder has to fail without writing that last byte, which would land on the first guard
        // byte.
        xafgen::put32(edited.archive, at("long.lzw") + 80, 29999, ByteOrder::Little);
        // Not an LZW stream of format 2.
        size_t const data = static_cast<size_t>(edited.find("header.lzw")->firstSector) * kSector;
        edited.archive[data + 2] = 1;
    });
    struct Row
    {
        const char* path;
        size_t size;
    };
    // The sizes are those the records state after the edit, so the guard begins right behind what
    // each entry claims to decode to.
    for (const Row& row :
         {Row{"ARC:short.lzw", 30001}, Row{"ARC:long.lzw", 29999}, Row{"ARC:header.lzw", 30000},
          Row{"ARC:crypt.bin", 3000}, Row{"ARC:kind2.bin", 3000}}) {
        SCOPED_TRACE(row.path);
        Load load;
        ASSERT_TRUE(request(load, row.path, row.size));
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(load.file.getState(), File::STATE_FAILED);
        EXPECT_EQ(load.record.calls, 0);
        EXPECT_TRUE(guardIntact(load, row.size)) << "the decoder wrote past its destination";
        load.file.close();

        // The synchronous way must fail as well: open() still succeeds, and load() reports the
        // failure through its result.
        File sync;
        ASSERT_TRUE(sync.open(row.path, false));
        std::vector<uint8_t> buffer(row.size + 256, kGuard);
        EXPECT_FALSE(sync.load(buffer.data()));
        EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<long>(row.size), buffer.end(),
                                [](uint8_t b) { return b == kGuard; }));
        sync.close();
    }
}

// The pool holds the entry as it was read, still compressed, and each load() decodes from it
// again. The read buffer therefore has to survive a decode, whereas a file loaded by request gives
// it up.
TEST_F(DecoderTest, PooledFileKeepsItsReadBufferAfterEveryDecode)
{
    mountEntries({lzw("pool.lzw", 50000)});
    File file;
    ASSERT_TRUE(file.open("ARC:pool.lzw", false));
    ASSERT_TRUE(file.loadRequestToPool(50));
    ASSERT_TRUE(runUntilState(file, File::STATE_POOLED));
    const void* pool = file.getReadBuffer();
    ASSERT_NE(pool, nullptr);
    // The second round would fail if the first decode had released or changed the pooled data.
    for (int i = 0; i < 2; ++i) {
        std::vector<uint8_t> buffer(50000);
        ASSERT_TRUE(file.load(buffer.data()));
        EXPECT_EQ(buffer, pattern(50000, 5));
        EXPECT_EQ(file.getReadBuffer(), pool);
        EXPECT_EQ(file.getState(), File::STATE_POOLED);
    }
    file.close();
}

TEST_F(DecoderTest, JobDroppedByThePoolLeavesNoOneWaiting)
{
    // A pool without workers never runs the job; cancelling the pool drops it.
    ostrel::FileManager::destroy();
    // The pool lives in this test, so the manager that uses it is destroyed before the test ends
    // and the fixture gets one without it.
    dravik::ThreadPool pool;
    ASSERT_TRUE(pool.initialize(0));
    manager = ostrel::FileManager::create(&pool, 0, nullptr);
    ASSERT_NE(manager, nullptr);
    mountEntries({lzw("drop.lzw", 5000)});
    Load load;
    ASSERT_TRUE(request(load, "ARC:drop.lzw", 5000));
    // The state changes when the job is handed to the pool, not when a worker takes it, so it is
    // reached here although nothing runs.
    ASSERT_TRUE(runUntilState(load.file, File::STATE_DECODING));
    EXPECT_FALSE(Decoder::isStoppedAll());
    pool.cancel();
    // Dropping the job has to settle the file and the count of decodes by itself: no frame runs
    // between cancel() and these checks.
    EXPECT_EQ(load.file.getState(), File::STATE_STOPPED);
    EXPECT_FALSE(load.file.getDecoder()->isBusy());
    EXPECT_TRUE(Decoder::isStoppedAll());
    frame();
    EXPECT_EQ(load.record.calls, 0);
    load.file.close(); // would wait for ever for a job that never runs
    manager->stopAll();
    ostrel::FileManager::destroy();
    manager = ostrel::FileManager::create(nullptr, 1, nullptr);
}

// A limit below the minimum is raised to it, so 0 cannot lead to steps that decode nothing; 8192
// is taken as given.
TEST_F(DecoderTest, LimitIsKeptWithinBounds)
{
    Decoder::setLimitterBytes(0);
    EXPECT_EQ(Decoder::_nLimitterBytes.load(), Decoder::kMINIMUM_LIMITTER_BYTES);
    Decoder::setLimitterBytes(8192);
    EXPECT_EQ(Decoder::_nLimitterBytes.load(), 8192u);
}

} // namespace
} // namespace ostrel_test
