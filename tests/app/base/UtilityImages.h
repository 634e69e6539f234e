#pragma once
// Images of the small utilities' files, made by the tests for their cases and for the fuzz seeds
// (CorpusTest.cpp): TGA files and corner files.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/nuvoset/ByteOrder.h"

namespace app_base_test {

using Bytes = std::vector<uint8_t>;

struct TgaShape
{
    uint8_t idLength;
    uint8_t colorMapType;
    uint8_t imageType;
    uint16_t colorMapLength;
    uint8_t colorMapEntrySize;
    uint16_t width;
    uint16_t height;
    uint8_t pixelDepth;
};

// A TGA file of the given shape whose id, colour map and pixels are a counting pattern; `cut`
// bytes are left off its end.
inline Bytes tgaImage(const TgaShape& s, size_t cut = 0)
{
    Bytes out(18);
    out[0] = s.idLength;
    out[1] = s.colorMapType;
    out[2] = s.imageType;
    nuvo::storeLE<uint16_t>(out.data() + 3, 0);
    nuvo::storeLE<uint16_t>(out.data() + 5, s.colorMapLength);
    out[7] = s.colorMapEntrySize;
    nuvo::storeLE<uint16_t>(out.data() + 8, 3);
    nuvo::storeLE<uint16_t>(out.data() + 10, 4);
    nuvo::storeLE<uint16_t>(out.data() + 12, s.width);
    nuvo::storeLE<uint16_t>(out.data() + 14, s.height);
    out[16] = s.pixelDepth;
    out[17] = 0x28;
    uint64_t body = s.idLength;
    if (s.colorMapType != 0)
        body += uint64_t(s.colorMapLength) * s.colorMapEntrySize / 8;
    const uint64_t bits = uint64_t(s.width) * s.height * s.pixelDepth;
    if (bits >= 8)
        body += bits / 8;
    // Only the bytes kept are made: a cut header of a huge image declares terabytes.
    const uint64_t total = 18 + body;
    const uint64_t kept = total - std::min<uint64_t>(cut, total);
    for (uint64_t i = 0; i + 18 < kept; ++i)
        out.push_back(uint8_t(i * 7 + 1));
    out.resize(size_t(kept));
    return out;
}

struct Corner
{
    int16_t side;
    int16_t start;
    int16_t end;
    int16_t apex;
};

// A corner file of the records, with a stored count that may differ from the records present.
inline Bytes cornerFile(const std::vector<Corner>& corners, int32_t storedCount)
{
    Bytes out(8 + corners.size() * 8);
    nuvo::storeLE<uint32_t>(out.data(), 0x00010000);
    nuvo::storeLE<int32_t>(out.data() + 4, storedCount);
    for (size_t i = 0; i < corners.size(); ++i) {
        uint8_t* r = out.data() + 8 + i * 8;
        nuvo::storeLE<int16_t>(r, corners[i].side);
        nuvo::storeLE<int16_t>(r + 2, corners[i].start);
        nuvo::storeLE<int16_t>(r + 4, corners[i].end);
        nuvo::storeLE<int16_t>(r + 6, corners[i].apex);
    }
    return out;
}

inline Bytes cornerFile(const std::vector<Corner>& corners)
{
    return cornerFile(corners, int32_t(corners.size()));
}

} // namespace app_base_test
