#pragma once
// Builds DDS images for the tests: a 128-byte header from a few fields, followed by level data.
#include <cstdint>
#include <cstring>
#include <vector>

namespace ddstest {

const uint32_t kDXT1 = 0x31545844;
const uint32_t kDXT2 = 0x32545844;
const uint32_t kDXT3 = 0x33545844;
const uint32_t kDXT4 = 0x34545844;
const uint32_t kDXT5 = 0x35545844;
const uint32_t kMipCountFlag = 0x20000;
const uint32_t kCubeMap = 0x200;

struct Fields
{
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t mipCount = 1;
    uint32_t flags = kMipCountFlag;
    uint32_t pixelFlags = 0x41; // RGB with alpha
    uint32_t fourCC = 0;
    uint32_t bitCount = 32;
    uint32_t redMask = 0xFF0000;
    uint32_t greenMask = 0xFF00;
    uint32_t blueMask = 0xFF;
    uint32_t alphaMask = 0xFF000000;
    uint32_t caps2 = 0;
};

inline void putWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(value >> (8 * i));
}

inline std::vector<uint8_t> header(const Fields& s)
{
    std::vector<uint8_t> bytes(128, 0);
    std::memcpy(bytes.data(), "DDS ", 4);
    putWord(bytes, 4, 124);
    putWord(bytes, 8, s.flags);
    putWord(bytes, 12, s.height);
    putWord(bytes, 16, s.width);
    putWord(bytes, 28, s.mipCount);
    putWord(bytes, 76, 32);
    putWord(bytes, 80, s.pixelFlags);
    putWord(bytes, 84, s.fourCC);
    putWord(bytes, 88, s.bitCount);
    putWord(bytes, 92, s.redMask);
    putWord(bytes, 96, s.greenMask);
    putWord(bytes, 100, s.blueMask);
    putWord(bytes, 104, s.alphaMask);
    putWord(bytes, 112, s.caps2);
    return bytes;
}

// An uncompressed 4 by 4 image of bitCount bits per texel and these channel masks.
inline Fields uncompressed(uint32_t bitCount, uint32_t alphaMask, uint32_t redMask,
                           uint32_t greenMask, uint32_t blueMask)
{
    Fields s;
    s.bitCount = bitCount;
    s.alphaMask = alphaMask;
    s.redMask = redMask;
    s.greenMask = greenMask;
    s.blueMask = blueMask;
    return s;
}

inline Fields compressed(uint32_t fourCC, uint32_t width, uint32_t height, uint32_t mips)
{
    Fields s;
    s.width = width;
    s.height = height;
    s.mipCount = mips;
    s.pixelFlags = 4;
    s.fourCC = fourCC;
    s.bitCount = 0;
    s.redMask = s.greenMask = s.blueMask = s.alphaMask = 0;
    return s;
}

inline Fields floating(uint32_t code, uint32_t width, uint32_t height, uint32_t mips)
{
    return compressed(code, width, height, mips);
}

// A solid DXT1 block: both end colours the same 5:6:5 value, every index 0.
inline void appendDxt1Block(std::vector<uint8_t>& out, uint16_t colour565)
{
    const uint8_t block[8] = {uint8_t(colour565),
                              uint8_t(colour565 >> 8),
                              uint8_t(colour565),
                              uint8_t(colour565 >> 8),
                              0,
                              0,
                              0,
                              0};
    out.insert(out.end(), block, block + 8);
}

// A DXT3 block: explicit 4-bit alpha for every texel, then a solid colour block.
inline void appendDxt3Block(std::vector<uint8_t>& out, uint8_t alpha4, uint16_t colour565)
{
    const uint8_t nibbles = uint8_t(alpha4 << 4 | alpha4);
    for (int i = 0; i < 8; ++i)
        out.push_back(nibbles);
    appendDxt1Block(out, colour565);
}

// A DXT5 block: both alpha end points the same, every alpha index 0, then a solid colour block.
inline void appendDxt5Block(std::vector<uint8_t>& out, uint8_t alpha, uint16_t colour565)
{
    const uint8_t block[8] = {alpha, alpha, 0, 0, 0, 0, 0, 0};
    out.insert(out.end(), block, block + 8);
    appendDxt1Block(out, colour565);
}

// Appends a compressed level of w by h texels made of solid blocks, at least one block, padded to 4.
template <typename AppendBlock>
void appendCompressedLevel(std::vector<uint8_t>& out, uint32_t w, uint32_t h, AppendBlock block)
{
    uint32_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
    if (blocks == 0)
        blocks = 1;
    for (uint32_t i = 0; i < blocks; ++i)
        block(out);
    while (out.size() % 4)
        out.push_back(0);
}

} // namespace ddstest
