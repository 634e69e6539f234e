/*
 * Converts a card header between its fields and little-endian bytes at fixed offsets, and applies
 * the counted-write rule to the counter.
 */
#include "platform/cardunit/CardFileRecord.h"

#include "core/nuvoset/ByteOrder.h"

using nuvo::loadLE;
using nuvo::storeLE;

void sCardFileHeader::store(uint8_t out[kSIZE]) const
{
    storeLE<uint32_t>(out + 0, cardId);
    storeLE<uint32_t>(out + 4, updateStamp);
    storeLE<uint16_t>(out + 8, writesLeft);
    storeLE<uint16_t>(out + 10, interimMarker);
    storeLE<uint16_t>(out + 12, voidMarker);
    storeLE<uint16_t>(out + 14, generation);
    storeLE<uint32_t>(out + 16, flagWord);
}

bool sCardFileHeader::load(const uint8_t* bytes, uint64_t size, uint64_t fileSize,
                           uint32_t* imageOffset)
{
    // The size of the whole file picks the form, not the number of bytes given: 1828 means a
    // 20-byte header, anything else 16.
    const bool current = fileSize == kFILE_SIZE;
    const uint32_t headerSize = current ? kSIZE : kOLD_SIZE;
    if (size < headerSize)
        return false;
    cardId = loadLE<uint32_t>(bytes + 0);
    updateStamp = loadLE<uint32_t>(bytes + 4);
    writesLeft = loadLE<uint16_t>(bytes + 8);
    interimMarker = loadLE<uint16_t>(bytes + 10);
    voidMarker = loadLE<uint16_t>(bytes + 12);
    generation = loadLE<uint16_t>(bytes + 14);
    flagWord = current ? loadLE<uint32_t>(bytes + 16) : 0;
    *imageOffset = headerSize;
    return true;
}

void sCardFileHeader::countWrite()
{
    // Zero stays zero: one more decrement would wrap to 0xFFFF, which reads as never written.
    if (writesLeft == kNEVER_WRITTEN)
        writesLeft = kCOUNTED;
    else if (writesLeft != 0)
        --writesLeft;
}

