/*
 * Checks the renderer's static lookups: primitive counts, depth texture sizes, token names and the
 * tables that turn the scene's enumerations into GL values. They are called with plain numbers and
 * no renderer or GL context is set up first.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/render/sScene.h"
#include "engine/render/gl/sRender.h"

namespace {

TEST(RenderTables, PrimitiveCounts)
{
    struct Case
    {
        unsigned long count;
        unsigned primitive;
        unsigned long primitives;
    };
    // Vertices that do not complete a primitive are dropped: 7 / 3 gives 2 triangles. A line strip
    // yields count - 1 and a triangle strip or fan count - 2. The counts are unsigned, so the
    // strips that are too short must give 0 and not wrap to a huge number. Quads count as 0 even
    // with four vertices.
    const Case cases[] = {
        {7, GL_TRIANGLES, 2},    {4, GL_QUADS, 0},          {5, GL_POINTS, 5},
        {5, GL_LINES, 2},        {5, GL_LINE_STRIP, 4},     {6, GL_TRIANGLE_STRIP, 4},
        {6, GL_TRIANGLE_FAN, 4}, {1, GL_TRIANGLE_STRIP, 0}, {0, GL_LINE_STRIP, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_sRender::getPrimCount(c.count, c.primitive), c.primitives)
            << c.count << " of " << c.primitive;
}

TEST(RenderTables, DepthTextureSizes)
{
    // The size is rounded up to a power of two and is at least 2, so 4096 stays as it is and 4097
    // becomes 8192.
    EXPECT_EQ(_sRender::getDepthTexSize(0), 2ul);
    EXPECT_EQ(_sRender::getDepthTexSize(2), 2ul);
    EXPECT_EQ(_sRender::getDepthTexSize(3), 4ul);
    EXPECT_EQ(_sRender::getDepthTexSize(5), 8ul);
    EXPECT_EQ(_sRender::getDepthTexSize(4096), 4096ul);
    EXPECT_EQ(_sRender::getDepthTexSize(4097), 8192ul);
}

TEST(RenderTables, TokenNames)
{
    EXPECT_STREQ(_sRender::getGLEnumToString(GL_LEQUAL), "GL_LEQUAL");
    EXPECT_STREQ(_sRender::getGLEnumToString(GL_ONE_MINUS_SRC_ALPHA), "GL_ONE_MINUS_SRC_ALPHA");
    EXPECT_STREQ(_sRender::getGLEnumToString(GL_SET), "GL_SET");
    // A token without a name yields the text "UNKNOWN", not a null pointer.
    EXPECT_STREQ(_sRender::getGLEnumToString(GL_SRC_COLOR), "UNKNOWN");
    EXPECT_STREQ(_sRender::getGLEnumToString(GL_ONE_MINUS_SRC_COLOR), "UNKNOWN");
}

TEST(RenderTables, EnumerationsMapToTheirGLValues)
{
    // The tables are indexed by the enumerator's value, so the order of an enumeration and of its
    // table must change together.
    EXPECT_EQ(_sRender::zcmp_list[_sScene::kCMP_LESSEQUAL], GLenum(GL_LEQUAL));
    EXPECT_EQ(_sRender::zcmp_list[_sScene::kCMP_GREATER2], GLenum(GL_GREATER));
    EXPECT_EQ(_sRender::bfct_list[_sScene::kBLENDFACTOR_INVBLENDFACTOR],
              GLenum(GL_ONE_MINUS_CONSTANT_COLOR));
    EXPECT_EQ(_sRender::bope_list[_sScene::kBLENDMODE_REVSUB], GLenum(GL_FUNC_REVERSE_SUBTRACT));
    EXPECT_EQ(_sRender::stencil_op_table[_sScene::kSTENCILOP_DECR_WRAP], GLenum(GL_DECR_WRAP));
    EXPECT_EQ(_sRender::getNativePrimitiveType(_sScene::kPRIMITIVE_QUAD_STRIP),
              GLenum(GL_QUAD_STRIP));
    EXPECT_EQ(_sRender::convertFormat(_sScene::kTEXFORMAT_DEPTH24_STENCIL8),
              GLenum(GL_DEPTH24_STENCIL8_EXT));
    EXPECT_EQ(_sRender::convertFormat(_sScene::TEXTURE_FORMAT(27)), GLenum(GL_RGB8));
    EXPECT_EQ(_sRender::fog_list[_sScene::kFOG_EXP2], GLenum(GL_EXP2));
}

} // namespace
