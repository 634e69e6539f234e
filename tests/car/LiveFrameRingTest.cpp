// The live cars' frame ring: for each of its two readers cRingQueueBuffer's contract (oldest
// first, the newest 64 kept, a short record zero-padded, refused arguments) on one thread, and a
// writer thread racing both readers, who must only ever see whole records, in order, none twice;
// a begun frame holding back from both readers what is added during it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "app/cRingQueueBuffer.h"
#include "car/cLiveFrameRing.h"
#include "car/cNetworkCar.h"
#include "car/pktVehicleTolva.h"

namespace live_frame_ring_test {
namespace {

constexpr int kBYTES = cLiveFrameRing::kSLOT_BYTES;

// A record whose every byte derives from its number n (the first four bytes hold n).
std::vector<uint8_t> record(uint32_t n, int length = kBYTES)
{
    std::vector<uint8_t> r(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        r[size_t(i)] = uint8_t(n * 7u + uint32_t(i));
    if (length >= 4)
        std::memcpy(r.data(), &n, 4);
    return r;
}

// Whether a slot holds record n whole (of `length` bytes, the rest zero).
bool holds(const uint8_t* slot, uint32_t n, int length = kBYTES)
{
    const std::vector<uint8_t> r = record(n, length);
    for (int i = 0; i < kBYTES; ++i)
        if (slot[i] != (i < length ? r[size_t(i)] : 0))
            return false;
    return true;
}

TEST(LiveFrameRing, EachReaderIsAnsweredAsTheMutexRingAnswers)
{
    // The same calls on the ring and on one mutex ring per reader, step by step: results,
    // counts and the bytes taken. Reader 0 takes every third step, reader 1 every seventh.
    cLiveFrameRing ring;
    cRingQueueBuffer plain[2] = {cRingQueueBuffer(kBYTES, cLiveFrameRing::kSLOTS),
                                 cRingQueueBuffer(kBYTES, cLiveFrameRing::kSLOTS)};
    const uint32_t every[2] = {3, 7};
    uint8_t a[kBYTES], b[kBYTES];
    for (int r = 0; r < 2; ++r) {
        EXPECT_FALSE(ring.get(r, a));
        EXPECT_FALSE(ring.read(r, a));
        EXPECT_FALSE(ring.get(r, nullptr));
    }
    EXPECT_FALSE(ring.get(2, a)) << "two readers";
    EXPECT_EQ(ring.getCount(-1), 0);
    struct Add
    {
        const char* name;
        bool null;
        long length;
    };
    const Add refused[] = {{"longer than a slot", false, kBYTES + 1},
                           {"negative", false, -1},
                           {"null with bytes", true, 4}};
    const std::vector<uint8_t> big(kBYTES + 1, 1);
    for (const Add& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ring.add(c.null ? nullptr : big.data(), c.length),
                  plain[0].add(c.null ? nullptr : big.data(), c.length));
        EXPECT_EQ(ring.getCount(0), 0);
    }
    for (uint32_t n = 0; n < 150; ++n) {
        const int length = n % 5 == 0 ? 40 : kBYTES;
        const std::vector<uint8_t> rec = record(n, length);
        const long added = ring.add(rec.data(), length);
        for (int r = 0; r < 2; ++r) {
            SCOPED_TRACE(r);
            ASSERT_EQ(added, plain[r].add(rec.data(), length));
            if (n % every[r] == 0) {
                ASSERT_EQ(ring.read(r, a), plain[r].read(b));
                ASSERT_EQ(std::memcmp(a, b, kBYTES), 0) << n;
                ASSERT_EQ(ring.get(r, a), plain[r].get(b));
                ASSERT_EQ(std::memcmp(a, b, kBYTES), 0) << n;
            }
            ASSERT_EQ(ring.getCount(r), plain[r].getCount()) << n;
            ASSERT_EQ(ring.getOverwrittenCount(r), plain[r].getOverwrittenCount()) << n;
        }
    }
    // The newest 64 remain for each, oldest first.
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(ring.getCount(r), 64);
        for (uint32_t n = 150 - 64; n < 150; ++n) {
            ASSERT_TRUE(ring.get(r, a));
            EXPECT_TRUE(holds(a, n, n % 5 == 0 ? 40 : kBYTES)) << n;
        }
        EXPECT_FALSE(ring.get(r, a));
        EXPECT_EQ(ring.getCount(r), 0);
    }
}

TEST(LiveFrameRing, ReadersRacingTheWriterSeeWholeRecordsInOrder)
{
    cLiveFrameRing ring;
    constexpr uint32_t kRECORDS = 200000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (uint32_t n = 0; n < kRECORDS; ++n) {
            const std::vector<uint8_t> r = record(n);
            ring.add(r.data(), kBYTES);
        }
        done = true;
    });
    // Both readers on this thread, as both cars tick on the game's; reader 1 takes one record
    // a turn, so it may fall behind and lose records (how many depends on the threads' pace).
    uint8_t slot[kBYTES];
    int64_t last[2] = {-1, -1};
    uint32_t taken[2] = {0, 0}, torn = 0, backwards = 0;
    auto take = [&](int r) {
        if (!ring.get(r, slot))
            return false;
        uint32_t n;
        std::memcpy(&n, slot, 4);
        torn += holds(slot, n) ? 0 : 1;
        backwards += int64_t(n) > last[r] ? 0 : 1;
        last[r] = n;
        ++taken[r];
        return true;
    };
    for (;;) {
        const bool finished = done.load();
        while (take(0)) {
        }
        take(1);
        if (finished) {
            while (take(0) || take(1)) {
            }
            break;
        }
    }
    writer.join();
    EXPECT_EQ(torn, 0u);
    EXPECT_EQ(backwards, 0u);
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(last[r], int64_t(kRECORDS - 1)) << "the newest record is never lost";
        EXPECT_EQ(uint64_t(taken[r]) + ring.getOverwrittenCount(r), uint64_t(kRECORDS))
            << "each record is either taken or counted as overwritten";
    }
}

// A begun frame fixes what both readers take, whatever is added while they take it; what came
// meanwhile reaches both in the next frame, and a ring lapped meanwhile keeps its newest 64.
TEST(LiveFrameRing, ABegunFrameGivesBothReadersTheSameRecords)
{
    cLiveFrameRing ring;
    uint8_t out[kBYTES];
    for (uint32_t n = 0; n < 2; ++n)
        ASSERT_EQ(ring.add(record(n).data(), kBYTES), kBYTES);
    ring.beginFrame();
    for (uint32_t n = 0; n < 2; ++n) {
        ASSERT_TRUE(ring.get(0, out));
        EXPECT_TRUE(holds(out, n));
    }
    EXPECT_FALSE(ring.get(0, out));
    ring.add(record(2).data(), kBYTES); // after reader 0 took its frame's, before reader 1
    EXPECT_FALSE(ring.get(0, out)) << "added since the frame began";
    for (uint32_t n = 0; n < 2; ++n) {
        ASSERT_TRUE(ring.get(1, out));
        EXPECT_TRUE(holds(out, n));
    }
    EXPECT_FALSE(ring.read(1, out)) << "reader 1 takes what reader 0 took, no more";
    EXPECT_FALSE(ring.get(1, out));
    EXPECT_EQ(ring.getCount(0), 1) << "waiting all the same";
    EXPECT_EQ(ring.getCount(1), 1);

    ring.beginFrame();
    for (int32_t r = 0; r < 2; ++r) {
        ASSERT_TRUE(ring.get(r, out)) << r;
        EXPECT_TRUE(holds(out, 2)) << r;
        EXPECT_FALSE(ring.get(r, out)) << r;
    }

    // 70 records while a frame holds none: the oldest 6 are gone, the newest 64 wait for the
    // next frame.
    ring.beginFrame();
    for (uint32_t n = 3; n < 73; ++n)
        ring.add(record(n).data(), kBYTES);
    EXPECT_FALSE(ring.get(0, out));
    EXPECT_EQ(ring.getOverwrittenCount(0), 6u);
    ring.beginFrame();
    for (int32_t r = 0; r < 2; ++r) {
        for (uint32_t n = 9; n < 73; ++n) {
            ASSERT_TRUE(ring.get(r, out)) << r << " " << n;
            EXPECT_TRUE(holds(out, n)) << r << " " << n;
        }
        EXPECT_FALSE(ring.get(r, out)) << r;
        EXPECT_EQ(ring.getOverwrittenCount(r), 6u) << r;
    }
}

// Frames racing the writer: in each, after beginFrame, both readers take all they can; both end
// the frame on the same record, whatever the writer added while reader 0 took. The writer keeps
// within the ring (as the watch thread does, a few packets a frame), so no record is lost and
// every frame's readers must agree.
TEST(LiveFrameRing, FramesRacingTheWriterGiveBothReadersTheSameRecords)
{
    cLiveFrameRing ring;
    constexpr uint32_t kRECORDS = 100000;
    constexpr int32_t kAHEAD = 48; // below the ring's 64 slots
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (uint32_t n = 0; n < kRECORDS; ++n) {
            while (ring.getCount(0) >= kAHEAD || ring.getCount(1) >= kAHEAD)
                std::this_thread::yield();
            const std::vector<uint8_t> r = record(n);
            ring.add(r.data(), kBYTES);
        }
        done = true;
    });
    uint8_t slot[kBYTES];
    int64_t last[2] = {-1, -1};
    uint32_t frames = 0, apart = 0, gaps = 0, torn = 0;
    for (bool finished = false; !finished;) {
        finished = done.load();
        ring.beginFrame();
        int64_t newest[2] = {last[0], last[1]}; // where each reader ends the frame
        for (int r = 0; r < 2; ++r) {
            while (ring.get(r, slot)) {
                uint32_t n;
                std::memcpy(&n, slot, 4);
                torn += holds(slot, n) ? 0 : 1;
                gaps += int64_t(n) != last[r] + 1 ? 1 : 0;
                newest[r] = last[r] = n;
            }
        }
        ++frames;
        apart += newest[0] != newest[1] ? 1 : 0;
    }
    writer.join();
    EXPECT_EQ(torn, 0u);
    EXPECT_EQ(gaps, 0u) << "records lost by a writer kept within the ring";
    EXPECT_EQ(apart, 0u) << "frames of " << frames << " whose readers ended apart";
    EXPECT_EQ(last[0], int64_t(kRECORDS - 1));
    EXPECT_EQ(last[1], int64_t(kRECORDS - 1));
    EXPECT_EQ(ring.getOverwrittenCount(0) + ring.getOverwrittenCount(1), 0u);
    EXPECT_GT(frames, 1u);
}

// Two live cars sharing a ring each take every packet once, in their own block.
TEST(LiveFrameRing, CarsSharingARingEachTakeEveryPacket)
{
    cLiveNetCar first(0), second(1);
    second.shareRingOf(first);
    EXPECT_EQ(second.ring, first.ring);
    cLiveNetCar same(0);
    same.shareRingOf(first);
    EXPECT_NE(same.ring, first.ring) << "one place in a ring per car index";
    for (int32_t t = 100; t <= 300; t += 100) {
        pktVehicleTolva cars[2];
        cars[0].raceTime = cars[1].raceTime = t;
        cars[0].position[0] = float(t);
        cars[1].position[0] = -float(t);
        uint8_t packet[152];
        writeLiveCast(cars, packet);
        ASSERT_TRUE(first.addPacket(packet, 152));
    }
    EXPECT_EQ(first.getFrameCount(), 3);
    EXPECT_EQ(second.getFrameCount(), 3);
    for (int32_t t = 100; t <= 300; t += 100) {
        cCarState a, b;
        a.init();
        b.init();
        EXPECT_EQ(first.getNextFrame(&a), t);
        EXPECT_EQ(a.position.x, float(t));
        EXPECT_EQ(second.getNextFrame(&b), t);
        EXPECT_EQ(b.position.x, -float(t)) << "block 1";
    }
    EXPECT_EQ(first.getFrameCount(), 0);
    EXPECT_EQ(second.getFrameCount(), 0);
}

} // namespace
} // namespace live_frame_ring_test
