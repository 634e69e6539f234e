#pragma once
// The frame ring of the live-cast cars: 64 slots of 152 bytes between one writing thread (the UDP
// client's watch thread, through the live race's watcher) and the game thread, read by up to two
// readers, each with its own place: both cars of a live race read every packet from one ring,
// so that the watch thread files each packet once. For each reader it keeps cRingQueueBuffer's
// contract: a full ring overwrites the oldest record, so a reader that falls behind loses the
// oldest records, never the newest; a short record is stored with the rest of its slot zeroed.
//
// Without a lock, so that the writer never waits: each slot carries a sequence word (odd while it
// is written, 2 (n + 1) once record n is in it); a reader copies the slot and keeps the copy only
// when the word before and after is that of the record it wants. A record overwritten under the
// reader is skipped, as a full ring skips it. The slot words are atomics, so the copy is no data
// race.
//
// The two cars of a frame must show one packet: a record added while the first car takes its
// frame's records, before the second does, would reach the second car only. A ring whose owner
// begins each frame (beginFrame) lets its readers take only what was added before the frame
// began, so that both take the same records whatever the writer does meanwhile; a ring never
// framed gives each reader everything added.
//
// One thread at a time may add, and one at a time may take for a reader; getCount may be asked
// from any.
#include <atomic>
#include <cstdint>

class cLiveFrameRing
{
public:
    static constexpr int32_t kSLOTS = 64;
    static constexpr int32_t kSLOT_BYTES = 152;
    static constexpr int32_t kREADERS = 2;

    cLiveFrameRing() = default;
    cLiveFrameRing(const cLiveFrameRing&) = delete;
    cLiveFrameRing& operator=(const cLiveFrameRing&) = delete;

    // Copies length bytes into the newest slot, overwriting the oldest record when full; the
    // length, or -1, storing nothing, for a length below 0 or above the slot length, or a null
    // record with bytes to copy.
    long add(const void* record, long length);
    // Each copies a whole slot (152 bytes) to out; false, copying nothing, when the reader has
    // nothing waiting, out is null or the reader is not 0 or 1.
    bool get(int32_t reader, void* out);  // the reader's oldest, taken
    bool read(int32_t reader, void* out); // the reader's oldest, kept

    // From now to the next call, get and read reach only the records added before this call.
    // The thread that takes calls it, before any reader takes the frame's records.
    void beginFrame();

    // Records waiting for the reader, those added since the frame began too.
    int32_t getCount(int32_t reader) const;
    // Records overwritten before the reader took them, as the reader has found them.
    uint64_t getOverwrittenCount(int32_t reader) const;

private:
    static constexpr int32_t kWORDS = kSLOT_BYTES / 8;
    static_assert(kSLOT_BYTES % 8 == 0, "slots of whole words");

    struct Slot
    {
        std::atomic<uint64_t> sequence{0};
        std::atomic<uint64_t> words[kWORDS] = {};
    };

    bool take(int32_t reader, void* out, bool remove);

    Slot slots[kSLOTS];
    std::atomic<uint64_t> written{0};          // records added since construction; the writer's
    std::atomic<uint64_t> next[kREADERS] = {}; // each reader's oldest record not taken
    std::atomic<uint64_t> skipped[kREADERS] = {};
    // The records the readers may take this frame: all of them in a ring never framed.
    std::atomic<uint64_t> frameEnd{UINT64_MAX};
};
