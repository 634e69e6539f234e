/*
 * Keeps a course's corners in one owned array and moves them to and from a small binary file.
 * Loading and assigning empty the table first, so a refused input leaves no old records behind.
 * The disk loader only gathers bytes and hands them to the memory parser, which makes the checks
 * for both.
 */
#include "app/base/cCornerSegment.h"

#include "app/base/cFileUtil.h"
#include "core/nuvoset/ByteOrder.h"

#include <cstdio>
#include <cstring>

cCornerSegment::~cCornerSegment()
{
    clear();
}

void cCornerSegment::clear()
{
    delete[] corners;
    corners = nullptr;
    count = 0;
}

bool cCornerSegment::load(const char* path)
{
    clear();
    FILE* file = cFileUtil::fopen(path, "rb");
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t block[16384];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    // A read error ends the loop just as the end of the file does, so the stream is asked before
    // it is closed.
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    return read && loadFromMemory(bytes.data(), bytes.size());
}

bool cCornerSegment::loadFromMemory(const uint8_t* data, uint64_t size)
{
    clear();
    if (!data || size < kHEADER_BYTES)
        return false;
    // The version is written but not checked. The count is held against the records present,
    // so that a damaged count can neither size a huge allocation nor leave zero records behind.
    const int32_t stored = nuvo::loadLE<int32_t>(data + 4);
    // Dividing the space avoids overflow in a product. With 28 bytes, (28 - 8) / 8 allows two
    // records: a count of 3 is refused, and the four spare bytes are ignored.
    if (stored < 0 || uint64_t(stored) > (size - kHEADER_BYTES) / kRECORD_BYTES)
        return false;
    corners = new CORNER[size_t(stored)];
    for (int32_t i = 0; i < stored; ++i) {
        const uint8_t* record = data + kHEADER_BYTES + size_t(i) * kRECORD_BYTES;
        corners[i] = {nuvo::loadLE<int16_t>(record), nuvo::loadLE<int16_t>(record + 2),
                      nuvo::loadLE<int16_t>(record + 4), nuvo::loadLE<int16_t>(record + 6)};
    }
    count = stored;
    return true;
}

bool cCornerSegment::save(const char* path) const
{
    std::vector<uint8_t> bytes(kHEADER_BYTES + size_t(count) * kRECORD_BYTES);
    nuvo::storeLE<uint32_t>(bytes.data(), kVERSION);
    nuvo::storeLE<int32_t>(bytes.data() + 4, count);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* record = bytes.data() + kHEADER_BYTES + size_t(i) * kRECORD_BYTES;
        nuvo::storeLE<int16_t>(record, corners[i].side);
        nuvo::storeLE<int16_t>(record + 2, corners[i].start);
        nuvo::storeLE<int16_t>(record + 4, corners[i].end);
        nuvo::storeLE<int16_t>(record + 6, corners[i].apex);
    }
    FILE* file = cFileUtil::fopen(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered bytes, so a write failure may show only here. The file is closed
    // even after a short write.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

void cCornerSegment::assign(const CORNER* records, int32_t recordCount)
{
    // The old array is freed before the copy, so records must not point into this table.
    clear();
    if (!records || recordCount <= 0)
        return;
    corners = new CORNER[size_t(recordCount)];
    std::memcpy(corners, records, size_t(recordCount) * sizeof(CORNER));
    count = recordCount;
}

// The scans take the records to be in path order. With corners 10–20 and 40–50, index 30 gives the
// second going forward and the first in reverse. The result points into the table, so the next
// load or assign invalidates it.
cCornerSegment::CORNER* cCornerSegment::getNextCorner(long index, COURSE_DIRECTION direction) const
{
    if (direction == 1) {
        for (int32_t i = 0; i < count; ++i)
            if (corners[i].end >= index)
                return &corners[i];
        return nullptr;
    }
    for (int32_t i = count - 1; i >= 0; --i)
        if (corners[i].start <= index)
            return &corners[i];
    return nullptr;
}
