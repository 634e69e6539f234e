// The command queue's order, wrap and refusals, and the ring buffer's overwrite rule, its copies
// and refusals, with a producer thread filling a ring while the main thread drains it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "app/cCommandQueue.h"
#include "app/cRingQueueBuffer.h"

namespace ringqueue_test {
namespace {

// ---------------------------------------------------------------------------------------------
// Command queue.

std::vector<uint32_t> drainIds(cCommandQueue& queue)
{
    std::vector<uint32_t> ids;
    cCommandQueue::Command command{};
    // getCommand copies the oldest command and leaves it in the queue. Without removeCommand the
    // loop would read the same one for ever.
    while (queue.getCommand(command)) {
        ids.push_back(command.id);
        queue.removeCommand();
    }
    return ids;
}

TEST(CommandQueueTest, ANewQueueHasNoStorageAndRefusesPosts)
{
    cCommandQueue queue;
    EXPECT_EQ(queue.commands, nullptr);
    EXPECT_EQ(queue.getCommandMaxNumber(), 0u);
    EXPECT_FALSE(queue.postCommand(1, 2, 3));
    cCommandQueue::Command command{};
    EXPECT_FALSE(queue.getCommand(command));
    // A ring steps its head modulo the capacity, which is zero before initialize, so the empty
    // case has to return before that step.
    queue.removeCommand(); // nothing to remove, no division by the zero capacity
    EXPECT_EQ(queue.getCommandNumber(), 0u);
}

TEST(CommandQueueTest, CapacityZeroIsRefused)
{
    cCommandQueue queue;
    EXPECT_FALSE(queue.initialize(0));
    EXPECT_EQ(queue.commands, nullptr);
    EXPECT_FALSE(queue.postCommand(1, 0, 0));
}

TEST(CommandQueueTest, PostsWrapAroundTheRingInOrder)
{
    cCommandQueue queue;
    // With four entries, commands 1 to 3 take entries 0 to 2. Removing one moves the head to entry
    // 1, command 4 takes entry 3 and command 5 wraps into entry 0, which has become free.
    ASSERT_TRUE(queue.initialize(4));
    EXPECT_TRUE(queue.postCommand(1, 10, -1));
    EXPECT_TRUE(queue.postCommand(2, 20, -2));
    EXPECT_TRUE(queue.postCommand(3, 30, -3));
    queue.removeCommand();
    EXPECT_TRUE(queue.postCommand(4, 40, -4));
    EXPECT_TRUE(queue.postCommand(5, 50, -5));
    EXPECT_EQ(queue.getCommandNumber(), 4u);
    EXPECT_EQ(queue.commands[0].id, 5u) << "the last one wraps into entry 0";
    EXPECT_EQ(queue.commands[0].first, 50u);
    EXPECT_EQ(queue.commands[0].second, -5);
    // In a full ring the end has caught up with the head, here (1 + 4) % 4 = 1. An empty ring has
    // equal indices too, so only the number of commands tells the two apart.
    EXPECT_EQ(queue.getEndIndex(), queue.head);
    EXPECT_EQ(drainIds(queue), (std::vector<uint32_t>{2, 3, 4, 5}));
    queue.destroy();
    EXPECT_EQ(queue.commands, nullptr);
}

TEST(CommandQueueTest, AFullQueueRefusesAPostAndKeepsItsCommands)
{
    cCommandQueue queue;
    ASSERT_TRUE(queue.initialize(2));
    EXPECT_TRUE(queue.postCommand(1, 0, 0));
    EXPECT_TRUE(queue.postCommand(2, 0, 0));
    // Unlike the ring buffer below, which drops its oldest record to make room, the command queue
    // turns the new one away. The caller has to look at the result or the command is lost.
    EXPECT_FALSE(queue.postCommand(3, 0, 0)) << "a full ring would overwrite the oldest";
    EXPECT_EQ(queue.getCommandNumber(), 2u);
    cCommandQueue::Command command{};
    ASSERT_TRUE(queue.getCommand(command));
    EXPECT_EQ(command.id, 1u);
    queue.removeCommand();
    EXPECT_TRUE(queue.postCommand(3, 0, 0)) << "room again after processing one";
    EXPECT_EQ(drainIds(queue), (std::vector<uint32_t>{2, 3}));
    queue.destroy();
}

TEST(CommandQueueTest, ASecondInitializeStartsEmpty)
{
    cCommandQueue queue;
    ASSERT_TRUE(queue.initialize(3));
    queue.postCommand(7, 0, 0);
    // Initialising again drops command 7 along with the old capacity; nothing is carried over to
    // the new storage.
    ASSERT_TRUE(queue.initialize(5));
    EXPECT_EQ(queue.getCommandNumber(), 0u);
    EXPECT_EQ(queue.getCommandMaxNumber(), 5u);
    EXPECT_EQ(queue.head, 0);
    queue.destroy();
}

// ---------------------------------------------------------------------------------------------
// Ring queue buffer.

constexpr long kSLOT = 8;

std::vector<uint8_t> record(uint8_t value, size_t length = kSLOT)
{
    return std::vector<uint8_t>(length, value);
}

// What one of the four copies gives, or -1 for false; the slot's first byte otherwise.
int firstByte(bool (cRingQueueBuffer::*copy)(void*), cRingQueueBuffer& ring)
{
    // Filled with a value that the tests do not store, so a copy that reports success without
    // writing would show up as 0xEE. A stored byte is 0 to 255 and cannot be mistaken for -1.
    std::vector<uint8_t> out(kSLOT, 0xEE);
    if (!(ring.*copy)(out.data()))
        return -1;
    return out[0];
}

TEST(RingQueueBufferTest, FiveAddsToThreeSlotsKeepTheLastThree)
{
    cRingQueueBuffer ring(kSLOT, 3);
    for (uint8_t i = 1; i <= 5; ++i)
        EXPECT_EQ(ring.add(record(i).data(), kSLOT), kSLOT);
    // The count stops at the number of slots. Of five records the first two were overwritten, so
    // the oldest one left is 3.
    EXPECT_EQ(ring.getCount(), 3);
    EXPECT_EQ(ring.getOverwrittenCount(), 2u);
    EXPECT_EQ(firstByte(&cRingQueueBuffer::get, ring), 3);
    EXPECT_EQ(firstByte(&cRingQueueBuffer::get, ring), 4);
    EXPECT_EQ(firstByte(&cRingQueueBuffer::get, ring), 5);
    EXPECT_EQ(firstByte(&cRingQueueBuffer::get, ring), -1);
    EXPECT_EQ(ring.getCount(), 0);
}

TEST(RingQueueBufferTest, GetTopTakesTheNewestAndEmptiesTheRing)
{
    cRingQueueBuffer ring(kSLOT, 3);
    for (uint8_t i = 1; i <= 5; ++i)
        ring.add(record(i).data(), kSLOT);
    EXPECT_EQ(firstByte(&cRingQueueBuffer::getTop, ring), 5);
    // getTop gives up the older records 3 and 4 together with the newest. It suits a reader that
    // wants only the latest state; one that needs every record has to use get.
    EXPECT_EQ(ring.getCount(), 0);
    EXPECT_EQ(firstByte(&cRingQueueBuffer::get, ring), -1);
    EXPECT_EQ(firstByte(&cRingQueueBuffer::getTop, ring), -1);
    ring.add(record(6).data(), kSLOT);
    EXPECT_EQ(firstByte(&cRingQueueBuffer::get, ring), 6) << "the ring goes on after getTop";
}

TEST(RingQueueBufferTest, ReadAndReadTopLeaveTheContents)
{
    cRingQueueBuffer ring(kSLOT, 4);
    EXPECT_EQ(firstByte(&cRingQueueBuffer::read, ring), -1);
    EXPECT_EQ(firstByte(&cRingQueueBuffer::readTop, ring), -1);
    for (uint8_t i = 1; i <= 3; ++i)
        ring.add(record(i).data(), kSLOT);
    // The second pass would give other values if either read had moved an index or changed the
    // count.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(firstByte(&cRingQueueBuffer::read, ring), 1);
        EXPECT_EQ(firstByte(&cRingQueueBuffer::readTop, ring), 3);
    }
    EXPECT_EQ(ring.getCount(), 3);
    EXPECT_EQ(firstByte(&cRingQueueBuffer::get, ring), 1);
    // The newest at the slot before write index 0: the ring filled to its end.
    ring.add(record(4).data(), kSLOT);
    EXPECT_EQ(firstByte(&cRingQueueBuffer::readTop, ring), 4);
}

TEST(RingQueueBufferTest, RefusedRecordsStoreNothing)
{
    cRingQueueBuffer ring(kSLOT, 3);
    ring.add(record(1).data(), kSLOT);
    // Really nine bytes long, so the array covers the length that the first case claims.
    const std::vector<uint8_t> longer = record(9, kSLOT + 1);
    struct Case
    {
        const char* name;
        const void* data;
        long length;
    } cases[] = {
        {"one byte longer than a slot", longer.data(), kSLOT + 1},
        {"negative length", longer.data(), -1},
        {"null record with bytes", nullptr, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ring.add(c.data, c.length), -1) << c.name;
        EXPECT_EQ(ring.getCount(), 1) << c.name;
    }
    // The count alone would not show a slot that was overwritten before the refusal; the newest
    // record must still be the first one.
    EXPECT_EQ(firstByte(&cRingQueueBuffer::readTop, ring), 1);
}

TEST(RingQueueBufferTest, AShortRecordComesOutWholeSlotWithAZeroTail)
{
    // With a single slot the second add must reuse the memory of the first, where the 0xAB bytes
    // would still lie behind the three new ones.
    cRingQueueBuffer ring(kSLOT, 1);
    ring.add(record(0xAB).data(), kSLOT);
    const uint8_t shortRecord[3] = {1, 2, 3};
    EXPECT_EQ(ring.add(shortRecord, 3), 3);
    std::vector<uint8_t> out(kSLOT, 0xEE);
    ASSERT_TRUE(ring.get(out.data()));
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 0, 0, 0, 0, 0}))
        << "the overwritten record's bytes must not come out behind a shorter one";
    // Null is accepted when there are no bytes to copy, whereas the refused case above passes null
    // with a length of 4. The empty record still takes up a slot.
    EXPECT_EQ(ring.add(nullptr, 0), 0) << "an empty record";
    EXPECT_EQ(ring.getCount(), 1);
}

TEST(RingQueueBufferTest, RingsWithoutSlotsAreRefused)
{
    // Slot length first, then the number of slots. An object exists even for an impossible shape,
    // so isValid reports it and each call has to fail by itself.
    const long shapes[][2] = {{kSLOT, 0}, {kSLOT, -3}, {-1, 4}};
    for (const auto& shape : shapes) {
        cRingQueueBuffer ring(shape[0], shape[1]);
        EXPECT_FALSE(ring.isValid()) << shape[0] << " x " << shape[1];
        EXPECT_EQ(ring.add(record(1).data(), 1), -1);
        EXPECT_EQ(firstByte(&cRingQueueBuffer::get, ring), -1);
        EXPECT_EQ(firstByte(&cRingQueueBuffer::readTop, ring), -1);
        EXPECT_EQ(ring.getCount(), 0);
    }
}

TEST(RingQueueBufferTest, ANullOutputCopiesNothingAndKeepsTheRecord)
{
    cRingQueueBuffer ring(kSLOT, 2);
    ring.add(record(1).data(), kSLOT);
    // A failed copy must not consume anything. For getTop this matters more, as it would otherwise
    // empty the whole ring without handing over a record.
    EXPECT_FALSE(ring.get(nullptr));
    EXPECT_FALSE(ring.getTop(nullptr));
    EXPECT_EQ(ring.getCount(), 1);
}

// A record of the threaded case: its sequence number, repeated over the slot, so that a torn
// copy (half of one record, half of another) shows.
struct Packet
{
    // 152 bytes, too long to be copied in one machine operation, so an add running at the same
    // time as a get has a chance to tear the record if the ring does not prevent it.
    uint64_t words[19];
};

Packet packetOf(uint64_t sequence)
{
    Packet p;
    for (uint64_t& w : p.words)
        w = sequence;
    return p;
}

TEST(RingQueueBufferTest, AProducerThreadLosesOnlyOverwrittenRecords)
{
    constexpr uint64_t kRECORDS = 200000;
    // Far fewer slots than records, so the producer can overtake the reader and the overwrite rule
    // is exercised while both threads run.
    cRingQueueBuffer ring(long(sizeof(Packet)), 64);
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (uint64_t i = 1; i <= kRECORDS; ++i) {
            const Packet p = packetOf(i);
            ring.add(&p, long(sizeof(p)));
            if (i % 4096 == 0)
                std::this_thread::yield(); // lets the reader both keep up and fall behind
        }
        done.store(true);
    });

    uint64_t received = 0;
    uint64_t last = 0;
    bool ordered = true;
    bool whole = true;
    Packet p;
    for (;;) {
        // Read before draining, not after. If done were read after the last get, records added
        // between the two would be left behind; this way one full drain always follows the moment
        // the producer was seen to finish.
        const bool finished = done.load();
        while (ring.get(&p)) {
            // Sequence numbers start at 1 and last at 0, so the first record passes. The
            // comparison is strict because gaps are allowed, but a repeated record is not.
            ordered = ordered && p.words[0] > last;
            for (uint64_t w : p.words)
                whole = whole && w == p.words[0];
            last = p.words[0];
            ++received;
        }
        if (finished)
            break;
    }
    // Joined before the checks, so that the overwritten count is final when it is added to the
    // received one.
    producer.join();

    EXPECT_TRUE(ordered) << "records come out oldest first, each once";
    EXPECT_TRUE(whole) << "no record is torn by a concurrent add";
    // Nothing is added after the last record, so nothing can overwrite it.
    EXPECT_EQ(last, kRECORDS) << "the newest record is never lost";
    EXPECT_EQ(received + ring.getOverwrittenCount(), kRECORDS)
        << "every record not received was overwritten";
}

} // namespace
} // namespace ringqueue_test
