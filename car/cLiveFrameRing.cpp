#include "car/cLiveFrameRing.h"

#include <algorithm>
#include <cstring>

namespace {

// A reader that keeps finding its slot rewritten gives up for this call: the writer is not
// waited for (the next tick takes the frames).
constexpr int kTRIES = 8;

} // namespace

long cLiveFrameRing::add(const void* record, long length)
{
    if (length < 0 || length > kSLOT_BYTES || (record == nullptr && length > 0))
        return -1;
    const uint8_t* bytes = static_cast<const uint8_t*>(record);
    const uint64_t n = written.load(std::memory_order_relaxed);
    Slot& slot = slots[n % kSLOTS];
    // Odd while the words change; the fence keeps the words' stores after it.
    slot.sequence.store(2 * n + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    // Whole words straight from the record (every packet is whole); a short record's last word
    // and the rest of the slot zero.
    const int32_t whole = int32_t(length / 8);
    for (int32_t i = 0; i < whole; ++i) {
        uint64_t word;
        std::memcpy(&word, bytes + 8 * i, sizeof word);
        slot.words[i].store(word, std::memory_order_relaxed);
    }
    if (whole < kWORDS) {
        uint64_t word = 0;
        if (length % 8 != 0)
            std::memcpy(&word, bytes + 8 * whole, size_t(length % 8));
        slot.words[whole].store(word, std::memory_order_relaxed);
        for (int32_t i = whole + 1; i < kWORDS; ++i)
            slot.words[i].store(0, std::memory_order_relaxed);
    }
    slot.sequence.store(2 * n + 2, std::memory_order_release);
    written.store(n + 1, std::memory_order_release);
    return length;
}

bool cLiveFrameRing::take(int32_t reader, void* out, bool remove)
{
    if (out == nullptr || reader < 0 || reader >= kREADERS)
        return false;
    std::atomic<uint64_t>& place = next[reader];
    for (int attempt = 0; attempt < kTRIES; ++attempt) {
        const uint64_t end = written.load(std::memory_order_acquire);
        uint64_t n = place.load(std::memory_order_relaxed);
        if (end - n > uint64_t(kSLOTS)) {
            // The writer went round: the records older than the newest 64 are gone.
            skipped[reader].fetch_add(end - kSLOTS - n, std::memory_order_relaxed);
            n = end - kSLOTS;
            place.store(n, std::memory_order_release);
        }
        if (n >= std::min(end, frameEnd.load(std::memory_order_relaxed)))
            return false; // nothing, or only records added since the frame began
        const Slot& slot = slots[n % kSLOTS];
        const uint64_t before = slot.sequence.load(std::memory_order_acquire);
        if (before != 2 * n + 2)
            continue; // being rewritten with a newer record
        uint64_t bytes[kWORDS];
        for (int32_t i = 0; i < kWORDS; ++i)
            bytes[i] = slot.words[i].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (slot.sequence.load(std::memory_order_relaxed) != before)
            continue; // rewritten while copied
        std::memcpy(out, bytes, sizeof bytes);
        if (remove)
            place.store(n + 1, std::memory_order_release);
        return true;
    }
    return false;
}

bool cLiveFrameRing::get(int32_t reader, void* out)
{
    return take(reader, out, true);
}

bool cLiveFrameRing::read(int32_t reader, void* out)
{
    return take(reader, out, false);
}

void cLiveFrameRing::beginFrame()
{
    frameEnd.store(written.load(std::memory_order_acquire), std::memory_order_relaxed);
}

int32_t cLiveFrameRing::getCount(int32_t reader) const
{
    if (reader < 0 || reader >= kREADERS)
        return 0;
    // The reader's place first: it never passes the count written when it moved.
    const uint64_t n = next[reader].load(std::memory_order_acquire);
    const uint64_t end = written.load(std::memory_order_acquire);
    const uint64_t waiting = end - n;
    return waiting > uint64_t(kSLOTS) ? kSLOTS : int32_t(waiting);
}

uint64_t cLiveFrameRing::getOverwrittenCount(int32_t reader) const
{
    if (reader < 0 || reader >= kREADERS)
        return 0;
    // Those the reader has not found yet count too.
    const uint64_t n = next[reader].load(std::memory_order_acquire);
    const uint64_t end = written.load(std::memory_order_acquire);
    const uint64_t behind = end - n > uint64_t(kSLOTS) ? end - n - kSLOTS : 0;
    return skipped[reader].load(std::memory_order_relaxed) + behind;
}
