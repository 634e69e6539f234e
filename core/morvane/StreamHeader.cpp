#include "core/morvane/StreamHeader.h"

#include "core/nuvoset/ByteOrder.h"

#include <cstring>

namespace morvane {

uint32_t readStreamMagic(const void* bytes, size_t size)
{
    unsigned char word[4] = {0, 0, 0, 0};
    if (bytes)
        std::memcpy(word, bytes, size < 4 ? size : 4);
    return nuvo::loadLE<uint32_t>(word);
}

bool isStreamMagic(uint32_t word)
{
    return word == StreamHeader::MAGIC || nuvo::swap32(word) == StreamHeader::MAGIC;
}

StreamHeader::Result parseStreamHeader(const void* bytes, size_t size, StreamHeader* header)
{
    if (!bytes || size < 4)
        return StreamHeader::RESULT_BAD_MAGIC;
    const uint32_t magic = readStreamMagic(bytes, size);
    if (!isStreamMagic(magic))
        return StreamHeader::RESULT_BAD_MAGIC;
    if (size < StreamHeader::SIZE)
        return StreamHeader::RESULT_SHORT;
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    const bool big = magic != StreamHeader::MAGIC;
    header->bigEndian = big;
    header->version = nuvo::load<uint16_t>(b + 4, big);
    header->reserved = nuvo::load<uint16_t>(b + 6, big);
    header->bodySize = nuvo::load<uint32_t>(b + 8, big);
    header->bodyCrc = nuvo::load<uint32_t>(b + 12, big);
    return StreamHeader::RESULT_OK;
}

} // namespace morvane
