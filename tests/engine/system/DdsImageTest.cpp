/*
 * Checks how DDS bytes become an Image description and how texels are encoded into DDS, using GL
 * for its constants alone. Tests of describeImage fill a Fields, let withData add the header and
 * zero bytes of level data, and pass the bytes to describe, which compares the result code and
 * hands back the Image for closer checks. The storage tests pass a bare header, since
 * describeStorage works without level data. Inputs that must be refused sit in one table that
 * drives a parameterised test. The encoder is checked by reading its output back through
 * describeImage.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/DdsImage.h"
#include "tests/engine/system/DdsBuilder.h"

namespace {

using namespace ddstest;
using ko::dds::Image;
using ko::dds::Result;

// The first flag governs half-float data and the second float textures, as FloatFormats shows by
// switching off one at a time.
const ko::dds::Caps kAllCaps = {true, true};

// A header followed by n zero bytes of level data.
std::vector<uint8_t> withData(const Fields& fields, size_t n)
{
    std::vector<uint8_t> bytes = header(fields);
    // Level data starts right behind the 128 header bytes, so the offsets expected below are 128
    // plus the sizes of the levels before.
    bytes.resize(bytes.size() + n, 0);
    return bytes;
}

// Uses EXPECT, not ASSERT, so a wrong result code is reported and the caller still gets a non-null
// Image to look at.
std::unique_ptr<Image> describe(const std::vector<uint8_t>& bytes, Result expected,
                                const ko::dds::Caps& caps = kAllCaps)
{
    auto image = std::make_unique<Image>();
    // The streamed text is evaluated only when the comparison fails, so the second describeImage
    // call, which writes to the same Image, does not run in a passing test.
    EXPECT_EQ(ko::dds::describeImage(bytes.data(), bytes.size(), caps, image.get()), expected)
        << ko::dds::resultText(
               ko::dds::describeImage(bytes.data(), bytes.size(), caps, image.get()));
    return image;
}

TEST(DdsImage, Dxt1ChainStopsAtFourByFour)
{
    // 256 by 256 with 9 levels: levels 0 to 6 (down to 4 by 4) go up; 8 bytes at least a level.
    size_t bytes = 0;
    // Half a byte a texel, but never under one 8-byte block: 32768 + 8192 + 2048 + 512 + 128 + 32
    // + 8 + 8 + 8 = 43704 bytes. The 2 by 2 and 1 by 1 levels must be present in the data even
    // though they are not uploaded.
    for (uint32_t w = 256; w >= 1; w >>= 1)
        bytes += std::max<size_t>(size_t(w) * w / 2, 8);
    auto image = describe(withData(compressed(kDXT1, 256, 256, 9), bytes), ko::dds::RESULT_OK);
    EXPECT_EQ(image->kind, ko::dds::KIND_COMPRESSED);
    EXPECT_EQ(image->internalFormat, GLenum(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT));
    EXPECT_EQ(image->uploads, 7u);
    EXPECT_EQ(image->maxLevel, 6);
    EXPECT_EQ(image->levels[6].width, 4u);
    EXPECT_EQ(image->levels[6].size, 8u);
    EXPECT_EQ(image->blockSize, 8u);
}

TEST(DdsImage, Dxt1WithTwentyFourBitsHasNoAlpha)
{
    // compressed() leaves bitCount at 0; the value 24 is what selects the RGB format here instead
    // of the RGBA one expected above.
    Fields fields = compressed(kDXT1, 4, 4, 1);
    fields.bitCount = 24;
    auto image = describe(withData(fields, 8), ko::dds::RESULT_OK);
    EXPECT_EQ(image->internalFormat, GLenum(GL_COMPRESSED_RGB_S3TC_DXT1_EXT));
}

TEST(DdsImage, Dxt5CubeMapStepsOverSmallLevels)
{
    // 8 by 8 with 4 levels: 64 + 16 + 16 + 16 bytes a face; levels 0 and 1 go up.
    Fields fields = compressed(kDXT5, 8, 8, 4);
    fields.caps2 = kCubeMap;
    auto image = describe(withData(fields, 6 * 112), ko::dds::RESULT_OK);
    EXPECT_TRUE(image->cube);
    EXPECT_EQ(image->levelRecords, 24u);
    EXPECT_EQ(image->uploads, 12u);
    EXPECT_EQ(image->maxLevel, 1);
    // Records run face by face, so with 4 levels a face record 4 is level 0 of face 1, and its
    // offset has moved past all 112 bytes of face 0, including the two levels that are not
    // uploaded.
    EXPECT_EQ(image->levels[4].face, 1u);
    EXPECT_EQ(image->levels[4].offset, 128u + 112u);
    EXPECT_FALSE(image->levels[2].upload);
    EXPECT_EQ(image->levels[2].size, 16u);
}

TEST(DdsImage, UncompressedChainOfThreeLevels)
{
    Fields fields;
    fields.mipCount = 3;
    // Four bytes a texel: 4 by 4 takes 64, 2 by 2 takes 16 and 1 by 1 takes 4, so level 2 starts
    // at 128 + 80 = 208.
    auto image = describe(withData(fields, 64 + 16 + 4), ko::dds::RESULT_OK);
    EXPECT_EQ(image->kind, ko::dds::KIND_UNCOMPRESSED);
    EXPECT_EQ(image->format, GLenum(GL_BGRA));
    EXPECT_EQ(image->type, GLenum(GL_UNSIGNED_INT_8_8_8_8_REV));
    EXPECT_EQ(image->uploads, 3u);
    EXPECT_EQ(image->maxLevel, 2);
    EXPECT_EQ(image->levels[2].width, 1u);
    EXPECT_EQ(image->levels[2].offset, 128u + 64u + 16u);
}

TEST(DdsImage, LevelsPastTheFullChainAreSteppedOverNotUploaded)
{
    Fields fields; // 4 by 4: a full chain has 3 levels
    fields.mipCount = 5;
    // Levels 3 and 4 stay at 1 by 1 and take 4 bytes each. They get records and must fit in the
    // data, but maxLevel stays at 2, the end of the real chain.
    auto image = describe(withData(fields, 64 + 16 + 4 + 4 + 4), ko::dds::RESULT_OK);
    EXPECT_EQ(image->levelRecords, 5u);
    EXPECT_EQ(image->uploads, 3u);
    EXPECT_EQ(image->maxLevel, 2);
}

TEST(DdsImage, LevelCountFromTheHeader)
{
    // Without kMipCountFlag the header's count is ignored and one level is assumed. With the flag,
    // a count of 0 is taken literally: no levels, no data needed, and a maxLevel of -1.
    Fields noFlag;
    noFlag.flags = 0;
    noFlag.mipCount = 0;
    EXPECT_EQ(describe(withData(noFlag, 64), ko::dds::RESULT_OK)->levelCount, 1u);
    Fields flagZero;
    flagZero.mipCount = 0;
    auto none = describe(withData(flagZero, 0), ko::dds::RESULT_OK);
    EXPECT_EQ(none->levelCount, 0u);
    EXPECT_EQ(none->uploads, 0u);
    EXPECT_EQ(none->maxLevel, -1);
}

TEST(DdsImage, SixteenBitPaddedLevels)
{
    // 1-5-5-5 with alpha, 2 by 1: 4 bytes, then 1 by 1: 2 bytes padded to 4.
    Fields fields = uncompressed(16, 0x8000, 0x7C00, 0x3E0, 0x1F);
    fields.width = 2;
    fields.height = 1;
    fields.mipCount = 2;
    auto image = describe(withData(fields, 8), ko::dds::RESULT_OK);
    EXPECT_EQ(image->type, GLenum(GL_UNSIGNED_SHORT_1_5_5_5_REV));
    EXPECT_EQ(image->levels[1].offset, 128u + 4u);
    // The size is the unpadded 2 bytes; the padding counts only towards the space the level takes
    // in the data.
    EXPECT_EQ(image->levels[1].size, 2u);
    // One byte less and the padded last level no longer fits.
    describe(withData(fields, 7), ko::dds::RESULT_TRUNCATED);
}

TEST(DdsImage, FloatFormats)
{
    // Code 113 takes 8 bytes a texel and code 116 takes 16, so a 4 by 4 level needs 128 and 256
    // bytes.
    auto half = describe(withData(floating(113, 4, 4, 1), 4 * 4 * 8), ko::dds::RESULT_OK);
    EXPECT_EQ(half->kind, ko::dds::KIND_FLOAT);
    EXPECT_EQ(half->internalFormat, GLenum(GL_RGBA16F_ARB));
    EXPECT_EQ(half->type, GLenum(GL_HALF_FLOAT_ARB));
    auto full = describe(withData(floating(116, 4, 4, 1), 4 * 4 * 16), ko::dds::RESULT_OK);
    EXPECT_EQ(full->internalFormat, GLenum(GL_RGBA32F_ARB));
    EXPECT_EQ(full->type, GLenum(GL_FLOAT));
    // Without float textures the data goes up as plain RGBA.
    auto plain = describe(withData(floating(116, 4, 4, 1), 256), ko::dds::RESULT_OK, {true, false});
    EXPECT_EQ(plain->internalFormat, GLenum(GL_RGBA));
    describe(withData(floating(113, 4, 4, 1), 128), ko::dds::RESULT_NO_HALF_FLOAT, {false, true});
}

// One row of the table: a header, the bytes of level data behind it and the refusal expected. The
// name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct RefusedCase
{
    const char* name;
    Fields fields;
    size_t dataBytes;
    Result result;
};

Fields withBits(uint32_t bits)
{
    Fields s;
    s.bitCount = bits;
    return s;
}

Fields withSize(uint32_t w, uint32_t h)
{
    Fields s;
    s.width = w;
    s.height = h;
    return s;
}

Fields withMips(uint32_t n)
{
    Fields s;
    s.width = 4096;
    s.height = 4096;
    s.mipCount = n;
    return s;
}

Fields cube(uint32_t w, uint32_t h)
{
    Fields s = withSize(w, h);
    s.caps2 = kCubeMap;
    return s;
}

// Keeps the default masks, which reach up to bit 31 and so cannot belong to an 8-bit texel.
Fields masksOf32BitsWithCount8()
{
    Fields s;
    s.bitCount = 8;
    return s;
}

// Rows about format or shape carry enough data for the image they describe, so that truncation is
// not the reason: CubeNotSquare has six full faces of 8 * 4 * 4 = 128 bytes. CompressedCut is one
// byte short of its four 8-byte blocks. HugeHeight would need 4 * 4 * 2^30 = 2^34 bytes, which
// wraps to 0 in 32 bits and would then seem to fit, so the dimensions have to be refused first.
const RefusedCase kRefused[] = {
    {"TwentyFourBits", withBits(24), 48, ko::dds::RESULT_UNSUPPORTED_FORMAT},
    {"ZeroBits", withBits(0), 64, ko::dds::RESULT_UNSUPPORTED_FORMAT},
    {"MasksDisagreeWithBitCount", masksOf32BitsWithCount8(), 64,
     ko::dds::RESULT_UNSUPPORTED_FORMAT},
    {"Dxt2", compressed(kDXT2, 4, 4, 1), 16, ko::dds::RESULT_UNSUPPORTED_FORMAT},
    {"Dxt4", compressed(kDXT4, 4, 4, 1), 16, ko::dds::RESULT_UNSUPPORTED_FORMAT},
    {"UnknownCode", compressed(0x31495441, 4, 4, 1), 16, ko::dds::RESULT_UNSUPPORTED_FORMAT},
    {"ZeroWidth", withSize(0, 4), 64, ko::dds::RESULT_BAD_DIMENSIONS},
    {"HugeHeight", withSize(4, 0x40000000), 64, ko::dds::RESULT_BAD_DIMENSIONS},
    {"TooManyLevels", withMips(33), 64, ko::dds::RESULT_TOO_MANY_LEVELS},
    {"CubeNotSquare", cube(8, 4), 6 * 128, ko::dds::RESULT_CUBE_NOT_SQUARE},
    {"CompressedCut", compressed(kDXT1, 8, 8, 1), 31, ko::dds::RESULT_TRUNCATED},
    {"CubeMissingLastFace", cube(4, 4), 5 * 64, ko::dds::RESULT_TRUNCATED},
    {"HeaderOnlyOfALargeImage", withSize(4096, 4096), 0, ko::dds::RESULT_TRUNCATED},
};

class DdsRefused : public ::testing::TestWithParam<RefusedCase>
{};

TEST_P(DdsRefused, IsRefusedBeforeAnyUpload)
{
    // The Image is dropped; only the result code counts here.
    const RefusedCase& c = GetParam();
    describe(withData(c.fields, c.dataBytes), c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, DdsRefused, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(DdsImage, HeaderChecks)
{
    std::vector<uint8_t> bytes = header(Fields());
    Image image;
    // The magic is tested before the length: 100 bytes that begin with it are a short header,
    // while 3 bytes cannot hold it and are not DDS at all. A null pointer with size 0 must give
    // that same answer.
    EXPECT_EQ(ko::dds::describeImage(bytes.data(), 100, kAllCaps, &image),
              ko::dds::RESULT_SHORT_HEADER);
    EXPECT_EQ(ko::dds::describeImage(bytes.data(), 3, kAllCaps, &image), ko::dds::RESULT_NOT_DDS);
    EXPECT_EQ(ko::dds::describeImage(nullptr, 0, kAllCaps, &image), ko::dds::RESULT_NOT_DDS);
    bytes[0] = 'X';
    EXPECT_EQ(ko::dds::describeImage(bytes.data(), bytes.size(), kAllCaps, &image),
              ko::dds::RESULT_NOT_DDS);
    EXPECT_FALSE(ko::dds::hasMagic(bytes.data(), bytes.size()));
}

TEST(DdsStorage, CompressedLayout)
{
    Fields fields = compressed(kDXT5, 8, 8, 4);
    fields.caps2 = kCubeMap;
    std::vector<uint8_t> bytes = header(fields);
    Image image;
    ASSERT_EQ(ko::dds::describeStorage(bytes.data(), bytes.size(), &image), ko::dds::RESULT_OK);
    EXPECT_EQ(image.blockSize, 16u);
    // describeImage makes 24 records for this same header, one for each level in the data. Here
    // only the levels that go up are recorded, though levelCount still reports the header's 4.
    EXPECT_EQ(image.levelRecords, 12u); // levels 0 and 1 of six faces
    EXPECT_EQ(image.maxLevel, 1);
    EXPECT_EQ(image.levelCount, 4u);
}

TEST(DdsStorage, UncompressedAndFloatBlockSizes)
{
    Image image;
    std::vector<uint8_t> argb = header(Fields());
    ASSERT_EQ(ko::dds::describeStorage(argb.data(), argb.size(), &image), ko::dds::RESULT_OK);
    // For these formats a block is 4 by 4 texels: 16 * 4 = 64 bytes here, 16 * 8 = 128 and 16 * 16
    // = 256 for the float codes below.
    EXPECT_EQ(image.blockSize, 64u);
    EXPECT_EQ(image.maxLevel, 0);
    std::vector<uint8_t> half = header(floating(113, 16, 16, 5));
    ASSERT_EQ(ko::dds::describeStorage(half.data(), half.size(), &image), ko::dds::RESULT_OK);
    EXPECT_EQ(image.blockSize, 128u);
    // The chain runs 16, 8, 4, 2, 1, so it reaches level 4; it does not stop at 4 by 4 as a
    // compressed chain does.
    EXPECT_EQ(image.maxLevel, 4);
    std::vector<uint8_t> full = header(floating(116, 16, 16, 1));
    ASSERT_EQ(ko::dds::describeStorage(full.data(), full.size(), &image), ko::dds::RESULT_OK);
    EXPECT_EQ(image.blockSize, 256u);
}

TEST(DdsStorage, ZeroBitCountWithKnownMasksIsRefused)
{
    // Its block size would be 0 bytes, which the texture streaming divides by.
    std::vector<uint8_t> bytes = header(withBits(0));
    Image image;
    EXPECT_EQ(ko::dds::describeStorage(bytes.data(), bytes.size(), &image),
              ko::dds::RESULT_UNSUPPORTED_FORMAT);
    // The dimensions read before the refusal are reported.
    EXPECT_EQ(image.header.width, 4u);
    EXPECT_EQ(image.levelCount, 1u);
    std::vector<uint8_t> dxt4 = header(compressed(kDXT4, 4, 4, 1));
    EXPECT_EQ(ko::dds::describeStorage(dxt4.data(), dxt4.size(), &image),
              ko::dds::RESULT_UNSUPPORTED_FORMAT);
}

// The input is in R, G, B, A byte order and the file holds B, G, R, A with the top row first. Red
// goes in as FF 00 00 FF and comes out as 00 00 FF FF. Both row orders of the input must give the
// same file.
TEST(DdsEncode, A8R8G8B8ImagesReadBackWithTheirTexelsInOrder)
{
    // 2 x 2: top row red, green; bottom row blue, white with alpha 0x80.
    const uint8_t topFirst[16] = {0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF,
                                  0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80};
    const uint8_t bottomFirst[16] = {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80,
                                     0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF};
    for (bool bottomUp : {false, true}) {
        const std::vector<uint8_t> dds =
            ko::dds::encodeA8R8G8B8(2, 2, bottomUp ? bottomFirst : topFirst, bottomUp);
        ASSERT_EQ(dds.size(), 128u + 16u);
        ko::dds::Image image{};
        // With both capabilities off, this shows that the encoded format depends on neither.
        ASSERT_EQ(ko::dds::describeImage(dds.data(), dds.size(), {false, false}, &image),
                  ko::dds::RESULT_OK);
        EXPECT_EQ(image.format, unsigned(GL_BGRA));
        EXPECT_EQ(image.header.width, 2u);
        EXPECT_EQ(image.header.height, 2u);
        const uint8_t expected[16] = {0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0xFF,
                                      0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x80};
        EXPECT_EQ(std::vector<uint8_t>(dds.begin() + 128, dds.end()),
                  std::vector<uint8_t>(expected, expected + 16))
            << (bottomUp ? "bottom up" : "top first");
    }
    const uint8_t one[4] = {};
    // Bad input yields an empty vector. The 4097 case must be refused before the texels are read,
    // because the array holds just one.
    EXPECT_TRUE(ko::dds::encodeA8R8G8B8(0, 1, one, false).empty());
    EXPECT_TRUE(ko::dds::encodeA8R8G8B8(4097, 1, one, false).empty());
    EXPECT_TRUE(ko::dds::encodeA8R8G8B8(1, 1, nullptr, false).empty());
}

} // namespace
