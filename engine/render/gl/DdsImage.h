#pragma once
// Reading of DDS images (the DirectDraw Surface layout) without GL: the header, the pixel format
// the engine accepts and its GL values, and where every level of every face lies in the block.
// Everything read from the header is checked against the block before a level is handed to GL.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ko::dds {

enum : uint32_t {
    kHEADER_SIZE = 128,
    kMAX_DIMENSION = 4096, // no texture of the renderer is larger
    kMAX_LEVELS = 32,      // every level of a kMAX_DIMENSION chain fits, and shifts stay defined
    kMAX_FACES = 6,
    kFLAG_MIPMAP_COUNT = 0x20000,
    kCAPS2_CUBEMAP = 0x200,
    kPIXEL_FOURCC_ONLY = 4,
};

enum Kind { KIND_UNCOMPRESSED, KIND_COMPRESSED, KIND_FLOAT };

enum Result {
    RESULT_OK = 0,
    RESULT_NOT_DDS,            // no "DDS " magic
    RESULT_SHORT_HEADER,       // fewer than 128 bytes
    RESULT_BAD_DIMENSIONS,     // width or height 0 or above kMAX_DIMENSION
    RESULT_TOO_MANY_LEVELS,    // more than kMAX_LEVELS mip levels
    RESULT_UNSUPPORTED_FORMAT, // a pixel format the engine does not take
    RESULT_NO_HALF_FLOAT,      // 16-bit float texels without half-float pixel support
    RESULT_CUBE_NOT_SQUARE,
    RESULT_TRUNCATED, // the block ends before a level the header describes
};

// The header fields the reader uses (little-endian words at their file offsets).
struct Header
{
    uint32_t flags;       // 8
    uint32_t height;      // 12
    uint32_t width;       // 16
    uint32_t mipCount;    // 28
    uint32_t pixelFlags;  // 80
    uint32_t fourCC;      // 84
    uint32_t rgbBitCount; // 88
    uint32_t redMask;     // 92
    uint32_t greenMask;   // 96
    uint32_t blueMask;    // 100
    uint32_t alphaMask;   // 104
    uint32_t caps2;       // 112
};

// Support of the GL for the floating-point formats.
struct Caps
{
    bool halfFloatPixel;
    bool textureFloat;
};

struct Level
{
    uint32_t face;
    uint32_t level;
    uint32_t width;
    uint32_t height;
    size_t offset; // from the start of the block
    size_t size;   // bytes handed to GL (the stored level may be padded after it)
    bool upload;   // false: the level is stepped over only
};

struct Image
{
    Header header;
    bool cube;
    uint32_t faces;
    uint32_t levelCount; // the level count n as the header gives it
    Kind kind;
    uint32_t internalFormat;
    uint32_t format;    // GL pixel format (uncompressed, float)
    uint32_t type;      // GL data type (uncompressed, float)
    uint32_t blockSize; // bytes of one 4 by 4 block of texels
    Level levels[kMAX_FACES * kMAX_LEVELS];
    uint32_t levelRecords;
    uint32_t uploads; // records with upload set
    int32_t maxLevel; // GL_TEXTURE_MAX_LEVEL to set
};

// True when the block begins with the "DDS " magic.
bool hasMagic(const void* data, size_t size);
// RESULT_NOT_DDS, RESULT_SHORT_HEADER or RESULT_OK.
Result readHeader(const void* data, size_t size, Header* out);
// A whole image in a block of size bytes, as texture creation uploads it.
Result describeImage(const void* data, size_t size, const Caps& caps, Image* out);
// Only a header, as empty-texture creation gives every level storage; data is not looked at.
// Writes out->header, levelCount and the dimensions before a format is refused.
Result describeStorage(const void* header, size_t size, Image* out);
const char* resultText(Result result);

// A whole 32-bit uncompressed image (A8R8G8B8, one level, top row first) of width x height
// RGBA texels, rows given top first or, with bottomUp, bottom first as GL reads a frame. Empty
// for a dimension of 0 or above kMAX_DIMENSION, or null pixels.
std::vector<uint8_t> encodeA8R8G8B8(uint32_t width, uint32_t height, const uint8_t* rgba,
                                    bool bottomUp);

} // namespace ko::dds
