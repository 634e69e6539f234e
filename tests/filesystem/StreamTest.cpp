// Stream requests: double-buffered blocks handed to a callback while reading goes on, and the
// staged form with a head, a body and then blocks; end callbacks, stops, clamped lengths, and
// bytes that a callback does not take.
#include "FileSystemFixture.h"

#include <cstring>

namespace ostrel_test {
namespace {

using ostrel::File;
using ostrel::StreamInfo;

// Collects what a stream delivers.
struct Sink
{
    // The head callback replaces the contents and the block callback appends, so a stream that
    // starts again drops what it had collected before.
    std::vector<uint8_t> received;
    int blockCalls = 0;
    int endCalls = 0;
    int headCalls = 0;
    int bodyCalls = 0;
    long lastAvailable = 0;
    // What the block callback takes: all (-1 here), or at most this many bytes a call.
    long takeAtMost = -1;
    // The block callback answers 0 this many times before taking.
    int refusals = 0;
    long headWants = 0;  // head callback's result
    long bodyResult = 1; // body callback's result
    int bodyWaits = 0;   // the body callback answers 0 this many times first
    // A nonzero answer lets the stream finish; on 0 the end callback is asked again.
    long endResult = 1;
    // Kept apart from `received`, because the body begins at the start of the file and repeats the
    // head's bytes.
    std::vector<uint8_t> body;

    // Stores exactly as many bytes as it reports taken. The stream relies on that count to offer
    // the rest again, so a mismatch would show as lost or repeated data.
    static long block(void* argument, void* data, long bytes)
    {
        auto* sink = static_cast<Sink*>(argument);
        ++sink->blockCalls;
        sink->lastAvailable = bytes;
        if (sink->refusals > 0) {
            --sink->refusals;
            return 0;
        }
        // With a limit of 3000, an offer of 5000 bytes gives 3000 and an offer of 1000 gives 1000.
        const long take = sink->takeAtMost < 0 ? bytes : std::min(bytes, sink->takeAtMost);
        const auto* begin = static_cast<const uint8_t*>(data);
        sink->received.insert(sink->received.end(), begin, begin + take);
        return take;
    }
    // Gets neither data nor a length, only the news that the stream is over.
    static long end(void* argument, void* data, long bytes)
    {
        auto* sink = static_cast<Sink*>(argument);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(bytes, 0);
        ++sink->endCalls;
        return sink->endResult;
    }
    static long head(void* argument, void* data, long bytes)
    {
        auto* sink = static_cast<Sink*>(argument);
        ++sink->headCalls;
        const auto* begin = static_cast<const uint8_t*>(data);
        sink->received.assign(begin, begin + bytes);
        // The answer is the length of the body in bytes, counted from the start of the file; 0
        // ends the stream here.
        return sink->headWants;
    }
    // Answering 0 keeps the body and has the stream ask again later. The bytes are copied only on
    // the call that accepts them.
    static long bodyCallback(void* argument, void* data, long bytes)
    {
        auto* sink = static_cast<Sink*>(argument);
        ++sink->bodyCalls;
        if (sink->bodyWaits > 0) {
            --sink->bodyWaits;
            return 0;
        }
        const auto* begin = static_cast<const uint8_t*>(data);
        sink->body.assign(begin, begin + bytes);
        return sink->bodyResult;
    }
};

class StreamTest : public FileSystemTest
{
protected:
    // Keeps the contents in `data` for later comparison, so a second call replaces both the file
    // and the expectation.
    std::string writeFile(size_t bytes)
    {
        data = pattern(bytes, 11);
        return folder.write("stream.bin", data);
    }

    // The stream works on the returned object through a pointer, so the caller has to keep it and
    // the sink alive until the file is closed.
    StreamInfo stagedInfo(Sink& sink, uint32_t blockSectors)
    {
        StreamInfo info{};
        info.headCallback = &Sink::head;
        info.bodyCallback = &Sink::bodyCallback;
        info.blockCallback = &Sink::block;
        info.endCallback = &Sink::end;
        // There is no separate argument for the end callback; it gets that of a data callback, so
        // all three point to the same sink.
        info.headArgument = &sink;
        info.bodyArgument = &sink;
        info.blockArgument = &sink;
        info.blockSectors = blockSectors;
        info.thresholdBytes = 0;
        return info;
    }

    std::vector<uint8_t> data;
};

TEST_F(StreamTest, BlockStreamDeliversEveryByteAndEndsOnce)
{
    // 10 sectors in blocks of 4: reads of 4, 4 and 2 sectors.
    std::string const path = writeFile(10 * kSector);
    Sink sink;
    File file;
    ASSERT_TRUE(file.loadStreamRequest(path.c_str(), 4, 0, &Sink::block, &sink, 50));
    ASSERT_NE(file.getStreamInfo(), nullptr);
    // The stream's info exists as soon as the request is queued, and no frame has run yet, so the
    // end callback is in place before any data arrives.
    file.getStreamInfo()->endCallback = &Sink::end;
    ASSERT_TRUE(runUntil([&] { return file.getState() == File::STATE_CLOSED; }));
    EXPECT_EQ(sink.received, data);
    EXPECT_EQ(sink.blockCalls, 3);
    EXPECT_EQ(sink.endCalls, 1) << "exactly one end callback when everything was taken at the end";
    EXPECT_TRUE(manager->isStoppedAll());
}

TEST_F(StreamTest, BytesNotTakenAreDeliveredWithTheNextBlock)
{
    std::string const path = writeFile(12 * kSector);
    Sink sink;
    // What is left of one block has to be kept while the next is read, and the end callback has to
    // wait until the last remainder is taken.
    sink.takeAtMost = 3000; // never a whole block
    sink.refusals = 1;      // and nothing at all the first time
    File file;
    ASSERT_TRUE(file.loadStreamRequest(path.c_str(), 2, 0, &Sink::block, &sink, 50));
    file.getStreamInfo()->endCallback = &Sink::end;
    ASSERT_TRUE(runUntil([&] { return file.getState() == File::STATE_CLOSED; }));
    EXPECT_EQ(sink.received, data) << "bytes were lost or repeated";
    EXPECT_EQ(sink.endCalls, 1);
}

TEST_F(StreamTest, ThresholdHoldsBlocksBackUntilEnoughHaveArrived)
{
    std::string const path = writeFile(8 * kSector);
    Sink sink;
    File file;
    // Blocks of 3 sectors with a threshold of 3 sectors: every full block is delivered, and the
    // short last one because the file ends.
    ASSERT_TRUE(file.loadStreamRequest(path.c_str(), 3, 3 * kSector, &Sink::block, &sink, 50));
    file.getStreamInfo()->endCallback = &Sink::end;
    ASSERT_TRUE(runUntil([&] { return file.getState() == File::STATE_CLOSED; }));
    EXPECT_EQ(sink.received, data);
    EXPECT_EQ(sink.blockCalls, 3); // 3 + 3 + 2 sectors
    // The info of a plain block stream goes away when the file closes.
    EXPECT_EQ(file.getStreamInfo(), nullptr);

    Sink clamped;
    File other;
    ASSERT_TRUE(other.loadStreamRequest(path.c_str(), 1, 1 << 30, &Sink::block, &clamped, 50));
    // The threshold is cut to one block within the request itself, before any frame runs.
    EXPECT_EQ(other.getStreamInfo()->thresholdBytes, kSector)
        << "a threshold beyond a block is never reached";
    ASSERT_TRUE(runUntil([&] { return other.getState() == File::STATE_CLOSED; }));
    EXPECT_EQ(clamped.received, data);
}

TEST_F(StreamTest, FullBlockThatIsNeverTakenEndsTheStream)
{
    std::string const path = writeFile(8 * kSector);
    Sink sink;
    // More refusals than the run can use up. With nothing taken, no buffer becomes free for
    // further reading, so the stream has to give up by itself.
    sink.refusals = 1000000;
    File file;
    ASSERT_TRUE(file.loadStreamRequest(path.c_str(), 2, 0, &Sink::block, &sink, 50));
    file.getStreamInfo()->endCallback = &Sink::end;
    ASSERT_TRUE(runUntil([&] { return file.getState() == File::STATE_CLOSED; }))
        << "the stream hung";
    EXPECT_EQ(sink.endCalls, 1);
    EXPECT_TRUE(sink.received.empty());
}

TEST_F(StreamTest, BlockCallbackThatClaimsMoreThanItGotIsClamped)
{
    std::string const path = writeFile(4 * kSector);
    // Takes no data and only counts its calls, so the number of calls shows how the stream treats
    // the claimed length.
    struct Greedy
    {
        int calls = 0;
        static long block(void* argument, void*, long)
        {
            ++static_cast<Greedy*>(argument)->calls;
            return 1L << 40;
        }
    } greedy;
    File file;
    ASSERT_TRUE(file.loadStreamRequest(path.c_str(), 1, 0, &Greedy::block, &greedy, 50));
    ASSERT_TRUE(runUntil([&] { return file.getState() == File::STATE_CLOSED; }));
    // Four sectors in blocks of one: each oversized answer counts as the one block offered. If the
    // claim were believed, the stream would skip the blocks after the first.
    EXPECT_EQ(greedy.calls, 4);
}

TEST_F(StreamTest, StagedStreamHeadBodyAndBlocks)
{
    // Head of 100 bytes (one sector); the head asks for a body of 5000 bytes (three sectors);
    // the rest, 7 sectors, comes in blocks of 2.
    std::string const path = writeFile(10 * kSector);
    Sink sink;
    sink.headWants = 5000;
    // Two answers of 0 and then the accepting one make the three body calls expected below.
    sink.bodyWaits = 2;
    StreamInfo info = stagedInfo(sink, 2);
    File file;
    ASSERT_TRUE(file.loadStreamRequest(path.c_str(), &info, 100, 50));
    // The first phase is set up by the request itself, before a frame runs.
    EXPECT_EQ(info.phase, StreamInfo::PHASE_HEAD);
    EXPECT_EQ(info.sectors, 1u);
    ASSERT_TRUE(runUntil([&] { return file.getState() == File::STATE_CLOSED; }));
    EXPECT_EQ(sink.headCalls, 1);
    EXPECT_EQ(sink.bodyCalls, 3) << "asked again while it answered 0";
    ASSERT_EQ(sink.body.size(), 3 * kSector);
    // The body is read from the start of the file, so its three sectors include the head's sector
    // again.
    EXPECT_TRUE(std::equal(sink.body.begin(), sink.body.end(), data.begin()));
    // The blocks after the body.
    const std::vector<uint8_t> rest(data.begin() + 3 * kSector, data.end());
    // `received` starts with the head, which arrives as a whole sector although only 100 bytes
    // were asked for; the blocks follow behind it.
    EXPECT_EQ(std::vector<uint8_t>(sink.received.begin() + kSector, sink.received.end()), rest);
    EXPECT_EQ(sink.endCalls, 1);
    EXPECT_EQ(info.phase, StreamInfo::PHASE_BLOCKS);
    // The info belongs to the caller and outlives the stream, so it must not keep pointers to the
    // stream's buffers.
    EXPECT_EQ(info.buffer0, nullptr);
    EXPECT_EQ(info.buffer1, nullptr);
}

TEST_F(StreamTest, StagedLengthsAreClampedToTheFile)
{
    std::string const path = writeFile(3 * kSector);
    Sink sink;
    sink.headWants = 1L << 40; // more than the file holds
    StreamInfo info = stagedInfo(sink, 0);
    File file;
    ASSERT_TRUE(file.loadStreamRequest(path.c_str(), &info, 1L << 40, 50));
    EXPECT_EQ(info.headBytes, 3 * kSector) << "a head beyond the file";
    EXPECT_EQ(info.sectors, 3u);
    EXPECT_EQ(info.blockSectors, 32u) << "0 becomes 32";
    ASSERT_TRUE(runUntil([&] { return file.getState() == File::STATE_CLOSED; }));
    // The body is cut to the three sectors of the file, which leaves nothing for blocks.
    EXPECT_EQ(sink.body, data);

    Sink negative;
    negative.headWants = 10;
    // 0xFFFFFFFF is -1 when read as a signed 32-bit value.
    StreamInfo small = stagedInfo(negative, 0xFFFFFFFFu);
    // The same File can take a new stream once the last one has closed it.
    ASSERT_TRUE(file.loadStreamRequest(path.c_str(), &small, -5, 50));
    EXPECT_EQ(small.headBytes, 0u);
    EXPECT_EQ(small.blockSectors, 32u) << "a negative count becomes 32";
    ASSERT_TRUE(runUntil([&] { return file.getState() == File::STATE_CLOSED; }));
    // A head of zero bytes still gets its callback, since its answer sets the length of the body.
    EXPECT_EQ(negative.headCalls, 1);
}

TEST_F(StreamTest, HeadThatWantsNothingEndsWithoutEndCallback)
{
    std::string const path = writeFile(3 * kSector);
    Sink sink;
    sink.headWants = 0;
    StreamInfo info = stagedInfo(sink, 2);
    File file;
    ASSERT_TRUE(file.loadStreamRequest(path.c_str(), &info, 100, 50));
    ASSERT_TRUE(runUntil([&] { return file.getState() == File::STATE_CLOSED; }));
    EXPECT_EQ(sink.headCalls, 1);
    EXPECT_EQ(sink.bodyCalls, 0);
    // The end callback is set by stagedInfo, so a count of 0 means it was left out and not that it
    // was missing.
    EXPECT_EQ(sink.endCalls, 0);
}

TEST_F(StreamTest, StopInTheBodyAsksTheEndCallbackUntilItLetsGo)
{
    std::string const path = writeFile(6 * kSector);
    Sink sink;
    sink.headWants = 4 * kSector;
    sink.bodyWaits = 1000000; // holds on to the body
    StreamInfo info = stagedInfo(sink, 2);
    File file;
    ASSERT_TRUE(file.loadStreamRequest(path.c_str(), &info, 100, 50));
    // Stops at the phase where the body has been read and its callback has answered 0.
    ASSERT_TRUE(runUntil([&] { return info.phase == StreamInfo::PHASE_BODY_WAITING; }));
    struct Late
    {
        int calls = 0;
        static long end(void* argument, void*, long)
        {
            auto* late = static_cast<Late*>(argument);
            // Answers 0 twice and lets go on the third call.
            return ++late->calls >= 3 ? 1 : 0;
        }
    } late;
    info.endCallback = &Late::end;
    // In the body phase the end callback gets the body's argument. Sink::bodyCallback is still
    // installed and would read this object as a Sink, so no frame may run between here and the
    // stop.
    info.bodyArgument = &late;
    // Asks the end callback over and over within this one call; no frame runs before the three
    // calls are counted.
    file.stop();
    EXPECT_EQ(late.calls, 3);
    EXPECT_EQ(file.getState(), File::STATE_CLOSED);
    EXPECT_EQ(info.buffer1, nullptr);
    EXPECT_TRUE(manager->getRequestQueue()->isEmpty());
}

TEST_F(StreamTest, ReadErrorRestartsTheStreamFromItsHead)
{
    std::string const path = writeFile(6 * kSector);
    Sink sink;
    sink.headWants = 2 * kSector;
    StreamInfo info = stagedInfo(sink, 2);
    File file;
    ASSERT_TRUE(file.loadStreamRequest(path.c_str(), &info, 100, 50));
    // The head has been read without trouble by now, so the error injected next hits the body.
    ASSERT_TRUE(runUntil([&] { return info.phase == StreamInfo::PHASE_BODY; }));
    // The body read fails once: the stream is ended and started again with its head.
    soundkit::test::injectReadErrors(1);
    ASSERT_TRUE(runUntil([&] { return file.getState() == File::STATE_CLOSED; }));
    // Lower bounds only: the counts depend on how often the stream starts again.
    EXPECT_GE(sink.headCalls, 1);
    EXPECT_GE(sink.endCalls, 1);
    // The two sectors of the body are left out; the rest is what the block callback gets.
    const std::vector<uint8_t> rest(data.begin() + 2 * kSector, data.end());
    // Has to hold before the tail is cut out below, or the iterator would point before the start
    // of the vector.
    ASSERT_GE(sink.received.size(), rest.size());
    EXPECT_EQ(std::vector<uint8_t>(sink.received.end() - static_cast<long>(rest.size()),
                                   sink.received.end()),
              rest);
}

TEST_F(StreamTest, NullBlockCallbackIsRefused)
{
    std::string const path = writeFile(kSector);
    File file;
    EXPECT_FALSE(file.loadStreamRequest(path.c_str(), 2, 0, nullptr, nullptr, 50));
    // Four arguments choose the staged form, here with a null StreamInfo.
    EXPECT_FALSE(file.loadStreamRequest(path.c_str(), nullptr, 10, 50));
    // A refused request leaves the file closed, so there is nothing for the caller to undo.
    EXPECT_EQ(file.getState(), File::STATE_CLOSED);
}

} // namespace
} // namespace ostrel_test
