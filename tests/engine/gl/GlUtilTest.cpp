/*
 * Builds images and shader sources in memory, passes them to the engine's GL utility object and
 * checks the result by asking GL. The image tests put a DDS header together from a field set,
 * append texel data, create the texture and read back its pixels, level sizes and parameters.
 * These reads go to the texture bound at the time, so they rely on creation leaving the new
 * texture bound. The fixture remembers each texture name, also after a refusal, and deletes them
 * at the end. The shader tests follow the same pattern with programs and shader objects, which
 * they delete themselves.
 */
#include <gtest/gtest.h>

// Has to come before the GL headers, since glext.h declares the extension functions only when this
// is defined and gl.h may include glext.h itself.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/gl/glh_util.h"
#include "engine/render/gl/sRender.h"
#include "engine/system/sStorage.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/system/DdsBuilder.h"

namespace {

using namespace ddstest;

std::vector<uint8_t> withPadding(std::vector<uint8_t> bytes, size_t n)
{
    bytes.resize(bytes.size() + n, 0);
    return bytes;
}

// Changes only the bit count and leaves the other fields at their defaults, which gives a header
// for 3-byte texels.
Fields bits24()
{
    Fields s;
    s.bitCount = 24;
    return s;
}

// Texture creation binds directly; the cache is reset around each test so that it agrees again.
class GlUtil : public ::testing::Test
{
protected:
    void SetUp() override { _sRender::initializeRenderStatus(); }
    void TearDown() override
    {
        // GL ignores the name 0 and names no longer in use, so failed creations and repeated
        // entries do no harm here. Deleting comes before the status reset because deleting a bound
        // texture changes GL's binding.
        for (GLuint name : made)
            glDeleteTextures(1, &name);
        _sRender::initializeRenderStatus();
    }

    // Creates a texture from the bytes; the texture is remembered for deletion.
    bool create(const std::vector<uint8_t>& bytes, unsigned& target, unsigned& texture, int w = 0,
                int h = 0)
    {
        // The width and height matter for raw pixels without a header; DDS images leave them at 0
        // and bring their own size.
        const bool ok =
            sGetGLU()->createTextureFromMem(bytes.data(), bytes.size(), w, h, target, texture);
        // Stored whatever the result, because a refused image still leaves a texture name that has
        // to be deleted.
        made.push_back(texture);
        return ok;
    }

    // Level pixels as RGBA bytes, read back from GL.
    std::vector<uint8_t> pixels(unsigned target, int level, int w, int h)
    {
        // The cast comes first so that the whole product is computed in size_t.
        std::vector<uint8_t> out(size_t(w) * h * 4);
        // Rows are packed without padding, so texel (x, y) starts at byte (y * w + x) * 4.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(target, level, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }

    // Width of one level of the bound texture as GL holds it. GL reports 0 for a level that was
    // never given storage, and the tests use that to tell reserved levels from absent ones.
    GLint levelWidth(unsigned target, int level)
    {
        GLint w = 0;
        glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &w);
        return w;
    }

    // Highest level GL may sample. GL's own default is 1000, so a small value here shows that
    // creation limited it to the levels present.
    GLint maxLevel(unsigned target)
    {
        GLint value = 0;
        glGetTexParameteriv(target, GL_TEXTURE_MAX_LEVEL, &value);
        return value;
    }

    std::vector<GLuint> made;
};

// Each byte of each texel differs, so a swapped channel or a shifted texel can't go unnoticed. The
// file order is blue, green, red, alpha and the read-back order red, green, blue, alpha: level 1
// goes in as AA BB CC DD and comes out as CC BB AA DD.
TEST_F(GlUtil, UncompressedBgraChainReadsBackRight)
{
    Fields fields;
    fields.width = 2;
    fields.height = 2;
    fields.mipCount = 2;
    std::vector<uint8_t> bytes = header(fields);
    // B, G, R, A in memory: level 0 four texels, level 1 one texel.
    const uint8_t level0[16] = {0x10, 0x20, 0x30, 0x40, 0x11, 0x21, 0x31, 0x41,
                                0x12, 0x22, 0x32, 0x42, 0x13, 0x23, 0x33, 0x43};
    const uint8_t level1[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    bytes.insert(bytes.end(), level0, level0 + 16);
    bytes.insert(bytes.end(), level1, level1 + 4);
    unsigned target = 0;
    unsigned texture = 0;
    ASSERT_TRUE(create(bytes, target, texture));
    EXPECT_EQ(target, GLenum(GL_TEXTURE_2D));
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(maxLevel(target), 1);
    const std::vector<uint8_t> top = pixels(target, 0, 2, 2);
    EXPECT_EQ(top[0], 0x30); // red
    EXPECT_EQ(top[1], 0x20);
    EXPECT_EQ(top[2], 0x10);
    EXPECT_EQ(top[3], 0x40);
    // Byte 12 is the red of the fourth texel (3 x 4), so the end of the level was uploaded too.
    EXPECT_EQ(top[12], 0x33);
    const std::vector<uint8_t> small = pixels(target, 1, 1, 1);
    EXPECT_EQ(small, (std::vector<uint8_t>{0xCC, 0xBB, 0xAA, 0xDD}));
    GLint wrap = 0;
    glGetTexParameteriv(target, GL_TEXTURE_WRAP_S, &wrap);
    // GL's default wrap mode is repeat, so this value shows that creation set it.
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
}

TEST_F(GlUtil, SixteenAndEightBitFormats)
{
    // The red mask 0xF800 covers the top five bits. In little-endian order the texel 0xF800 is
    // stored as 00 F8, and a full five-bit red (31 of 31) reads back as 0xFF.
    std::vector<uint8_t> bytes = header(uncompressed(16, 0, 0xF800, 0x7E0, 0x1F)); // 5:6:5
    for (int i = 0; i < 16; ++i) {
        bytes.push_back(0x00); // 0xF800: pure red
        bytes.push_back(0xF8);
    }
    unsigned target = 0;
    unsigned texture = 0;
    ASSERT_TRUE(create(bytes, target, texture));
    std::vector<uint8_t> got = pixels(target, 0, 4, 4);
    EXPECT_EQ(got[0], 0xFF);
    EXPECT_EQ(got[1], 0x00);
    EXPECT_EQ(got[2], 0x00);

    bytes = header(uncompressed(8, 0, 0xFF, 0, 0)); // luminance
    // 16 texels of one byte each fill the 4x4 level.
    bytes.insert(bytes.end(), 16, 0x7F);
    ASSERT_TRUE(create(bytes, target, texture));
    got = pixels(target, 0, 4, 4);
    // Read back as RGBA, luminance comes back in red alone.
    EXPECT_EQ(got[0], 0x7F);
    EXPECT_EQ(got[1], 0x00);
    // The format stores no alpha, so GL supplies full opacity.
    EXPECT_EQ(got[3], 0xFF);
}

TEST_F(GlUtil, DxtFormatsDecompressToTheirColours)
{
    struct Case
    {
        const char* name;
        uint32_t fourCC;
        void (*block)(std::vector<uint8_t>&);
        uint8_t alpha;
    };
    // The blocks are pure red and differ in alpha: DXT1 is opaque here, DXT3 stores 4 bits, so 0x8
    // expands to 0x88 (8 x 17 = 136), and DXT5 gives back its 0x40 unchanged.
    const Case cases[] = {
        {"Dxt1", kDXT1, [](std::vector<uint8_t>& out) { appendDxt1Block(out, 0xF800); }, 0xFF},
        {"Dxt3", kDXT3, [](std::vector<uint8_t>& out) { appendDxt3Block(out, 0x8, 0xF800); }, 0x88},
        {"Dxt5", kDXT5, [](std::vector<uint8_t>& out) { appendDxt5Block(out, 0x40, 0xF800); },
         0x40},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = header(compressed(c.fourCC, 8, 8, 2));
        // An 8x8 level takes four 4x4 blocks and the 4x4 level one. They are appended from the
        // largest level down, as DDS files store them.
        appendCompressedLevel(bytes, 8, 8, c.block);
        appendCompressedLevel(bytes, 4, 4, c.block);
        unsigned target = 0;
        unsigned texture = 0;
        ASSERT_TRUE(create(bytes, target, texture)) << c.name;
        EXPECT_EQ(maxLevel(target), 1) << c.name;
        EXPECT_EQ(levelWidth(target, 1), 4) << c.name;
        for (int level = 0; level < 2; ++level) {
            const int size = 8 >> level;
            const std::vector<uint8_t> got = pixels(target, level, size, size);
            EXPECT_EQ(got[0], 0xFF) << c.name << " level " << level;
            EXPECT_EQ(got[1], 0x00) << c.name;
            // The last byte is the alpha of the last texel, 255 for the 8x8 level and 63 for the
            // 4x4 one. It lies in the final block, so the whole level must have been decoded.
            EXPECT_EQ(got[size * size * 4 - 1], c.alpha) << c.name;
        }
    }
}

TEST_F(GlUtil, CubeMapFacesHoldTheirOwnColours)
{
    // One colour per face in DDS order: +X, -X, +Y, -Y, +Z, -Z. Faces uploaded in another order
    // would show the wrong colour below.
    static const uint16_t kFaceColours[6] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0xF81F, 0xFFFF};
    Fields fields = compressed(kDXT1, 4, 4, 1);
    fields.caps2 = kCubeMap;
    std::vector<uint8_t> bytes = header(fields);
    for (uint16_t colour : kFaceColours)
        appendDxt1Block(bytes, colour);
    unsigned target = 0;
    unsigned texture = 0;
    ASSERT_TRUE(create(bytes, target, texture));
    EXPECT_EQ(target, GLenum(GL_TEXTURE_CUBE_MAP));
    const std::vector<uint8_t> posX = pixels(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, 4, 4);
    const std::vector<uint8_t> negX = pixels(GL_TEXTURE_CUBE_MAP_NEGATIVE_X, 0, 4, 4);
    const std::vector<uint8_t> posY = pixels(GL_TEXTURE_CUBE_MAP_POSITIVE_Y, 0, 4, 4);
    const std::vector<uint8_t> negZ = pixels(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, 4, 4);
    // Only the first three bytes, red, green and blue of the first texel, are compared. Red,
    // green, blue and white belong to faces 0, 1, 2 and 5.
    EXPECT_EQ((std::vector<uint8_t>(posX.begin(), posX.begin() + 3)),
              (std::vector<uint8_t>{0xFF, 0, 0}));
    EXPECT_EQ((std::vector<uint8_t>(negX.begin(), negX.begin() + 3)),
              (std::vector<uint8_t>{0, 0xFF, 0}));
    EXPECT_EQ((std::vector<uint8_t>(posY.begin(), posY.begin() + 3)),
              (std::vector<uint8_t>{0, 0, 0xFF}));
    EXPECT_EQ((std::vector<uint8_t>(negZ.begin(), negZ.begin() + 3)),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
    // The images hold one level per face, so level 0 is also the last.
    EXPECT_EQ(maxLevel(target), 0);
}

TEST_F(GlUtil, FloatTexelsKeepTheirValues)
{
    std::vector<uint8_t> bytes = header(floating(116, 4, 4, 1));
    // 2.5 and -1.0 lie outside 0 to 1, so they survive only in a true float format; a normalised
    // one would clamp them. Each texel takes 16 bytes.
    const float texel[4] = {0.25f, 2.5f, -1.0f, 1.0f};
    for (int i = 0; i < 16; ++i)
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(texel),
                     reinterpret_cast<const uint8_t*>(texel) + 16);
    unsigned target = 0;
    unsigned texture = 0;
    ASSERT_TRUE(create(bytes, target, texture));
    float got[16 * 4] = {};
    glGetTexImage(target, 0, GL_RGBA, GL_FLOAT, got);
    EXPECT_EQ(got[0], 0.25f);
    EXPECT_EQ(got[1], 2.5f);
    EXPECT_EQ(got[2], -1.0f);

    std::vector<uint8_t> half = header(floating(113, 4, 4, 1));
    // Half floats take 2 bytes each, 8 per texel. These values are exact in both formats, so the
    // comparison needs no tolerance.
    const uint16_t halfTexel[4] = {0x3C00, 0x3800, 0x0000, 0x3C00}; // 1.0, 0.5, 0, 1.0
    for (int i = 0; i < 16; ++i)
        half.insert(half.end(), reinterpret_cast<const uint8_t*>(halfTexel),
                    reinterpret_cast<const uint8_t*>(halfTexel) + 8);
    ASSERT_TRUE(create(half, target, texture));
    glGetTexImage(target, 0, GL_RGBA, GL_FLOAT, got);
    EXPECT_EQ(got[0], 1.0f);
    EXPECT_EQ(got[1], 0.5f);
}

TEST_F(GlUtil, RawPixelsMoveTheirFirstByteToTheEnd)
{
    // Has no DDS header, so the caller's 2 x 1 size decides how the bytes are read: 2 x 1 x 4 = 8,
    // exactly what is there.
    const std::vector<uint8_t> raw = {1, 2, 3, 4, 5, 6, 7, 8};
    unsigned target = 0;
    unsigned texture = 0;
    ASSERT_TRUE(create(raw, target, texture, 2, 1));
    EXPECT_EQ(pixels(target, 0, 2, 1), (std::vector<uint8_t>{2, 3, 4, 1, 6, 7, 8, 5}));
    // Fewer bytes than width x height x 4: refused, nothing read beyond the block.
    EXPECT_FALSE(create(raw, target, texture, 2, 2));
    // A negative width must be turned down before it enters a size calculation, where an unsigned
    // conversion would make it huge.
    EXPECT_FALSE(create(raw, target, texture, -1, 2));
}

TEST_F(GlUtil, RefusedImagesLeaveATextureWithoutStorage)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // 8x8 in DXT5 takes four blocks of 16 bytes, 64 in all. With 63 it is one byte short, the
    // smallest shortage possible.
    std::vector<uint8_t> truncated = header(compressed(kDXT5, 8, 8, 1));
    truncated.resize(truncated.size() + 63);
    // The padding matches what each image would need: one 16-byte block for DXT2, 16 texels of 3
    // bytes for 24 bits, and one 8-byte block for DXT1. The last image is 2x2, smaller than a
    // single 4x4 block, so no level is left to upload.
    const Case cases[] = {
        {"Dxt2", withPadding(header(compressed(kDXT2, 4, 4, 1)), 16)},
        {"TwentyFourBits", withPadding(header(bits24()), 48)},
        {"Truncated", truncated},
        {"TooSmallForAnyLevel", withPadding(header(compressed(kDXT1, 2, 2, 1)), 8)},
    };
    for (const Case& c : cases) {
        unsigned target = 0;
        unsigned texture = 0;
        EXPECT_FALSE(create(c.bytes, target, texture)) << c.name;
        // The name exists although creation failed, so the caller has a texture to delete; the
        // zero width below shows that it has no image.
        EXPECT_NE(texture, 0u) << c.name;
        EXPECT_EQ(levelWidth(target, 0), 0) << c.name;
    }
}

TEST_F(GlUtil, TexturesFromFiles)
{
    // A writable array and not a pointer to a literal, because mkdtemp replaces the X characters
    // in place.
    char folder[] = "/tmp/glutil_test_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string saved = _sStorage::g_current_dir;
    // The utility is given bare file names, so the storage folder is pointed at the temporary one.
    // It ends in a slash so that a name can follow directly.
    std::snprintf(_sStorage::g_current_dir, sizeof(_sStorage::g_current_dir), "%s/", folder);

    auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::FILE* fp = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
        // Inside a lambda this assertion leaves only the lambda; the test goes on, and the later
        // load fails as well.
        ASSERT_NE(fp, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), fp);
        std::fclose(fp);
    };
    // The preamble uses 0xEE, which isn't among the pixel values, so a loader reading from the
    // start of the file would give a visibly wrong result.
    std::vector<uint8_t> raw(50, 0xEE); // a 50-byte preamble, then the pixels
    raw.insert(raw.end(), {9, 10, 11, 12});
    write("raw.bin", raw);
    std::vector<uint8_t> dds = header(compressed(kDXT1, 4, 4, 1));
    appendDxt1Block(dds, 0x001F);
    write("tex.dds", dds);

    unsigned target = 0;
    unsigned texture = 0;
    ASSERT_TRUE(sGetGLU()->createTextureFromFile("raw.bin", 1, 1, target, texture));
    made.push_back(texture);
    // The four bytes after the preamble are 9 10 11 12, and the first moves to the end as it does
    // for raw pixels in memory.
    EXPECT_EQ(pixels(target, 0, 1, 1), (std::vector<uint8_t>{10, 11, 12, 9}));
    ASSERT_TRUE(sGetGLU()->createTextureFromFile("tex.dds", 0, 0, target, texture));
    made.push_back(texture);
    // Byte 2 is blue, the only channel set in the block colour 0x001F.
    EXPECT_EQ(pixels(target, 0, 4, 4)[2], 0xFF);
    EXPECT_FALSE(sGetGLU()->createTextureFromFile("missing.dds", 0, 0, target, texture));
    made.push_back(texture);

    // Both files go first because rmdir removes only an empty folder.
    std::remove((std::string(folder) + "/raw.bin").c_str());
    std::remove((std::string(folder) + "/tex.dds").c_str());
    rmdir(folder);
    std::snprintf(_sStorage::g_current_dir, sizeof(_sStorage::g_current_dir), "%s", saved.c_str());
}

TEST_F(GlUtil, EmptyTextureReservesEveryLevelTheHeaderDescribes)
{
    // Only the header is passed, with no texel data behind it: this call reserves storage and
    // reports how later uploads should be laid out.
    const std::vector<uint8_t> bytes = header(compressed(kDXT5, 16, 16, 5));
    unsigned target = 0;
    unsigned texture = 0;
    unsigned long blockSize = 0;
    unsigned long levels = 0;
    unsigned long width = 0;
    unsigned long height = 0;
    bool compressedFlag = false;
    unsigned format = 0;
    // A value that isn't a GL type, so the test can tell whether the call wrote to it.
    int type = -1;
    ASSERT_TRUE(sGetGLU()->createEmptyTextureFromMem(bytes.data(), bytes.size(), target, texture,
                                                     blockSize, levels, width, height,
                                                     compressedFlag, format, type));
    made.push_back(texture);
    EXPECT_EQ(blockSize, 16ul);
    // The header's count is reported as it stands, 5 for 16, 8, 4, 2 and 1 texels, but storage
    // stops at 4 texels, the size of one compressed block. The highest level is therefore 2, not
    // 4.
    EXPECT_EQ(levels, 5ul);
    EXPECT_EQ(width, 16ul);
    EXPECT_TRUE(compressedFlag);
    EXPECT_EQ(format, GLenum(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT));
    EXPECT_EQ(type, -1);            // not written for compressed formats
    EXPECT_EQ(maxLevel(target), 2); // 16, 8 and 4 texels
    EXPECT_EQ(levelWidth(target, 2), 4);

    Fields plain;
    plain.width = 8;
    plain.height = 8;
    plain.mipCount = 4;
    const std::vector<uint8_t> argb = header(plain);
    ASSERT_TRUE(sGetGLU()->createEmptyTextureFromMem(argb.data(), argb.size(), target, texture,
                                                     blockSize, levels, width, height,
                                                     compressedFlag, format, type));
    made.push_back(texture);
    EXPECT_FALSE(compressedFlag);
    // 64 bytes is what 4 x 4 texels of 4 bytes take, so plain formats report a block size as well.
    EXPECT_EQ(blockSize, 64ul);
    EXPECT_EQ(format, GLenum(GL_BGRA));
    EXPECT_EQ(type, int(GL_UNSIGNED_INT_8_8_8_8_REV));
    // Uncompressed levels have no 4-texel minimum, so all of 8, 4, 2 and 1 are reserved, and level
    // 3 is one texel wide.
    EXPECT_EQ(maxLevel(target), 3);
    EXPECT_EQ(levelWidth(target, 3), 1);

    // A zero bit count with known masks would report 0-byte blocks: refused.
    Fields zeroBits = plain;
    zeroBits.bitCount = 0;
    const std::vector<uint8_t> bad = header(zeroBits);
    // A marker value: the refused call must leave the block size as it was.
    blockSize = 77;
    EXPECT_FALSE(sGetGLU()->createEmptyTextureFromMem(bad.data(), bad.size(), target, texture,
                                                      blockSize, levels, width, height,
                                                      compressedFlag, format, type));
    made.push_back(texture);
    EXPECT_EQ(blockSize, 77ul);
    EXPECT_EQ(width, 8ul);
}

TEST_F(GlUtil, ArbPrograms)
{
    const std::string vertex = "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n";
    const std::string broken = "!!ARBvp1.0\nMOV result.position, nonsense;\nEND\n";
    // Zero asks for a new program; a nonzero name makes the call load into that existing program.
    unsigned program = 0;
    ASSERT_TRUE(
        sGetGLU()->createVertexShader_LowLevel(int(vertex.size()), vertex.c_str(), &program));
    EXPECT_NE(program, 0u);
    EXPECT_TRUE(glIsProgramARB(program));
    // A failed compile into the caller's program leaves that program alive.
    EXPECT_FALSE(
        sGetGLU()->createVertexShader_LowLevel(int(broken.size()), broken.c_str(), &program));
    EXPECT_TRUE(glIsProgramARB(program));
    unsigned fresh = 0;
    // Starting from 0, a failed compile must not hand out a name.
    EXPECT_FALSE(
        sGetGLU()->createVertexShader_LowLevel(int(broken.size()), broken.c_str(), &fresh));
    EXPECT_EQ(fresh, 0u);
    // A texture target isn't a program target, so even valid source must be refused.
    EXPECT_FALSE(sGetGLU()->generateShader_LowLevel(GL_TEXTURE_2D, int(vertex.size()),
                                                    vertex.c_str(), &fresh));
    // A null source with a nonzero length must be refused before the text is read.
    EXPECT_FALSE(sGetGLU()->createVertexShader_LowLevel(int(vertex.size()), nullptr, &fresh));
    const std::string fragment = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";
    unsigned pixel = 0;
    EXPECT_TRUE(
        sGetGLU()->createPixelShader_LowLevel(int(fragment.size()), fragment.c_str(), &pixel));
    GLuint names[2] = {program, pixel};
    glDeleteProgramsARB(2, names);
    // Turns both program modes off, so that later tests draw through the fixed-function pipeline.
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
}

TEST_F(GlUtil, GlslObjectsCompileAndLink)
{
    const std::string vertex = "void main() { gl_Position = gl_Vertex; }";
    const std::string fragment = "void main() { gl_FragColor = vec4(1.0); }";
    const std::string broken = "void main() { nonsense }";
    unsigned vs = 0;
    unsigned fs = 0;
    ASSERT_TRUE(sGetGLU()->createVertexShader_HighLevel(int(vertex.size()), vertex.c_str(), &vs));
    ASSERT_TRUE(
        sGetGLU()->createPixelShader_HighLevel(int(fragment.size()), fragment.c_str(), &fs));
    unsigned failed = 0;
    EXPECT_FALSE(
        sGetGLU()->createPixelShader_HighLevel(int(broken.size()), broken.c_str(), &failed));
    EXPECT_EQ(failed, 0u);
    // The vertex shader's object is not reused for a fragment shader.
    unsigned other = vs;
    // The variable comes in holding the vertex shader's object. The call must make a new fragment
    // object and leave the old one intact, since it is attached and linked below.
    ASSERT_TRUE(
        sGetGLU()->createPixelShader_HighLevel(int(fragment.size()), fragment.c_str(), &other));
    EXPECT_NE(other, vs);

    const GLhandleARB program = glCreateProgramObjectARB();
    glAttachObjectARB(program, vs);
    glAttachObjectARB(program, fs);
    EXPECT_TRUE(sGetGLU()->linkShader_HighLevel(program));
    // Passes a shader object, which can't be linked, and expects a plain failure.
    EXPECT_FALSE(sGetGLU()->linkShader_HighLevel(vs)); // not a program object
    // The program goes first: GL keeps a deleted shader alive while it is attached, so with the
    // program gone the shaders are freed at once.
    glDeleteObjectARB(program);
    glDeleteObjectARB(vs);
    glDeleteObjectARB(fs);
    glDeleteObjectARB(other);
}

} // namespace
