#pragma once
// The 16 bytes that open a serialised object stream: the magic "QKRX" ("XRKQ" when the stream is
// big-endian), version, reserved word, body size and the CRC of the body, each in the stream's
// order. The body follows; stream length is header plus body.
#include <cstddef>
#include <cstdint>

namespace morvane {

struct StreamHeader
{
    enum : unsigned { SIZE = 16 };
    // The magic of a little-endian stream read as a little-endian word.
    enum : uint32_t { MAGIC = 0x58524B51u };
    enum Result {
        RESULT_OK = 0,
        RESULT_BAD_MAGIC, // fewer than 4 bytes, or not a magic of either order
        RESULT_SHORT,     // the magic is right but the 16 bytes are not all there
    };

    bool bigEndian = false;
    uint16_t version = 0;
    uint16_t reserved = 0;
    uint32_t bodySize = 0;
    uint32_t bodyCrc = 0;

    uint64_t getStreamSize() const { return uint64_t(SIZE) + bodySize; }
};

// The first four bytes as a little-endian word; bytes missing from a shorter buffer read as 0.
uint32_t readStreamMagic(const void* bytes, size_t size);
// True for the magic of either order.
bool isStreamMagic(uint32_t word);
// Checks the magic first, then that the whole header is there; fills header only on success.
// The version and the reserved word are given as they stand: no reader refuses a stream by them.
StreamHeader::Result parseStreamHeader(const void* bytes, size_t size, StreamHeader* header);

} // namespace morvane
