#include "engine/scene/scene/sScenePacket.h"

#include <utility>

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

void QuickSort(scenePacket** list, int32_t lower, int32_t upper)
{
    // Recurses into the smaller part and loops on the larger one: the parts are sorted
    // independently, so the order is the same as sorting both recursively, and the depth stays
    // logarithmic even for a list that keeps splitting badly.
    while (lower < upper) {
        const uint64_t pivot = list[lower + (upper - lower) / 2]->key;
        int32_t i = lower;
        int32_t j = upper;
        for (;;) {
            // Both scans stop inside the range: an entry not below the pivot lies at or after
            // i (the pivot itself, or the entry last swapped to j + 1), and one not above it at
            // or before j.
            while (list[i]->key < pivot)
                ++i;
            while (list[j]->key > pivot)
                --j;
            if (i >= j)
                break;
            std::swap(list[i], list[j]);
            ++i;
            --j;
        }
        // [lower, i - 1] holds keys <= pivot, [j + 1, upper] keys >= pivot.
        if (i - 1 - lower < upper - (j + 1)) {
            QuickSort(list, lower, i - 1);
            lower = j + 1;
        } else {
            QuickSort(list, j + 1, upper);
            upper = i - 1;
        }
    }
}
