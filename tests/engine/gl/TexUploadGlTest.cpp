// Texture images and textures in GL: embedded and separate DDS data uploaded and read back,
// refused data leaving no GL object, the texture services on scene textures, and release.
#include <gtest/gtest.h>

// glext.h declares the extension functions only if this is defined before it is included.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/morvane/Object.h"
#include "core/morvane/System.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/common/sTextureImage.h"
#include "engine/render/gl/glh_helper.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/sScene.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/gl/GlTestSupport.h"

using namespace _sSerial;

namespace {

using Bytes = std::vector<unsigned char>;
using enginetest::Owned;

// Stores a 32-bit value low byte first, as DDS files do on every machine: 0x20534444 becomes 44 44
// 53 20, the letters "DDS ". The buffer must already reach four bytes past the offset.
void putWord(Bytes& out, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// The first value spells "DXT1" when stored low byte first. The second joins the cube map bit with
// the bits of the six faces, so a cube header made here declares a complete cube.
enum : uint32_t {
    kFourCC_DXT1 = 0x31545844,
    kCaps2Cube = 0x200 | 0xFC00,
};

// A DDS header: 32-bit BGRA pixels, or DXT1 blocks.
Bytes ddsHeader(uint32_t width, uint32_t height, uint32_t mips, bool dxt1, bool cube = false)
{
    // 128 bytes are the 4-byte magic and the 124-byte header. Fields not written below stay 0.
    Bytes h(128, 0);
    putWord(h, 0, 0x20534444); // "DDS "
    putWord(h, 4, 124);
    putWord(h, 8, 0x1007 | 0x20000); // caps, height, width, pixel format, mip count
    putWord(h, 12, height);
    putWord(h, 16, width);
    putWord(h, 28, mips);
    putWord(h, 76, 32);
    // A DXT1 header names its format by four-character code and needs no channel masks. The other
    // kind gives 32 bits per pixel and one mask per channel, which puts blue in the lowest byte.
    if (dxt1) {
        putWord(h, 80, 0x4);
        putWord(h, 84, kFourCC_DXT1);
    } else {
        putWord(h, 80, 0x41);
        putWord(h, 88, 32);
        putWord(h, 92, 0x00FF0000);
        putWord(h, 96, 0x0000FF00);
        putWord(h, 100, 0x000000FF);
        putWord(h, 104, 0xFF000000);
    }
    putWord(h, 108, 0x1000);
    if (cube)
        putWord(h, 112, kCaps2Cube);
    return h;
}

// Pixel i of a test image as 0xAARRGGBB; stored as B, G, R, A bytes.
uint32_t pixelOf(uint32_t i, uint32_t face = 0)
{
    // Red and green change from pixel to pixel and blue from face to face, so a shifted row or a
    // swapped face shows up. Pixel 3 of face 5: red 48 + 200 = 248, green 255 - 24 = 231, blue
    // 150, which gives 0xFFF8E796. Sums above 255 wrap through the mask.
    return 0xFF000000u | ((i * 16 + face * 40) & 0xFF) << 16 | ((255 - i * 8) & 0xFF) << 8
           | (face * 30 & 0xFF);
}

void appendPixels(Bytes& out, uint32_t count, uint32_t face = 0)
{
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t p = pixelOf(i, face);
        // Taking the low byte of 0xAARRGGBB first gives the order B, G, R, A that the header's
        // masks describe.
        out.push_back(static_cast<unsigned char>(p));
        out.push_back(static_cast<unsigned char>(p >> 8));
        out.push_back(static_cast<unsigned char>(p >> 16));
        out.push_back(static_cast<unsigned char>(p >> 24));
    }
}

// A DXT1 block of one colour: both end points red (5:6:5 0xF800), every index 0.
void appendRedBlocks(Bytes& out, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // Each block takes 8 bytes and covers 4 by 4 pixels: two end points of two bytes, low byte
        // first, then four bytes of indices.
        const unsigned char block[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
        out.insert(out.end(), block, block + 8);
    }
}

GLint texParameter(GLenum target, GLenum which)
{
    // A refused query leaves the variable untouched, so -1 can't be mistaken for the 0 or 1 that
    // the tests expect.
    GLint value = -1;
    glGetTexParameteriv(target, which, &value);
    return value;
}

bool hasExtension(const char* name)
{
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // GL may return no string, which counts as not having the extension.
    return all && std::strstr(all, name);
}

// Texture objects among the first names: a leak shows as one more.
int countTextureObjects()
{
    int n = 0;
    for (GLuint name = 1; name < 4096; ++name)
        n += glIsTexture(name) ? 1 : 0;
    return n;
}

// Gives each test a reset render state cache and an empty GL error flag, and fails it at the end
// if any GL call left an error. Tests that bind directly must therefore leave GL and the cache in
// agreement.
class TexUpload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(morvane::Object::getObjectSystem(), nullptr);
        _sRender::initializeRenderStatus();
        // Without this, an error from an earlier test would be reported by this test's TearDown.
        gltest::clearGlErrors();
    }
    void TearDown() override
    {
        // Covers every GL call of the test body, including deletions of name 0 that are expected
        // to pass silently.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        _sRender::initializeRenderStatus();
    }

    // Level pixels as 0xAARRGGBB, read from GL with the binding restored to the cache's record.
    std::vector<uint32_t> readLevel(GLenum bindTarget, GLenum imageTarget, GLuint name, GLint level,
                                    int count)
    {
        // The binding target and the image target differ for cube maps: the texture is bound as a
        // cube and one face is read. The count must cover the whole level, because GL writes every
        // pixel of it.
        glBindTexture(bindTarget, name);
        std::vector<uint32_t> bgra(size_t(count), 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The packed format returns whole 32-bit values with alpha on top, so they compare
        // directly with pixelOf.
        glGetTexImage(imageTarget, level, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bgra.data());
        glBindTexture(bindTarget, 0);
        // These binds bypass the cache, so the texture recorded for unit 0 is bound again;
        // otherwise the cache would claim a binding that GL no longer has. This expects unit 0 to
        // be the active one.
        if (_sRender::bk_texture[0])
            glBindTexture(GL_TEXTURE_2D, _sRender::bk_texture[0]);
        return bgra;
    }
    GLint levelParameter(GLenum target, GLuint name, GLint level, GLenum which)
    {
        // Unlike readLevel, this leaves the target unbound and doesn't bring back the cached
        // texture, so it suits tests that have nothing bound through the cache.
        glBindTexture(target, name);
        GLint value = 0;
        glGetTexLevelParameteriv(target, level, which, &value);
        glBindTexture(target, 0);
        return value;
    }
};

TEST_F(TexUpload, EmbeddedUncompressedImageUploadsAndIsReleased)
{
    Bytes dds = ddsHeader(4, 4, 1, false);
    appendPixels(dds, 16);
    Owned<_sTextureImage> image;
    // Reading only takes the data in; the GL texture is made by initialize.
    ASSERT_TRUE(image->readFileFromMemory(dds.data(), dds.size()));
    ASSERT_TRUE(image->initialize());
    // Kept apart because terminate sets the image's own field to 0, and the test still has to ask
    // GL about the old name.
    const GLuint name = image->glTextureName;
    ASSERT_NE(name, 0u);
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_EQ(image->glTarget, GLenum(GL_TEXTURE_2D));
    EXPECT_FALSE(image->isCubemap());
    const std::vector<uint32_t> back = readLevel(GL_TEXTURE_2D, GL_TEXTURE_2D, name, 0, 16);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(back[i], pixelOf(i)) << "pixel " << i;
    EXPECT_TRUE(image->initialize());
    EXPECT_EQ(image->glTextureName, name) << "a second initialize makes nothing new";

    // Textures sample the image's GL object and leave it to the image.
    Owned<_sTexture> first;
    Owned<_sTexture> second;
    first->textureImage = image.object;
    second->textureImage = image.object;
    ASSERT_TRUE(first->initialize());
    ASSERT_TRUE(second->initialize());
    EXPECT_EQ(first->glTextureName, name);
    EXPECT_EQ(second->glTarget, GLenum(GL_TEXTURE_2D));
    // With an image attached, terminate neither deletes the GL texture nor clears the name, as the
    // second texture and the image still use it.
    first->terminate();
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_EQ(first->glTextureName, name);

    // Gives up the file data but not the uploaded texture. Deleting that takes the image's
    // terminate.
    image->deleteTextureFile();
    EXPECT_TRUE(glIsTexture(name));
    image->terminate(true);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(image->glTextureName, 0u);
    EXPECT_FALSE(image->initialize()) << "no data left after terminate";
    // The textures are detached before they go out of scope. A texture without an image treats its
    // GL name as its own, so the names are cleared along with the pointers; a stale name could by
    // then belong to another texture.
    first->textureImage = nullptr;
    second->textureImage = nullptr;
    first->glTextureName = 0;
    second->glTextureName = 0;
}

TEST_F(TexUpload, EmbeddedDxt1ImageUploadsWhereTheGlOffersS3tc)
{
    if (!hasExtension("GL_EXT_texture_compression_s3tc"))
        GTEST_SKIP()
            << "this GL has no GL_EXT_texture_compression_s3tc; the uncompressed path is tested";
    Bytes dds = ddsHeader(4, 4, 1, true);
    appendRedBlocks(dds, 1);
    Owned<_sTextureImage> image;
    ASSERT_TRUE(image->readFileFromMemory(dds.data(), dds.size()));
    ASSERT_TRUE(image->initialize());
    const GLuint name = image->glTextureName;
    EXPECT_TRUE(glIsTexture(name));
    // Shows that GL kept the blocks compressed and didn't expand them on upload.
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, name, 0, GL_TEXTURE_COMPRESSED), GL_TRUE);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, name, 0, GL_TEXTURE_WIDTH), 4);
    const std::vector<uint32_t> back = readLevel(GL_TEXTURE_2D, GL_TEXTURE_2D, name, 0, 16);
    // The first and last pixel of the single block. Index 0 picks the first end point, which reads
    // back as opaque red.
    EXPECT_EQ(back[0], 0xFFFF0000u);
    EXPECT_EQ(back[15], 0xFFFF0000u);
    image->terminate(true);
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(TexUpload, RefusedEmbeddedDataLeavesNoGlObject)
{
    struct Case
    {
        const char* name;
        Bytes data;
    };
    // Each case breaks one thing. The first header promises 16 pixels, 64 bytes, and only 10
    // follow, 40 bytes.
    Bytes truncated = ddsHeader(4, 4, 1, false);
    appendPixels(truncated, 10);
    Bytes zeroWidth = ddsHeader(0, 4, 1, false);
    appendPixels(zeroWidth, 16);
    // A 4 by 4 image has three levels, 16 + 4 + 1 = 21 pixels. With 64 pixels supplied, the level
    // count of 40 is what is wrong and not a lack of data for the real chain.
    Bytes tooManyLevels = ddsHeader(4, 4, 40, false);
    appendPixels(tooManyLevels, 64);
    // 65536 * 65536 * 4 is 2 to the 34th, which wraps to 0 in 32 bits. A size computed in 32 bits
    // would seem to fit the 64 bytes given here.
    Bytes huge = ddsHeader(65536, 65536, 1, false);
    appendPixels(huge, 16);
    Bytes shortHeader = ddsHeader(4, 4, 1, false);
    shortHeader.resize(60);
    const Case cases[] = {
        {"LevelBeyondTheData", truncated}, {"ZeroWidth", zeroWidth},
        {"TooManyLevels", tooManyLevels},  {"HugeDimensions", huge},
        {"ShortHeader", shortHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owned<_sTextureImage> image;
        // Reading accepts even malformed data, so the refusal has to come from initialize.
        ASSERT_TRUE(image->readFileFromMemory(c.data.data(), c.data.size()));
        // Counted for each case right before initialize, so a texture made and then abandoned
        // there shows as one more.
        const int before = countTextureObjects();
        EXPECT_FALSE(image->initialize());
        EXPECT_FALSE(image->initialized);
        EXPECT_EQ(image->glTextureName, 0u);
        EXPECT_EQ(countTextureObjects(), before);
    }
}

TEST_F(TexUpload, SeparateImageFollowsRowsAcrossPieces)
{
    // RGBA8 4 by 2: header and 8 pixel bytes taken from the first 138 (2 left over), the rest of
    // row 0 and row 1 from the next 24.
    Bytes data = ddsHeader(4, 2, 1, false);
    appendPixels(data, 8);
    ASSERT_EQ(data.size(), 160u);
    Owned<_sTextureImage> image;
    // The share is the image's part of a common stream, header included: 128 + 8 * 4 = 160 bytes.
    // It has to be set before the first piece is read.
    image->setSeparateImageSize(160);
    // 0 means that nothing was taken, and the caller has to offer the same bytes again in a longer
    // piece.
    EXPECT_EQ(image->readSeparateImage(data.data(), 100), 0) << "a piece shorter than the header";
    EXPECT_EQ(image->glTextureName, 0u);
    // After the header 10 bytes remain, two whole pixels and half of a third. The return value is
    // 128 + 8 = 136, and the last 2 bytes stay with the caller.
    ASSERT_EQ(image->readSeparateImage(data.data(), 138), 136);
    EXPECT_EQ(image->unitSize, 64u);
    EXPECT_EQ(image->width, 4u);
    EXPECT_FALSE(image->isSeparateImageLoadFinish());
    // The next piece starts where the last return value ended, not where the last piece ended: 136
    // + 24 = 160 completes the image.
    ASSERT_EQ(image->readSeparateImage(data.data() + 136, 24), 24);
    EXPECT_EQ(image->separateReadSize, 160u);
    EXPECT_TRUE(image->isSeparateImageLoadFinish());
    // A finished image also returns 0, like a piece that is too short, so
    // isSeparateImageLoadFinish is what tells the two apart.
    EXPECT_EQ(image->readSeparateImage(data.data(), 160), 0) << "a finished image takes nothing";
    const std::vector<uint32_t> back =
        readLevel(GL_TEXTURE_2D, GL_TEXTURE_2D, image->glTextureName, 0, 8);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(back[i], pixelOf(i)) << "pixel " << i;
    // The uploads went through the state cache, which is left with nothing bound.
    for (uint32_t unit = 0; unit < 16; ++unit)
        EXPECT_EQ(_sRender::bk_texture[unit], 0u);

    Owned<_sTexture> texture;
    texture->textureImage = image.object;
    ASSERT_TRUE(texture->initialize());
    EXPECT_EQ(texture->glTextureName, image->glTextureName);
    texture->textureImage = nullptr;
    texture->glTextureName = 0;
}

TEST_F(TexUpload, SeparateImageNeverReadsIntoTheNextShare)
{
    // The share says 128 + 32 bytes, the header a 4 by 4 image of 64: the image stops at its
    // share and leaves the following bytes to the next image.
    Bytes data = ddsHeader(4, 4, 1, false);
    appendPixels(data, 16);
    Owned<_sTextureImage> image;
    image->setSeparateImageSize(160);
    // 192 bytes are offered and 160 taken. The 32 left over are the start of the next image as far
    // as the stream is concerned.
    EXPECT_EQ(image->readSeparateImage(data.data(), data.size()), 160);
    EXPECT_TRUE(image->isSeparateImageLoadFinish());
    // The image used up its share, so nothing has to be skipped to reach the next one.
    EXPECT_EQ(image->getSeprateImageNextOffset(), 0ul);
    const std::vector<uint32_t> back =
        readLevel(GL_TEXTURE_2D, GL_TEXTURE_2D, image->glTextureName, 0, 16);
    // Pixel 7 ends the second row and is the last inside the share: 8 pixels * 4 bytes = 32. The
    // rows below got no data and aren't compared.
    EXPECT_EQ(back[7], pixelOf(7));
}

TEST_F(TexUpload, SeparateCubeMapFinishesAfterItsLastFace)
{
    Bytes data = ddsHeader(4, 4, 1, false, true);
    for (uint32_t face = 0; face < 6; ++face)
        appendPixels(data, 16, face);
    Owned<_sTextureImage> image;
    // The cube takes 128 + 6 * 64 = 512 bytes. The share is 100 bytes longer, which leaves a tail
    // that the image itself doesn't use.
    image->setSeparateImageSize(static_cast<unsigned long>(data.size() + 100));
    // In pieces that end inside pixels.
    size_t offset = 0;
    // The first piece holds 203 - 128 = 75 bytes of pixels, which is 18 pixels and 3 bytes, and so
    // also runs past the first face's 16 pixels.
    const size_t piece = 203;
    while (!image->isSeparateImageLoadFinish() && offset < data.size()) {
        const size_t n = std::min(piece, data.size() - offset);
        const long taken = image->readSeparateImage(data.data() + offset, n);
        // A piece that takes nothing would repeat forever at the same offset, so the test stops
        // there.
        ASSERT_GT(taken, 0);
        offset += size_t(taken);
    }
    // Reading ends with the last face and not with the share; the 100 spare bytes are reported as
    // the distance to the next image.
    EXPECT_EQ(offset, data.size());
    EXPECT_TRUE(image->isCubemap());
    // The face counter stands one past the last face, 5, once the cube is complete.
    EXPECT_EQ(image->currentFace, 6u);
    EXPECT_EQ(image->getSeprateImageNextOffset(), 100ul);
    // GL numbers the six face targets consecutively from positive X, so adding the face index
    // selects the face in file order.
    const std::vector<uint32_t> face5 = readLevel(
        GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X + 5, image->glTextureName, 0, 16);
    EXPECT_EQ(face5[3], pixelOf(3, 5));
    const std::vector<uint32_t> face2 = readLevel(
        GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X + 2, image->glTextureName, 0, 16);
    // Red wraps here: 15 * 16 + 2 * 40 = 320, and 320 & 0xFF is 64. With green 135 and blue 60 the
    // pixel is 0xFF40873C.
    EXPECT_EQ(face2[15], pixelOf(15, 2));

    Owned<_sTexture> texture;
    texture->textureImage = image.object;
    ASSERT_TRUE(texture->initialize());
    // The texture takes its target from the image and marks itself as a cube map during
    // initialize.
    EXPECT_EQ(texture->glTarget, GLenum(GL_TEXTURE_CUBE_MAP));
    EXPECT_TRUE(texture->textureFlags & _sTextureGL::TEXTURE_FLAG_CUBEMAP);
    EXPECT_EQ(texture->wrapU, 2);
    texture->textureImage = nullptr;
    texture->glTextureName = 0;
}

TEST_F(TexUpload, SeparateDxt1ChainSkipsLevelsBelowFourPixels)
{
    if (!hasExtension("GL_EXT_texture_compression_s3tc"))
        GTEST_SKIP()
            << "this GL has no GL_EXT_texture_compression_s3tc; the uncompressed path is tested";
    Bytes data = ddsHeader(256, 256, 9, true);
    // One block of 8 bytes covers 4 by 4 pixels, so 256 by 256 takes 64 * 64 * 8 = 32768 bytes.
    // The 2 by 2 and 1 by 1 levels still fill a whole block each. The sum is 43704 bytes, or 5463
    // blocks.
    const size_t levelBytes[] = {32768, 8192, 2048, 512, 128, 32, 8, 8, 8};
    size_t total = 0;
    for (size_t bytes : levelBytes)
        total += bytes;
    appendRedBlocks(data, total / 8);
    Owned<_sTextureImage> image;
    image->setSeparateImageSize(static_cast<unsigned long>(data.size()));
    size_t offset = 0;
    while (!image->isSeparateImageLoadFinish() && offset < data.size()) {
        // An odd piece length makes pieces end inside blocks: the first leaves 1001 - 128 = 873
        // bytes, 109 blocks and one byte.
        const size_t n = std::min<size_t>(1001, data.size() - offset);
        const long taken = image->readSeparateImage(data.data() + offset, n);
        ASSERT_GT(taken, 0);
        offset += size_t(taken);
    }
    // The bytes of the smallest levels count as taken too; otherwise the next image in the stream
    // would start too early.
    EXPECT_EQ(offset, 128 + total);
    EXPECT_EQ(image->currentLevel, 9u);
    EXPECT_EQ(image->unitSize, 8u);
    EXPECT_TRUE(image->compressed);
    // Level 2 is 64 by 64, and its last pixel is right only if the two larger levels were consumed
    // to the byte.
    const std::vector<uint32_t> level2 =
        readLevel(GL_TEXTURE_2D, GL_TEXTURE_2D, image->glTextureName, 2, 64 * 64);
    EXPECT_EQ(level2[64 * 64 - 1], 0xFFFF0000u);
}

TEST_F(TexUpload, RefusedSeparateHeaderFailsWithoutAGlObject)
{
    Bytes data = ddsHeader(0, 4, 1, false);
    appendPixels(data, 16);
    Owned<_sTextureImage> image;
    image->setSeparateImageSize(static_cast<unsigned long>(data.size()));
    const int before = countTextureObjects();
    // -1 marks a header that can't be used, as opposed to 0 for a piece that is too short.
    // Offering more data doesn't help here.
    EXPECT_EQ(image->readSeparateImage(data.data(), data.size()), -1);
    EXPECT_EQ(image->glTextureName, 0u);
    EXPECT_EQ(countTextureObjects(), before);
}

TEST_F(TexUpload, PoolModeIsSentOnlyWhereTheGlOffersIt)
{
    // This GL has no pool parameter; a parameter it knows stands in for it, so that the value 1
    // can be read back.
    const uint32_t savedPool = _sSceneDatabase::poolModeTexture;
    const bool savedVolatile = ko::g_glh_helper.bVolatileTexture;
    _sSceneDatabase::poolModeTexture = GL_TEXTURE_MAX_LEVEL;
    Bytes dds = ddsHeader(4, 4, 1, false);
    appendPixels(dds, 16);
    for (bool offered : {false, true}) {
        SCOPED_TRACE(offered ? "offered" : "not offered");
        ko::g_glh_helper.bVolatileTexture = offered;
        Owned<_sTextureImage> embedded;
        ASSERT_TRUE(embedded->readFileFromMemory(dds.data(), dds.size()));
        ASSERT_TRUE(embedded->initialize());
        glBindTexture(GL_TEXTURE_2D, embedded->glTextureName);
        // GL's default for this parameter is 1000, so reading 0 shows that the upload limits a
        // one-level image to level 0. Reading 1 shows that the pool value was sent after that
        // limit.
        EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL), offered ? 1 : 0);

        Owned<_sTextureImage> separate;
        separate->setSeparateImageSize(static_cast<unsigned long>(dds.size()));
        ASSERT_EQ(separate->readSeparateImage(dds.data(), dds.size()), long(dds.size()));
        glBindTexture(GL_TEXTURE_2D, separate->glTextureName);
        EXPECT_EQ(texParameter(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL), offered ? 1 : 0);
        // The binds for these queries bypass the cache, so the target is cleared by hand.
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ko::g_glh_helper.bVolatileTexture = savedVolatile;
    _sSceneDatabase::poolModeTexture = savedPool;
}

TEST_F(TexUpload, CreationKeepsTheStateCacheTruthful)
{
    GLuint other = 0;
    glGenTextures(1, &other);
    // Bound through the cache, so both GL and the cache's record now name this texture.
    _sRender::setTexture(0, GL_TEXTURE_2D, other);
    Bytes dds = ddsHeader(4, 4, 1, false);
    appendPixels(dds, 16);
    Owned<_sTextureImage> image;
    ASSERT_TRUE(image->readFileFromMemory(dds.data(), dds.size()));
    ASSERT_TRUE(image->initialize());
    // Binding the earlier texture through the cache must really bind it.
    _sRender::setTexture(0, GL_TEXTURE_2D, other);
    // Asks GL itself. If creating the image had changed the binding behind the cache's back, the
    // call above could have been dropped as redundant and another name would be bound.
    EXPECT_EQ(GLuint(gltest::getInteger(GL_TEXTURE_BINDING_2D)), other);
    // Unbound through the cache before deletion, so that its record doesn't keep a name GL may
    // hand out again.
    _sRender::setTexture(0, GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &other);
}

TEST_F(TexUpload, TexturesFromMemoryAndFile)
{
    Bytes dds = ddsHeader(4, 4, 1, false);
    appendPixels(dds, 16);

    _sTexture* texture = nullptr;
    _sTextureImage* image = nullptr;
    ASSERT_TRUE(_sScene::createTextureFromMemory(dds.data(), dds.size(), &texture, &image));
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(texture->textureImage, image);
    EXPECT_NE(texture->glTextureName, 0u);
    EXPECT_EQ(texture->glTextureName, image->glTextureName);
    const GLuint name = image->glTextureName;
    EXPECT_TRUE(glIsTexture(name));
    // The caller holds one reference to each object. The texture is released first, since it
    // points at the image, and the GL texture goes with the image.
    texture->unlink();
    image->unlink();
    EXPECT_FALSE(glIsTexture(name)) << "the image takes its GL texture along";

    const int before = countTextureObjects();
    // Marker pointers that are never followed. A failing call must leave its output arguments
    // alone, so both have to come back unchanged.
    _sTexture* untouchedTexture = reinterpret_cast<_sTexture*>(0x1);
    _sTextureImage* untouchedImage = reinterpret_cast<_sTextureImage*>(0x1);
    // The magic is right and the rest is zero. 200 bytes are enough for a full header, so the
    // refusal has to come from the header's contents.
    const unsigned char garbage[200] = {'D', 'D', 'S', ' '};
    EXPECT_FALSE(_sScene::createTextureFromMemory(garbage, sizeof garbage, &untouchedTexture,
                                                  &untouchedImage));
    EXPECT_FALSE(_sScene::createTextureFromMemory(nullptr, 10, &untouchedTexture, &untouchedImage));
    EXPECT_EQ(untouchedTexture, reinterpret_cast<_sTexture*>(0x1));
    EXPECT_EQ(untouchedImage, reinterpret_cast<_sTextureImage*>(0x1));
    EXPECT_EQ(countTextureObjects(), before);

    // mkstemp writes the final name into this array, which is why it can't be a string literal.
    char pattern[] = "/tmp/texuploadXXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, dds.data(), dds.size()), ssize_t(dds.size()));
    close(fd);
    ASSERT_TRUE(_sScene::createTextureFromFile(pattern, &texture, &image));
    EXPECT_STREQ(image->getFileName(), pattern);
    EXPECT_STREQ(image->name.getText(), pattern);
    EXPECT_STREQ(image->fullName.getText(), pattern);
    EXPECT_TRUE(glIsTexture(texture->glTextureName));
    texture->unlink();
    image->unlink();
    std::remove(pattern);
    // The same path, now that the file is gone, tests the missing-file case.
    EXPECT_FALSE(_sScene::createTextureFromFile(pattern, &untouchedTexture, &untouchedImage));
    EXPECT_EQ(untouchedTexture, reinterpret_cast<_sTexture*>(0x1));
    EXPECT_EQ(countTextureObjects(), before);
}

TEST_F(TexUpload, EngineServicesTakeSceneTextures)
{
    // A lock-buffer texture of format 0: unlock exchanges red and blue of every pixel, uploads,
    // and the scene texture's own terminate deletes the GL texture.
    Owned<_sTexture> texture;
    ASSERT_EQ(_sScene::createTexture(texture.object, 2, 2, _sScene::kTEXFORMAT_RGB565),
              texture.object);
    const GLuint name = texture->glTextureName;
    ASSERT_NE(name, 0u);
    ASSERT_NE(texture->getLockBuffer(), nullptr);
    // The pointer leads into the texture's lock buffer, which stays in place after unlockImage, so
    // the exchanged pixels can be read through it below.
    uint16_t* pixels = static_cast<uint16_t*>(texture->lockImage(nullptr, 0));
    pixels[0] = 0xF800;
    pixels[1] = 0x07E0;
    pixels[2] = 0x001F;
    pixels[3] = 0x0000;
    texture->unlockImage(0);
    // Red 0xF800 and blue 0x001F trade places in the buffer itself, so a second unlock without
    // rewriting the pixels would swap them back. Green 0x07E0 sits in the middle and stays as it
    // is.
    EXPECT_EQ(pixels[0], 0x001F);
    EXPECT_EQ(pixels[1], 0x07E0);
    EXPECT_EQ(pixels[2], 0xF800);
    const std::vector<uint32_t> back = readLevel(GL_TEXTURE_2D, GL_TEXTURE_2D, name, 0, 4);
    EXPECT_EQ(back[0], 0xFFFF0000u) << "stored 0xF800 arrives as red";
    EXPECT_EQ(back[2], 0xFF0000FFu);
    // The lock buffer goes along with the GL texture, so the pixel pointer mustn't be used after
    // this.
    _sScene::destroyTexture(texture.object);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(texture->glTextureName, 0u);
    EXPECT_EQ(texture->getLockBuffer(), nullptr);

    Owned<_sTexture> target;
    _sScene::createRenderTexture(target.object, 16, 16, _sScene::kTEXFORMAT_ARGB8);
    const GLuint renderName = target->glTextureName;
    EXPECT_TRUE(glIsTexture(renderName));
    EXPECT_EQ(target->textureFlags, 0x24);
    EXPECT_EQ(target->textureType, 0);
    _sScene::destroyRenderTexture(target.object);
    EXPECT_FALSE(glIsTexture(renderName));
    EXPECT_EQ(target->textureFlags & _sTextureGL::TEXTURE_FLAG_RENDER_TARGET, 0);

    // An image-less texture owns its GL object; a second terminate deletes name 0, which GL ignores.
    Owned<_sTexture> bare;
    GLuint own = 0;
    glGenTextures(1, &own);
    // A generated name becomes a texture only once it is bound. Without this bind glIsTexture
    // would be false from the start and the check after terminate would prove nothing.
    glBindTexture(GL_TEXTURE_2D, own);
    glBindTexture(GL_TEXTURE_2D, 0);
    bare->glTextureName = own;
    bare->terminate();
    EXPECT_FALSE(glIsTexture(own));
    EXPECT_EQ(bare->glTextureName, 0u);
    bare->terminate();
}

} // namespace
