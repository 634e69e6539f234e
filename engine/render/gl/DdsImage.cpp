// Works out from a DDS header which GL format an image has and which mip levels it holds, and can
// also write a simple DDS image; it makes no GL call itself. describeImage and describeStorage
// both start with checkCommon, which clears the Image and bounds its face and level counts. A
// format step then fills in the GL values and block size, and a layout loop records the levels
// through addLevel. That order matters, because the loops and the fixed level array rely on the
// bounds already checked.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/render/gl/DdsImage.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "core/nuvoset/ByteOrder.h"

namespace ko::dds {
namespace {

const uint32_t kMagic = 0x20534444; // "DDS "
const uint32_t kFourCC_DXT1 = 0x31545844;
const uint32_t kFourCC_DXT3 = 0x33545844;
const uint32_t kFourCC_DXT5 = 0x35545844;
const uint32_t kFloatCode_RGBA16F = 113; // 'q': four 16-bit floats, in the first byte alone
const uint32_t kFloatCode_RGBA32F = 116; // 't': four 32-bit floats

// Uncompressed formats, matched on all four masks at once; first match wins. bytesPerTexel is what
// GL reads for the format and type, which the stored bit count must agree with.
struct PixelRow
{
    uint32_t alphaMask, redMask, greenMask, blueMask;
    uint32_t internalFormat, format, type;
    uint32_t bytesPerTexel;
};

// No row has four zero masks, so a header without masks never matches here. The packed BGRA types
// read a texel as one integer: 0xFF000000, 0xFF0000, 0xFF00, 0xFF is alpha in the top byte and
// blue in the lowest. The last row puts a two-channel 16-bit texel into luminance (low half) and
// alpha (high half).
const PixelRow kPixelTable[] = {
    {0, 0xE0, 0x1C, 0x03, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, 1},
    {0xFF, 0, 0, 0, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 1},
    {0, 0xF800, 0x7E0, 0x1F, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2},
    {0, 0x7C00, 0x3E0, 0x1F, GL_RGB, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2},
    {0x8000, 0x7C00, 0x3E0, 0x1F, GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2},
    {0xF000, 0xF00, 0xF0, 0xF, GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2},
    {0, 0xF00, 0xF0, 0xF, GL_RGB, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2},
    {0xFF000000, 0xFF0000, 0xFF00, 0xFF, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4},
    {0, 0xFF0000, 0xFF00, 0xFF, GL_RGB, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4},
    {0xC0000000, 0x3FF00000, 0xFFC00, 0x3FF, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, 4},
    {0, 0xFF, 0, 0, GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1},
    {0xFF00, 0xFF, 0, 0, GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2},
    {0, 0xFFFF, 0xFFFF0000, 0, GL_LUMINANCE16_ALPHA16, GL_LUMINANCE_ALPHA, GL_UNSIGNED_SHORT, 4},
};

// Does no bounds check: the caller must know that offset + 4 bytes exist.
uint32_t word(const uint8_t* p, size_t offset)
{
    return nuvo::loadLE<uint32_t>(p + offset);
}

const PixelRow* findPixelRow(const Header& h)
{
    for (const PixelRow& row : kPixelTable)
        if (row.alphaMask == h.alphaMask && row.redMask == h.redMask && row.greenMask == h.greenMask
            && row.blueMask == h.blueMask)
            return &row;
    return nullptr;
}

// Rounds up to a multiple of 4: 5 becomes 8, while 8 and 0 stay as they are.
size_t padTo4(size_t n)
{
    return (n + 3) & ~size_t(3);
}

// Without the flag a count of 0 means one level, but a count that is present is still used. With
// the flag the count is taken as stored.
uint32_t levelCountOf(const Header& h)
{
    if (!(h.flags & kFLAG_MIPMAP_COUNT))
        return h.mipCount ? h.mipCount : 1;
    return h.mipCount;
}

// Levels of a full mip chain for the larger dimension.
uint32_t naturalLevels(uint32_t width, uint32_t height)
{
    uint32_t larger = width > height ? width : height;
    uint32_t n = 1;
    // 300 by 20 halves as 300, 150, 75, 37, 18, 9, 4, 2, 1, which makes 9 levels.
    while (larger > 1) {
        larger >>= 1;
        ++n;
    }
    return n;
}

// The header, cube flag, faces and levelCount are written before the size checks, so they can be
// read even from an image refused for its dimensions or level count.
Result checkCommon(const void* data, size_t size, Image* out)
{
    std::memset(out, 0, sizeof(*out));
    out->maxLevel = -1;
    Result r = readHeader(data, size, &out->header);
    if (r != RESULT_OK)
        return r;
    const Header& h = out->header;
    out->cube = (h.caps2 & kCAPS2_CUBEMAP) != 0;
    out->faces = out->cube ? uint32_t(kMAX_FACES) : 1u;
    out->levelCount = levelCountOf(h);
    if (h.width == 0 || h.height == 0 || h.width > kMAX_DIMENSION || h.height > kMAX_DIMENSION)
        return RESULT_BAD_DIMENSIONS;
    // Keeps the level index below 32, so that shifting a 32-bit dimension by it stays defined, and
    // keeps the records within the 6 * 32 entries of the level array.
    if (out->levelCount > kMAX_LEVELS)
        return RESULT_TOO_MANY_LEVELS;
    if (out->cube && h.width != h.height)
        return RESULT_CUBE_NOT_SQUARE;
    return RESULT_OK;
}

// Appends without a bound check; it depends on checkCommon having limited faces and levelCount and
// on each face and level being added once.
void addLevel(Image* out, uint32_t face, uint32_t level, uint32_t w, uint32_t h, size_t offset,
              size_t size, bool upload)
{
    Level& l = out->levels[out->levelRecords++];
    l = {face, level, w, h, offset, size, upload};
    if (upload)
        ++out->uploads;
}

// Compressed and float levels: a 2D image stops at the first level narrower or lower than 4
// texels; a cube map steps over every level of every face (a level of height 0 counts as one
// row) and uploads those of at least 4 by 4.
Result layoutBlockLevels(Image* out, size_t size, uint32_t bitsPerTexel, uint32_t minBytes,
                         bool pad)
{
    const Header& h = out->header;
    size_t offset = kHEADER_SIZE;
    // Starts one past the last level, so that a cube map with no skipped level gets maxLevel =
    // levelCount - 1.
    uint32_t lowestNotUploaded = out->levelCount;
    for (uint32_t face = 0; face < out->faces; ++face) {
        for (uint32_t i = 0; i < out->levelCount; ++i) {
            uint32_t w = h.width >> i ? h.width >> i : 1;
            // Unlike the width, the height is not raised to 1 here, because the upload test needs
            // to see a height that has shifted down to 0.
            uint32_t hr = h.height >> i;
            bool upload = hr != 0 && w >= 4 && hr >= 4;
            // A 2D image has a single face, so leaving the inner loop ends the layout; the levels
            // left out are not checked against the block size.
            if (!out->cube && !upload)
                break;
            uint32_t rows = hr ? hr : 1;
            // For DXT1 at 4 bits per texel, 8 by 8 gives 32 bytes; 2 by 2 gives 2 bytes and is
            // raised to the 8 of one block. Even 4096 by 4096 at 128 bits is 2^31 before the
            // division, which fits 32 bits.
            size_t bytes = size_t(w) * rows * bitsPerTexel / 8;
            if (bytes < minBytes)
                bytes = minBytes;
            size_t stored = pad ? padTo4(bytes) : bytes;
            // Comparing with the bytes that remain avoids a sum that could wrap, and testing
            // offset first keeps the subtraction from going below 0.
            if (offset > size || size - offset < stored)
                return RESULT_TRUNCATED;
            addLevel(out, face, i, w, rows, offset, bytes, upload);
            if (!upload && i < lowestNotUploaded)
                lowestNotUploaded = i;
            // Advances by the padded size, while the record keeps the unpadded one for GL. Skipped
            // cube levels advance too, otherwise the next face would start at the wrong place.
            offset += stored;
        }
    }
    if (out->cube) {
        // Uploads count all six faces, so they cannot give the level here. A 16 by 16 cube with 5
        // levels skips 2 by 2 and 1 by 1; the lowest skipped level is 3 and maxLevel is 2.
        out->maxLevel = int32_t(lowestNotUploaded) - 1;
    } else {
        out->maxLevel = int32_t(out->uploads) - 1;
    }
    return RESULT_OK;
}

// Uncompressed levels: every level of every face, each padded to 4 bytes. Levels past the full
// chain are stepped over, not uploaded: GL has no such level.
Result layoutPlainLevels(Image* out, size_t size, uint32_t bytesPerTexel, bool checkData)
{
    const Header& h = out->header;
    // A 4 by 4 image has a chain of 3, so with 5 stored levels it gets 5 records, uploads levels 0
    // to 2 and ends with maxLevel 2.
    const uint32_t chain = naturalLevels(h.width, h.height);
    size_t offset = kHEADER_SIZE;
    for (uint32_t face = 0; face < out->faces; ++face) {
        for (uint32_t i = 0; i < out->levelCount; ++i) {
            uint32_t w = h.width >> i ? h.width >> i : 1;
            uint32_t hh = h.height >> i ? h.height >> i : 1;
            size_t bytes = size_t(w) * hh * bytesPerTexel;
            size_t stored = padTo4(bytes);
            // With checkData false only a header is at hand, so the offsets are still computed but
            // not compared with size.
            if (checkData && (offset > size || size - offset < stored))
                return RESULT_TRUNCATED;
            addLevel(out, face, i, w, hh, offset, bytes, i < chain);
            offset += stored;
        }
    }
    uint32_t uploadedLevels = out->levelCount < chain ? out->levelCount : chain;
    out->maxLevel = int32_t(uploadedLevels) - 1;
    return RESULT_OK;
}

} // namespace

// Null or fewer than 4 bytes gives false without reading anything.
bool hasMagic(const void* data, size_t size)
{
    return data && size >= 4 && word(static_cast<const uint8_t*>(data), 0) == kMagic;
}

// The magic is tested before the length, so a short block that is not DDS reports RESULT_NOT_DDS.
// On failure out is left untouched. The furthest word read ends at byte 116, within the 128
// required.
Result readHeader(const void* data, size_t size, Header* out)
{
    if (!hasMagic(data, size))
        return RESULT_NOT_DDS;
    if (size < kHEADER_SIZE)
        return RESULT_SHORT_HEADER;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out->flags = word(p, 8);
    out->height = word(p, 12);
    out->width = word(p, 16);
    out->mipCount = word(p, 28);
    out->pixelFlags = word(p, 80);
    out->fourCC = word(p, 84);
    out->rgbBitCount = word(p, 88);
    out->redMask = word(p, 92);
    out->greenMask = word(p, 96);
    out->blueMask = word(p, 100);
    out->alphaMask = word(p, 104);
    out->caps2 = word(p, 112);
    return RESULT_OK;
}

namespace {

// The S3TC formats by their four-character code. Records kind, GL format and the bytes of one
// 4 by 4 block (also the least a level takes); false for any other code.
bool takeCompressed(Image* out, uint32_t* bitsPerTexel)
{
    // Nothing is written before a code matches, so the caller can go on to try the float formats
    // after a false.
    const Header& h = out->header;
    uint32_t internalFormat = 0;
    if (h.fourCC == kFourCC_DXT1)
        internalFormat = h.rgbBitCount == 24 ? GL_COMPRESSED_RGB_S3TC_DXT1_EXT
                                             : GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    else if (h.fourCC == kFourCC_DXT3)
        internalFormat = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    else if (h.fourCC == kFourCC_DXT5)
        internalFormat = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    else
        return false;
    const bool dxt1 = h.fourCC == kFourCC_DXT1;
    out->kind = KIND_COMPRESSED;
    out->internalFormat = internalFormat;
    // A block covers 16 texels, so 8 bytes make 4 bits per texel and 16 bytes make 8.
    out->blockSize = dxt1 ? 8 : 16;
    *bitsPerTexel = dxt1 ? 4 : 8;
    return true;
}

// Four 16-bit or four 32-bit floats per texel, by the code in the first byte; stored as floats
// where the GL has float textures, else converted by GL to its own RGBA. False for any other code.
bool takeFloat(Image* out, bool textureFloat, uint32_t* bytesPerTexel)
{
    // The upper three bytes are ignored. The DXT codes have 0x44 (68) in this byte and so cannot
    // be mistaken for 113 or 116.
    const uint32_t code = out->header.fourCC & 0xFF;
    if (code != kFloatCode_RGBA16F && code != kFloatCode_RGBA32F)
        return false;
    const bool half = code == kFloatCode_RGBA16F;
    out->kind = KIND_FLOAT;
    out->format = GL_RGBA;
    out->type = half ? GL_HALF_FLOAT_ARB : GL_FLOAT;
    if (textureFloat)
        out->internalFormat = half ? GL_RGBA16F_ARB : GL_RGBA32F_ARB;
    else
        out->internalFormat = GL_RGBA;
    *bytesPerTexel = half ? 8 : 16;
    // 16 texels of 8 or 16 bytes give a block of 128 or 256 bytes.
    out->blockSize = *bytesPerTexel * 16;
    return true;
}

void takePlain(Image* out, const PixelRow& row)
{
    out->kind = KIND_UNCOMPRESSED;
    out->internalFormat = row.internalFormat;
    out->format = row.format;
    out->type = row.type;
    out->blockSize = row.bytesPerTexel * 16;
}

} // namespace

Result describeImage(const void* data, size_t size, const Caps& caps, Image* out)
{
    Result r = checkCommon(data, size, out);
    if (r != RESULT_OK)
        return r;
    const Header& h = out->header;

    // An exact comparison: if other flag bits are set as well, the image is matched by its masks
    // instead.
    if (h.pixelFlags == kPIXEL_FOURCC_ONLY) {
        uint32_t bits = 0;
        if (takeCompressed(out, &bits))
            return layoutBlockLevels(out, size, bits, out->blockSize, true);
        // Tested before takeFloat so that the missing support gets its own result. Only the 16-bit
        // code needs it; 32-bit floats pass whatever caps says.
        if ((h.fourCC & 0xFF) == kFloatCode_RGBA16F && !caps.halfFloatPixel)
            return RESULT_NO_HALF_FLOAT;
        uint32_t bytesPerTexel = 0;
        // No minimum or padding is needed, since texels of 8 or 16 bytes always end on a multiple
        // of 4.
        if (takeFloat(out, caps.textureFloat, &bytesPerTexel))
            return layoutBlockLevels(out, size, bytesPerTexel * 8, 0, false);
        return RESULT_UNSUPPORTED_FORMAT;
    }

    if (h.rgbBitCount != 8 && h.rgbBitCount != 16 && h.rgbBitCount != 32)
        return RESULT_UNSUPPORTED_FORMAT;
    const uint32_t bytesPerTexel = h.rgbBitCount / 8;
    const PixelRow* row = findPixelRow(h);
    // Matching masks alone are not enough: a red mask of 0xFF with a bit count of 32 would be laid
    // out at 4 bytes per texel while GL reads 1.
    if (!row || row->bytesPerTexel != bytesPerTexel)
        return RESULT_UNSUPPORTED_FORMAT;
    takePlain(out, *row);
    return layoutPlainLevels(out, size, bytesPerTexel, true);
}

Result describeStorage(const void* header, size_t size, Image* out)
{
    Result r = checkCommon(header, size, out);
    if (r != RESULT_OK)
        return r;
    const Header& h = out->header;
    const uint32_t code = h.fourCC & 0xFF;

    // Float codes join the uncompressed path here, so their storage covers the full chain down to
    // 1 by 1, whereas describeImage stops or skips below 4 texels.
    if (h.pixelFlags != kPIXEL_FOURCC_ONLY || code == kFloatCode_RGBA16F
        || code == kFloatCode_RGBA32F) {
        // A bit count of 0 is let through for float headers, because takeFloat replaces
        // bytesPerTexel with 8 or 16.
        if (h.rgbBitCount != 0 && h.rgbBitCount != 8 && h.rgbBitCount != 16 && h.rgbBitCount != 32)
            return RESULT_UNSUPPORTED_FORMAT;
        uint32_t bytesPerTexel = h.rgbBitCount / 8;
        if (const PixelRow* row = findPixelRow(h)) {
            // A bit count of 0 would make a block of 0 bytes, which callers divide by.
            if (row->bytesPerTexel != bytesPerTexel)
                return RESULT_UNSUPPORTED_FORMAT;
            takePlain(out, *row);
        } else if (!takeFloat(out, true, &bytesPerTexel)) {
            // The float attempt passes true for float textures, so the internal format is a float
            // one without any look at the GL's support.
            return RESULT_UNSUPPORTED_FORMAT;
        }
        return layoutPlainLevels(out, size, bytesPerTexel, false);
    }

    uint32_t bits = 0;
    if (!takeCompressed(out, &bits))
        return RESULT_UNSUPPORTED_FORMAT;
    const uint32_t minBytes = out->blockSize;
    // Every face gets the levels of at least 4 by 4 from level 0 on; nothing is stepped over.
    for (uint32_t face = 0; face < out->faces; ++face) {
        for (uint32_t i = 0; i < out->levelCount; ++i) {
            uint32_t w = h.width >> i ? h.width >> i : 1;
            uint32_t hr = h.height >> i;
            // Ends only this face. All faces have the same dimensions, so each one stops at the
            // same level.
            if (hr == 0 || w < 4 || hr < 4)
                break;
            size_t bytes = size_t(w) * hr * bits / 8;
            if (bytes < minBytes)
                bytes = minBytes;
            // The offset is 0 because there is no data to point at; only the dimensions and size
            // of the record mean something.
            addLevel(out, face, i, w, hr, 0, bytes, true);
        }
    }
    // Dividing by the faces gives the levels per face: a 16 by 16 cube with 5 levels has 18
    // uploads, 18 / 6 = 3, so maxLevel is 2.
    out->maxLevel = int32_t(out->uploads / out->faces) - 1;
    return RESULT_OK;
}

// Returns string literals, which the caller must not free; a value outside the enum gives
// "unknown".
const char* resultText(Result result)
{
    switch (result) {
    case RESULT_OK:
        return "ok";
    case RESULT_NOT_DDS:
        return "not a DDS image";
    case RESULT_SHORT_HEADER:
        return "the DDS header is cut short";
    case RESULT_BAD_DIMENSIONS:
        return "width or height is 0 or too large";
    case RESULT_TOO_MANY_LEVELS:
        return "too many mip levels";
    case RESULT_UNSUPPORTED_FORMAT:
        return "unsupported pixel format";
    case RESULT_NO_HALF_FLOAT:
        return "16-bit float texels are not supported by the GL";
    case RESULT_CUBE_NOT_SQUARE:
        return "a cube map whose faces are not square";
    case RESULT_TRUNCATED:
        return "the image ends before the levels its header describes";
    }
    return "unknown";
}

std::vector<uint8_t> encodeA8R8G8B8(uint32_t width, uint32_t height, const uint8_t* rgba,
                                    bool bottomUp)
{
    std::vector<uint8_t> out;
    if (!rgba || width == 0 || height == 0 || width > kMAX_DIMENSION || height > kMAX_DIMENSION)
        return out;
    const size_t pitch = size_t(width) * 4;
    // Zero filling leaves every header word not listed below at 0, among them the mip count and
    // caps2, so readHeader's callers see one level and no cube map.
    out.assign(kHEADER_SIZE + pitch * height, 0);
    uint8_t* h = out.data();
    std::memcpy(h, "DDS ", 4);
    // Caps, height, width, pitch and pixel format given; one plain texture.
    const struct
    {
        size_t offset;
        uint32_t value;
    } fields[] = {{4, 124},          {8, 0x100F},       {12, height},     {16, width},
                  {20, uint32_t(pitch)}, {76, 32},       {80, 0x41},       {88, 32},
                  {92, 0x00FF0000u}, {96, 0x0000FF00u}, {100, 0x000000FFu}, {104, 0xFF000000u},
                  {108, 0x1000}};
    // Stored as little-endian on any host, as word reads them. The pixel flags differ from
    // kPIXEL_FOURCC_ONLY, so describeImage finds the format through the four masks.
    for (const auto& f : fields)
        nuvo::storeLE<uint32_t>(h + f.offset, f.value);
    for (uint32_t y = 0; y < height; ++y) {
        // With bottomUp and a height of 3, output rows 0, 1, 2 come from source rows 2, 1, 0.
        const uint8_t* src = rgba + pitch * (bottomUp ? height - 1 - y : y);
        uint8_t* dst = h + kHEADER_SIZE + pitch * y;
        for (uint32_t x = 0; x < width; ++x, src += 4, dst += 4) {
            // Swaps red and blue, since an A8R8G8B8 word in little-endian order is stored as blue,
            // green, red, alpha: bytes 10 20 30 40 become 30 20 10 40.
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = src[3];
        }
    }
    return out;
}

} // namespace ko::dds
