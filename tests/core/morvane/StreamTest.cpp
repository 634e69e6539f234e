#include "core/morvane/Stream.h"

#include "core/morvane/FileStream.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/StreamAdapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using morvane::FileStream;
using morvane::MemoryStream;
using morvane::Stream;
using morvane::StreamAdapter;

namespace {

const unsigned char kTen[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Passes bytes through unchanged and counts its life, to watch ownership.
class PassThrough : public StreamAdapter
{
public:
    static int destroyed;
    ~PassThrough() override { ++destroyed; }
    unsigned _read(unsigned char* buffer, unsigned count) override
    {
        return _pTarget && !_refused ? _pTarget->read(buffer, count) : 0;
    }
    unsigned _write(const unsigned char* data, unsigned count) override
    {
        return _pTarget && !_refused ? _pTarget->write(data, count) : 0;
    }
    void _flush() override {}
    void refuse() { setRefused(true); }
};
int PassThrough::destroyed = 0;

// A memory stream that counts how often it is flushed.
class CountingStream : public MemoryStream
{
public:
    int flushes = 0;
    void _flush() override { ++flushes; }
};

std::string tempPath(const char* name)
{
    return std::string(::testing::TempDir()) + name;
}

} // namespace

TEST(Stream, NewStreamsAreIdle)
{
    MemoryStream memory;
    EXPECT_EQ(memory.getStreamMode(), Stream::STREAM_MODE_NONE);
    EXPECT_EQ(memory.getStreamState(), Stream::STREAM_STATE_IDLE);
    EXPECT_FALSE(memory.isAvailable());
    EXPECT_TRUE(memory.isTerminated());
    EXPECT_EQ(memory.getStreamSize(), 0u);
    memory.setStreamMode(Stream::STREAM_MODE_WRITE);
    memory.setStreamState(Stream::STREAM_STATE_READY);
    EXPECT_TRUE(memory.isAvailable());
}

TEST(Stream, PeekedByteComesFirstInTheNextRead)
{
    MemoryStream memory;
    memory.initializeReadBuffer(kTen, 10);
    EXPECT_EQ(memory.peek(), 0);
    EXPECT_EQ(memory.peek(), 0); // a second peek keeps the same byte
    unsigned char buffer[4] = {};
    EXPECT_EQ(memory.read(buffer, 4), 4u);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 1);
    EXPECT_EQ(buffer[3], 3);
    EXPECT_EQ(memory.peek(), 4);
    EXPECT_EQ(memory.getRemainingSize(), 6u);
    EXPECT_EQ(memory.read(buffer, 0), 0u); // a read of nothing leaves it pending
    EXPECT_EQ(memory.read(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], 4);
}

TEST(Stream, FlushDropsAPendingByte)
{
    MemoryStream memory;
    memory.initializeReadBuffer(kTen, 10);
    EXPECT_EQ(memory.peek(), 0);
    memory.flush();
    unsigned char byte = 0xFF;
    EXPECT_EQ(memory.read(&byte, 1), 1u);
    EXPECT_EQ(byte, 1);
}

TEST(Stream, PeekAtTheEndInventsNoByte)
{
    MemoryStream memory;
    memory.initializeReadBuffer(kTen, 1);
    unsigned char byte = 0;
    ASSERT_EQ(memory.read(&byte, 1), 1u);
    EXPECT_EQ(memory.peek(), 0);
    EXPECT_EQ(memory.read(&byte, 1), 0u);
    EXPECT_EQ(memory.getRemainingSize(), 0u);
}

TEST(MemoryStream, DeliversItsBytesThenNothing)
{
    MemoryStream memory;
    memory.initializeReadBuffer(kTen, 10);
    EXPECT_EQ(memory.getStreamMode(), Stream::STREAM_MODE_READ);
    EXPECT_TRUE(memory.isAvailable());
    EXPECT_FALSE(memory.isTerminated());
    unsigned char buffer[16] = {};
    EXPECT_EQ(memory.read(buffer, 16), 10u);
    EXPECT_EQ(buffer[9], 9);
    EXPECT_TRUE(memory.isTerminated());
    EXPECT_EQ(memory.read(buffer, 16), 0u);
    // Re-initialised for reading, it starts again.
    memory.initializeReadBuffer(kTen + 5, 5);
    EXPECT_EQ(memory.read(buffer, 16), 5u);
    EXPECT_EQ(buffer[0], 5);
    memory.initializeReadBuffer(nullptr, 100);
    EXPECT_EQ(memory.read(buffer, 16), 0u);
    EXPECT_TRUE(memory.isTerminated());
}

// A memory stream serves reads from its view without the virtual _read; both must deliver the
// same bytes and leave the same position, with peeked bytes, reads past the end and empty reads.
TEST(MemoryStream, ReadsFromItsViewMatchItsVirtualRead)
{
    struct Step
    {
        const char* name;
        int count; // bytes asked for; -1 peeks
    };
    const Step steps[] = {
        {"nothing", 0}, {"one", 1},   {"peek", -1},   {"peek again", -1}, {"after a peek", 3},
        {"none", 0},    {"peek", -1}, {"empty read keeps it", 0}, {"past the end", 8},
        {"at the end", 4}, {"peek at the end", -1}, {"one at the end", 1},
    };
    MemoryStream viewed;
    MemoryStream direct;
    viewed.initializeReadBuffer(kTen, 10);
    direct.initializeReadBuffer(kTen, 10);
    int pending = -1; // what the direct side's peek keeps, as Stream::read would
    for (const Step& step : steps) {
        unsigned char a[16] = {};
        unsigned char b[16] = {};
        if (step.count < 0) {
            unsigned char expected = 0;
            if (pending >= 0) {
                expected = static_cast<unsigned char>(pending);
            } else if (direct._read(b, 1) == 1) {
                pending = b[0];
                expected = b[0];
            }
            EXPECT_EQ(viewed.peek(), expected) << step.name;
            continue;
        }
        const unsigned count = static_cast<unsigned>(step.count);
        unsigned gotDirect = 0;
        if (count > 0 && pending >= 0) {
            b[0] = static_cast<unsigned char>(pending);
            pending = -1;
            gotDirect = 1 + direct._read(b + 1, count - 1);
        } else if (count > 0) {
            gotDirect = direct._read(b, count);
        }
        EXPECT_EQ(viewed.read(a, count), gotDirect) << step.name;
        EXPECT_EQ(std::vector<unsigned char>(a, a + 16), std::vector<unsigned char>(b, b + 16))
            << step.name;
        EXPECT_EQ(viewed.getRemainingSize(),
                  direct._getRemainingSize() + (pending >= 0 ? 1u : 0u))
            << step.name;
        EXPECT_EQ(viewed.isTerminated(), direct.isTerminated()) << step.name;
    }
    EXPECT_EQ(viewed.getRemainingSize(), 0u);
}

TEST(MemoryStream, WriteBufferGrowsByTheArrayRule)
{
    MemoryStream memory;
    memory.initializeWriteBuffer(0);
    EXPECT_EQ(memory.getStreamMode(), Stream::STREAM_MODE_WRITE);
    EXPECT_FALSE(memory.isTerminated());
    EXPECT_EQ(memory.write(kTen, 1), 1u);
    EXPECT_EQ(memory.getWriteBuffer().getReserve(), 64u);
    std::vector<unsigned char> more(99, 0xAB);
    EXPECT_EQ(memory.write(more.data(), 99), 99u);
    EXPECT_EQ(memory.getWriteBuffer().getSize(), 100u);
    EXPECT_EQ(memory.getWriteBuffer().getReserve(), 128u);
    EXPECT_EQ(memory.getWriteBuffer()[0], 0);
    EXPECT_EQ(memory.getWriteBuffer()[99], 0xAB);
    EXPECT_FALSE(memory.isTerminated());

    memory.initializeWriteBuffer(500);
    EXPECT_EQ(memory.getWriteBuffer().getSize(), 0u);
    EXPECT_EQ(memory.getWriteBuffer().getReserve(), 500u);
}

TEST(FileStream, WritesAndReadsAHostFile)
{
    const std::string path = tempPath("morvane_file_stream");
    FileStream out;
    ASSERT_TRUE(out.open(path.c_str(), Stream::STREAM_MODE_WRITE));
    EXPECT_EQ(out.getStreamState(), Stream::STREAM_STATE_READY);
    EXPECT_EQ(out.write(kTen, 10), 10u);
    out.flush();
    out.close();
    EXPECT_EQ(out.getStreamMode(), Stream::STREAM_MODE_NONE);
    EXPECT_EQ(out.getStreamState(), Stream::STREAM_STATE_IDLE);

    FileStream in;
    ASSERT_TRUE(in.open(path.c_str(), Stream::STREAM_MODE_READ));
    EXPECT_EQ(in.getStreamSize(), 0u); // the platform layer has no file-size service
    EXPECT_FALSE(in.isTerminated());
    // A regular file tells what is left of it; a peeked byte still counts as left.
    EXPECT_EQ(in.getRemainingSize(), 10u);
    unsigned char buffer[16] = {};
    EXPECT_EQ(in.read(buffer, 3), 3u);
    EXPECT_EQ(in.getRemainingSize(), 7u);
    EXPECT_EQ(in.peek(), 3);
    EXPECT_EQ(in.getRemainingSize(), 7u);
    EXPECT_EQ(in.read(buffer + 3, 13), 7u);
    EXPECT_EQ(buffer[9], 9);
    EXPECT_EQ(in.getRemainingSize(), 0u);
    EXPECT_TRUE(in.isTerminated());
    in.close();
    EXPECT_EQ(in.getRemainingSize(), Stream::SIZE_UNKNOWN);

    // Neither a device nor a file open for writing can tell.
    FileStream device;
    ASSERT_TRUE(device.open("/dev/zero", Stream::STREAM_MODE_READ));
    EXPECT_EQ(device.getRemainingSize(), Stream::SIZE_UNKNOWN);
    EXPECT_EQ(out.getRemainingSize(), Stream::SIZE_UNKNOWN);
    std::remove(path.c_str());
}

TEST(FileStream, FailuresShowAsStates)
{
    FileStream missing;
    EXPECT_FALSE(missing.open("/nonexistent/dir/file.qko", Stream::STREAM_MODE_READ));
    EXPECT_EQ(missing.getStreamState(), Stream::STREAM_STATE_FAILED);
    EXPECT_FALSE(missing.isAvailable());
    EXPECT_TRUE(missing.isTerminated());
    unsigned char buffer[4];
    EXPECT_EQ(missing.read(buffer, 4), 0u);
    EXPECT_EQ(missing.write(buffer, 4), 0u);
    missing.flush();

    FileStream badMode;
    EXPECT_FALSE(badMode.open(tempPath("morvane_bad_mode").c_str(), Stream::STREAM_MODE_NONE));
    EXPECT_EQ(badMode.getStreamMode(), Stream::STREAM_MODE_NONE);
    EXPECT_EQ(badMode.getStreamState(), Stream::STREAM_STATE_FAILED);
}

TEST(FileStream, SmallAndLargeReadsAcrossTheHostBlocksKeepEveryByte)
{
    // Longer than two of the blocks the stream asks the host for, and not a multiple of one.
    std::vector<unsigned char> data(20011);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7 % 251);
    const std::string path = tempPath("morvane_file_stream_blocks");
    {
        FileStream out;
        ASSERT_TRUE(out.open(path.c_str(), Stream::STREAM_MODE_WRITE));
        ASSERT_EQ(out.write(data.data(), 5), 5u);
        ASSERT_EQ(out.write(data.data() + 5, static_cast<unsigned>(data.size() - 5)),
                  data.size() - 5);
    }

    FileStream in;
    ASSERT_TRUE(in.open(path.c_str(), Stream::STREAM_MODE_READ));
    std::vector<unsigned char> back(data.size());
    size_t at = 0;
    // A byte at a time past the end of the first block, then one read larger than a block, then
    // pieces that end exactly at the end of the file.
    for (; at < 9000; ++at)
        ASSERT_EQ(in.read(&back[at], 1), 1u) << "byte " << at;
    EXPECT_EQ(in.getRemainingSize(), data.size() - at);
    ASSERT_EQ(in.read(&back[at], 9000), 9000u);
    at += 9000;
    while (at < data.size()) {
        const unsigned piece = static_cast<unsigned>(std::min<size_t>(1000, data.size() - at));
        ASSERT_EQ(in.read(&back[at], piece), piece) << "at " << at;
        at += piece;
    }
    EXPECT_EQ(back, data);
    EXPECT_EQ(in.getRemainingSize(), 0u);
    EXPECT_FALSE(in.isTerminated()) << "no read has run into the end yet";
    unsigned char extra[4];
    EXPECT_EQ(in.read(extra, 4), 0u);
    EXPECT_TRUE(in.isTerminated());
    std::remove(path.c_str());
}

TEST(FileStream, AWriteTheMediumRefusesIsReportedAtOnce)
{
    FileStream full;
    ASSERT_TRUE(full.open("/dev/full", Stream::STREAM_MODE_WRITE));
    EXPECT_EQ(full.write(kTen, 10), 0u);
    unsigned char buffer[4];
    EXPECT_EQ(full.read(buffer, 4), 0u) << "a stream opened for writing reads nothing";
}

TEST(StreamAdapter, FollowsItsTarget)
{
    // The target outlives the adapter, which flushes it when it lets go.
    MemoryStream target;
    PassThrough adapter;
    EXPECT_FALSE(adapter.isAvailable());
    EXPECT_TRUE(adapter.isTerminated());
    EXPECT_EQ(adapter.getStreamMode(), Stream::STREAM_MODE_NONE);
    EXPECT_EQ(adapter.getStreamState(), Stream::STREAM_STATE_IDLE);

    target.initializeReadBuffer(kTen, 10);
    adapter.attach(&target, false);
    EXPECT_TRUE(adapter.isAvailable());
    EXPECT_FALSE(adapter.isTerminated());
    EXPECT_EQ(adapter.getStreamMode(), Stream::STREAM_MODE_READ);
    EXPECT_EQ(adapter.getStreamState(), Stream::STREAM_STATE_READY);
    adapter.setStreamMode(Stream::STREAM_MODE_WRITE); // an adapter's mode is its target's
    EXPECT_EQ(adapter.getStreamMode(), Stream::STREAM_MODE_READ);
    adapter.setStreamState(Stream::STREAM_STATE_FAILED);
    EXPECT_EQ(adapter.getStreamState(), Stream::STREAM_STATE_READY);
    EXPECT_EQ(adapter.getStreamSize(), 0u);
    EXPECT_EQ(adapter.getRemainingSize(), Stream::SIZE_UNKNOWN);

    unsigned char buffer[16];
    EXPECT_EQ(adapter.read(buffer, 16), 10u);
    EXPECT_TRUE(adapter.isTerminated());

    adapter.refuse();
    EXPECT_TRUE(adapter.isRefused());
    EXPECT_FALSE(adapter.isAvailable());
    EXPECT_TRUE(adapter.isTerminated());
}

TEST(StreamAdapter, DetachFlushesAndDeletesOnlyAnOwnedTarget)
{
    PassThrough::destroyed = 0;
    CountingStream borrowed;
    borrowed.initializeWriteBuffer(0);
    borrowed.flushes = 0;
    {
        PassThrough adapter;
        adapter.attach(&borrowed, false);
        EXPECT_FALSE(adapter.isOwningTarget());
        adapter.detach();
        EXPECT_EQ(adapter.getTarget(), nullptr);
        EXPECT_EQ(borrowed.flushes, 1);
        EXPECT_FALSE(adapter.isAvailable());

        // A chain deleted from the top releases every owned stream below it.
        PassThrough* middle = new PassThrough;
        middle->attach(new MemoryStream, true);
        adapter.attach(middle, true);
        EXPECT_TRUE(adapter.isOwningTarget());
        // Attaching anew lets go of the target before.
        adapter.attach(&borrowed, false);
        EXPECT_EQ(PassThrough::destroyed, 1);
        EXPECT_EQ(borrowed.flushes, 1);
    }
    EXPECT_EQ(PassThrough::destroyed, 2);
    EXPECT_EQ(borrowed.flushes, 2);
}
