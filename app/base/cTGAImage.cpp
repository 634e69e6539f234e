/*
 * Loads a TGA image into separate heap copies of its id, colour map and pixels, beside a decoded
 * header. The path overload reads the whole file into memory and passes it to the memory overload,
 * which decodes the header and then moves one offset through the blocks in stored order. Both
 * overloads start with destroy, so an object can be loaded again, and a failed load leaves it
 * empty.
 */
#include "app/base/cTGAImage.h"

#include "app/base/cFileUtil.h"
#include "core/nuvoset/ByteOrder.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A copy of the next `bytes` bytes; null (nothing taken) when fewer are left.
uint8_t* take(const unsigned char* data, uint64_t size, uint64_t* at, uint64_t bytes)
{
    // The offset never passes size, so this subtraction cannot wrap, whereas adding a large count
    // to the offset could.
    if (bytes > size - *at)
        return nullptr;
    uint8_t* copy = new uint8_t[bytes];
    std::memcpy(copy, data + *at, bytes);
    *at += bytes;
    return copy;
}

} // namespace

bool cTGAImage::initialize(const char* path)
{
    destroy();
    FILE* file = cFileUtil::fopen(path, "rb");
    if (!file)
        return false;
    std::vector<unsigned char> bytes;
    unsigned char block[16384];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    // fread returns 0 at the end of the file and on an error alike, so the stream is asked which
    // it was before fclose ends it.
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    if (!read)
        return false;
    return initialize(bytes.data(), bytes.size());
}

bool cTGAImage::initialize(const unsigned char* data, unsigned long size)
{
    destroy();
    if (!data || size < kHEADER_BYTES)
        return false;
    header.idLength = data[0];
    header.colorMapType = data[1];
    header.imageType = data[2];
    header.colorMapFirstEntry = nuvo::loadLE<uint16_t>(data + 3);
    header.colorMapLength = nuvo::loadLE<uint16_t>(data + 5);
    header.colorMapEntrySize = data[7];
    header.xOrigin = nuvo::loadLE<uint16_t>(data + 8);
    header.yOrigin = nuvo::loadLE<uint16_t>(data + 10);
    header.width = nuvo::loadLE<uint16_t>(data + 12);
    header.height = nuvo::loadLE<uint16_t>(data + 14);
    header.pixelDepth = data[16];
    header.imageDescriptor = data[17];

    // Sizes in 64 bits: width x height x depth reaches 2^40 and must be held against the bytes
    // present before anything is allocated.
    uint64_t at = kHEADER_BYTES;
    if (header.idLength != 0) {
        imageID = take(data, size, &at, header.idLength);
        if (!imageID) {
            destroy();
            return false;
        }
    }
    if (header.colorMapType != 0) {
        // The entry size is in bits: 256 entries of 24 bits take 768 bytes. The largest 16-bit
        // count and 8-bit size stay far below the int32 limit.
        const uint64_t bytes = uint64_t(header.colorMapLength) * header.colorMapEntrySize / 8;
        if (bytes != 0) {
            colorMapData = take(data, size, &at, bytes);
            if (!colorMapData) {
                destroy();
                return false;
            }
            colorMapDataBytes = static_cast<int32_t>(bytes);
        }
    }
    const uint64_t bits = uint64_t(header.width) * header.height * header.pixelDepth;
    // An image with a zero width, height or depth still loads, with a null pixel buffer and a
    // count of 0.
    if (bits >= 8) {
        const uint64_t bytes = bits / 8;
        // The byte count is kept as int32.
        if (bytes > uint64_t(INT32_MAX) || !(imageData = take(data, size, &at, bytes))) {
            destroy();
            return false;
        }
        imageDataBytes = static_cast<int32_t>(bytes);
    }
    return true;
}

void cTGAImage::destroy()
{
    delete[] imageData;
    delete[] colorMapData;
    delete[] imageID;
    header = FileHeader{};
    imageID = nullptr;
    colorMapData = nullptr;
    colorMapDataBytes = 0;
    imageData = nullptr;
    imageDataBytes = 0;
}
