#include "engine/scene/scene/sScenePacket.h"

#include <algorithm>
#include <cstddef>

scenePacket scenePacket::packet_list[kPOOL_PACKETS] = {};
scenePacket* scenePacket::pPacketData = scenePacket::packet_list;

scenePacket* scenePacket::take()
{
    // The cursor never moves past the end, so a used-up pool keeps refusing until it is rewound.
    if (pPacketData < packet_list || pPacketData >= packet_list + kPOOL_PACKETS)
        return nullptr;
    scenePacket* packet = pPacketData++;
    *packet = scenePacket{};
    return packet;
}

void scenePacket::rewind()
{
    pPacketData = packet_list;
}

uint32_t scenePacket::getUsedNumber()
{
    return static_cast<uint32_t>(pPacketData - packet_list);
}

namespace {

// Runs this short are ordered by insertion before the merges: fewer passes, and an insertion
// that moves past larger keys only is stable.
constexpr std::ptrdiff_t kInsertionRun = 16;

// A real list holds pool packets only, so the shorter run of every merge fits one pool's worth;
// a longer list (the same packet listed twice, or packets of the caller's own) still sorts, by
// rotations where both runs are too long for the buffer.
constexpr std::ptrdiff_t kMergeBuffer = scenePacket::kPOOL_PACKETS;
scenePacket* s_mergeBuffer[kMergeBuffer];

bool keyBefore(const scenePacket* a, const scenePacket* b)
{
    return a->key < b->key;
}

void insertionSort(scenePacket** first, scenePacket** last)
{
    for (scenePacket** i = first + 1; i < last; ++i) {
        scenePacket* packet = *i;
        scenePacket** j = i;
        for (; j > first && packet->key < (*(j - 1))->key; --j)
            *j = *(j - 1);
        *j = packet;
    }
}

// Merges the ordered runs [first, middle) and [middle, last). On equal keys the left run's packet
// goes first, which keeps the sort stable.
void mergeRuns(scenePacket** first, scenePacket** middle, scenePacket** last)
{
    while (first < middle && middle < last) {
        if (!keyBefore(*middle, *(middle - 1)))
            return; // already in order: common for a list queued mostly by key
        const std::ptrdiff_t left = middle - first;
        const std::ptrdiff_t right = last - middle;
        if (left <= kMergeBuffer) {
            std::copy(first, middle, s_mergeBuffer);
            scenePacket** a = s_mergeBuffer;
            scenePacket** const aEnd = s_mergeBuffer + left;
            scenePacket** b = middle;
            scenePacket** out = first;
            // The output never overtakes b: it trails it by the left entries not yet written.
            while (a < aEnd && b < last)
                *out++ = keyBefore(*b, *a) ? *b++ : *a++;
            std::copy(a, aEnd, out);
            return;
        }
        if (right <= kMergeBuffer) {
            std::copy(middle, last, s_mergeBuffer);
            scenePacket** a = middle;
            scenePacket** b = s_mergeBuffer + right;
            scenePacket** out = last;
            while (a > first && b > s_mergeBuffer)
                *--out = keyBefore(*(b - 1), *(a - 1)) ? *--a : *--b;
            std::copy(s_mergeBuffer, b, first);
            return;
        }
        // Both runs too long: split the longer in half, find where its middle key falls in the
        // other (after equal keys of the left run, before those of the right), rotate the two
        // inner pieces into place and merge each side on its own.
        scenePacket** cutLeft;
        scenePacket** cutRight;
        if (left > right) {
            cutLeft = first + left / 2;
            cutRight = std::lower_bound(middle, last, *cutLeft, keyBefore);
        } else {
            cutRight = middle + right / 2;
            cutLeft = std::upper_bound(first, middle, *cutRight, keyBefore);
        }
        scenePacket** const joined = std::rotate(cutLeft, middle, cutRight);
        // Recurses into the shorter side and loops on the longer: the depth stays logarithmic.
        if (joined - first < last - joined) {
            mergeRuns(first, cutLeft, joined);
            first = joined;
            middle = cutRight;
        } else {
            mergeRuns(joined, cutRight, last);
            last = joined;
            middle = cutLeft;
        }
    }
}

} // namespace

void QuickSort(scenePacket** list, int32_t lower, int32_t upper)
{
    if (!list || lower < 0 || upper <= lower)
        return;
    scenePacket** const first = list + lower;
    const std::ptrdiff_t count = std::ptrdiff_t(upper) - std::ptrdiff_t(lower) + 1;
    for (std::ptrdiff_t run = 0; run < count; run += kInsertionRun)
        insertionSort(first + run, first + std::min(run + kInsertionRun, count));
    for (std::ptrdiff_t width = kInsertionRun; width < count; width *= 2)
        for (std::ptrdiff_t start = 0; start + width < count; start += 2 * width)
            mergeRuns(first + start, first + start + width, first + std::min(start + 2 * width, count));
}
