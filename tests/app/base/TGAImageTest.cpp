// TGA images from memory and from files: the buffers the header declares, and the refusal of
// an image shorter than its header says.
#include "app/base/cTGAImage.h"
#include "tests/app/base/AppBaseTestSupport.h"
#include "tests/app/base/UtilityImages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using app_base_test::Bytes;
using app_base_test::tgaImage;
using app_base_test::TgaShape;

// Runs cTGAImage over a table of TGA shapes, each paired with the result and buffer sizes it must
// report. tgaImage() builds the bytes of a shape, less the bytes cut from the end, and the
// parameterised test reads them from memory. A separate test goes through the path overload with a
// temporary folder, then reuses the same object for failing reads.
struct TgaCase
{
    const char* name;
    TgaShape shape;
    size_t cut;
    bool read;
    // Both sizes are those reported after the read, so a refused row expects 0 even where its
    // header declares pixels or a map.
    int32_t imageBytes;
    int32_t colorMapBytes;
};

class TgaImage : public ::testing::TestWithParam<TgaCase>
{};

TEST_P(TgaImage, ReadsTheDeclaredBuffers)
{
    const TgaCase& c = GetParam();
    const Bytes file = tgaImage(c.shape, c.cut);
    cTGAImage image;
    EXPECT_EQ(image.initialize(file.data(), file.size()), c.read);
    EXPECT_EQ(image.getImageDataBufferBytes(), c.imageBytes);
    EXPECT_EQ(image.getColorMapDataBufferBytes(), c.colorMapBytes);
    // An empty buffer must be null, not a zero-length allocation: callers can test the pointer or
    // the size and get the same answer.
    EXPECT_EQ(image.getImageDataBuffer() != nullptr, c.imageBytes > 0);
    EXPECT_EQ(image.getColorMapDataBuffer() != nullptr, c.colorMapBytes > 0);
    if (c.read) {
        EXPECT_EQ(image.getFileHeader().width, c.shape.width);
        EXPECT_EQ(image.getFileHeader().xOrigin, 3);
        EXPECT_EQ(image.getFileHeader().yOrigin, 4);
        EXPECT_EQ(image.getFileHeader().imageDescriptor, 0x28);
        EXPECT_EQ(image.getImageIDBuffer() != nullptr, c.shape.idLength > 0);
        // The pixels are the bytes after the id and the colour map, as stored.
        const size_t pixels = 18 + c.shape.idLength + size_t(c.colorMapBytes);
        if (c.imageBytes > 0) {
            EXPECT_EQ(image.getImageDataBuffer()[0], file[pixels]);
        }
    } else {
        EXPECT_EQ(image.getImageIDBuffer(), nullptr);
        EXPECT_EQ(image.getFileHeader().width, 0) << "a refused image is left empty";
    }
    image.destroy();
}

// IdAndColourMap has 256 * 24 / 8 = 768 map bytes and 4 * 4 * 8 / 8 = 16 pixel bytes, so its
// pixels start at 18 + 5 + 768 = 791. The huge row cuts exactly the body it declares, which leaves
// the 18-byte header; uint64_t keeps that product from overflowing int.
INSTANTIATE_TEST_SUITE_P(
    Shapes, TgaImage,
    ::testing::Values(
        TgaCase{"TwoByTwo32Bit", {0, 0, 2, 0, 0, 2, 2, 32}, 0, true, 16, 0},
        TgaCase{"IdAndColourMap", {5, 1, 1, 256, 24, 4, 4, 8}, 0, true, 16, 768},
        TgaCase{"ColourMapTypeZeroSkipsTheMap", {0, 0, 2, 256, 24, 1, 1, 24}, 0, true, 3, 0},
        TgaCase{"UnderEightBitsHasNoPixels", {0, 0, 3, 0, 0, 1, 1, 4}, 0, true, 0, 0},
        TgaCase{"RunLengthKindTakenAsStored", {0, 0, 10, 0, 0, 2, 1, 16}, 0, true, 4, 0},
        TgaCase{"ShortPixelsRefused", {0, 0, 2, 0, 0, 2, 2, 32}, 1, false, 0, 0},
        TgaCase{"ShortColourMapRefused", {0, 1, 1, 256, 24, 0, 0, 8}, 10, false, 0, 0},
        TgaCase{"ShortIdRefused", {9, 0, 2, 0, 0, 0, 0, 0}, 3, false, 0, 0},
        TgaCase{"HeaderOnlyOfHugeImageRefused",
                {0, 0, 2, 0, 0, 65535, 65535, 255},
                size_t(uint64_t(65535) * 65535 * 255 / 8),
                false,
                0,
                0}),
    [](const ::testing::TestParamInfo<TgaCase>& row) { return std::string(row.param.name); });

TEST(TgaImageFile, ReadsAFileAndFailsOnAMissingOneOrAShortHeader)
{
    app_base_test::TempFolder folder;
    const Bytes bytes = tgaImage({0, 0, 2, 0, 0, 2, 2, 32});
    const std::string path = folder.write("a.tga", std::string(bytes.begin(), bytes.end()));
    cTGAImage image;
    ASSERT_TRUE(image.initialize(path.c_str()));
    EXPECT_EQ(image.getImageDataBufferBytes(), 16);
    // The object still holds a.tga here, so the null buffer checked next shows that a failed open
    // drops the earlier image.
    EXPECT_FALSE(image.initialize(folder.at("missing.tga").c_str()));
    EXPECT_EQ(image.getImageDataBuffer(), nullptr);
    EXPECT_FALSE(image.initialize(folder.write("short.tga", "abc").c_str()));
    EXPECT_FALSE(image.initialize(nullptr, 100));
    image.destroy();
}

} // namespace
