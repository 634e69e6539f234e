// The compiled-program cache, the rebuild test by modification times, sampler alignment and the
// debug texts, without GL.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/cRenderer.h"
#include "render/shaders/cShaderUtility.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using rendertest::TempFolder;

// alignSampler edits the text in place through a pointer and a length, so the helper hands it a
// copy. Callers can then compare the result with their own unchanged text.
std::string aligned(const std::string& text, const cShaderUtility::SamplerMap& map,
                    bool* result = nullptr)
{
    std::string copy = text;
    const bool done = cShaderUtility::alignSampler(copy.data(), uint32_t(copy.size()), map);
    if (result)
        *result = done;
    return copy;
}

TEST(ShaderUtility, CarSamplersMoveToTheirUnitsAndEveryReferenceFollows)
{
    // The two moves overlap: unit 0 goes to 3 while unit 1 goes to 0. Replacing one number after
    // the other over the whole text could move a reference twice, for example 1 to 0 and then on
    // to 3.
    const std::string text = "!!ARBfp1.0\n"
                             "#var sampler2D s2Specular :  : texunit 0 : 0 : 1\n"
                             "#var sampler2D s2ColorMap :  : texunit 1 : 1 : 1\n"
                             "TEX r0, fragment.texcoord[0], texture[0], 2D;\n"
                             "TEX r1, fragment.texcoord[1], texture[1], 2D;\n"
                             "END\n";
    const std::string out = aligned(text, cShaderUtility::getCarSamplerMap());
    EXPECT_NE(out.find("s2Specular :  : texunit 3"), std::string::npos) << out;
    EXPECT_NE(out.find("s2ColorMap :  : texunit 0"), std::string::npos) << out;
    // The texcoord index has the same bracketed form as the texture index but has to keep its
    // number; only texture[0] becomes texture[3].
    EXPECT_NE(out.find("texcoord[0], texture[3]"), std::string::npos) << out;
    EXPECT_NE(out.find("texcoord[1], texture[0]"), std::string::npos) << out;
    // The length is passed by value, so a rewrite cannot report a new one. One digit replaces one
    // digit and the text keeps its size.
    EXPECT_EQ(out.size(), text.size());
}

TEST(ShaderUtility, SamplersOutsideTheMapTakeTheFreeUnitsInOrder)
{
    // s2ColorMap already sits on the unit the map gives it and stays there. The other two are
    // numbered in the order of their lines, not by their old units.
    const std::string text = "#var sampler2D s2GrossMap :  : texunit 2 : 0 : 1\n"
                             "#var sampler2D s2ColorMap :  : texunit 0 : 1 : 1\n"
                             "#var sampler2D s2Other :  : texunit 5 : 2 : 1\n"
                             "TEX r0, t, texture[2], 2D;\nTEX r1, t, texture[5], 2D;\n";
    const std::string out = aligned(text, cShaderUtility::getCarSamplerMap());
    EXPECT_NE(out.find("s2GrossMap :  : texunit 4"), std::string::npos) << out;
    // The first unmatched name took 4, so the second gets 5. That equals its old unit, and its
    // texture[5] reference needs no change.
    EXPECT_NE(out.find("s2Other :  : texunit 5"), std::string::npos) << out;
    EXPECT_NE(out.find("texture[4]"), std::string::npos) << out;

    // Seven course units leave one free: a second unmatched name goes to unit 0.
    const std::string crowded = "#var sampler2D a :  : texunit 1 : 0 : 1\n"
                                "#var sampler2D b :  : texunit 2 : 1 : 1\n";
    const std::string packed = aligned(crowded, cShaderUtility::getCourseSamplerMap());
    EXPECT_NE(packed.find("a :  : texunit 7"), std::string::npos) << packed;
    EXPECT_NE(packed.find("b :  : texunit 0"), std::string::npos) << packed;
}

TEST(ShaderUtility, AUnitAboveSevenLeavesTheProgramUnalignedAndLogged)
{
    rendertest::DebugMessages messages;
    // s2Specular comes first and would move to unit 3 by itself. The comparison with the whole
    // input shows that the bad unit further down also keeps this earlier line from being changed:
    // the text is aligned entirely or not at all.
    const std::string text = "#var sampler2D s2Specular :  : texunit 0 : 0 : 1\n"
                             "#var sampler2D s2Far :  : texunit 9 : 1 : 1\n"
                             "TEX r0, t, texture[0], 2D;\n";
    bool done = true;
    EXPECT_EQ(aligned(text, cShaderUtility::getCarSamplerMap(), &done), text);
    EXPECT_FALSE(done);
    EXPECT_TRUE(messages.contains("s2Far"));
    // The first digit of 12 would pass as unit 1 if read alone, so the number has to be judged by
    // both digits.
    const std::string twoDigits = "#var sampler2D s2Far :  : texunit 12 : 1 : 1\n";
    EXPECT_EQ(aligned(twoDigits, cShaderUtility::getCarSamplerMap(), &done), twoDigits);
    EXPECT_FALSE(done);
}

TEST(ShaderUtility, CacheTextDropsTheLastByteAndEmptyOrMissingFilesAreRefused)
{
    TempFolder folder;
    // The file holds 16 bytes: 11 for the first line, 4 for END and its newline, and the added
    // zero. The length read back is 15, without that last byte.
    const std::string path = folder.write("pcarDSF.asm_kvx", std::string("!!ARBfp1.0\nEND\n") + '\0');
    char* text = nullptr;
    uint32_t length = 0;
    // The call allocates the text and the caller owns it, to be freed with delete[]. An assertion
    // is used because the next check reads through the pointer.
    ASSERT_TRUE(cShaderUtility::deserializeShaderCode(path.c_str(), &text, &length));
    EXPECT_STREQ(text, "!!ARBfp1.0\nEND\n");
    EXPECT_EQ(length, 15u);
    delete[] text;

    const std::string empty = folder.write("empty.asm_kvx", "");
    EXPECT_FALSE(cShaderUtility::deserializeShaderCode(empty.c_str(), &text, &length));
    // The variable still held the freed pointer from the first read. A refused file has to set it
    // to null, or a caller that frees the text after a failure would free the old block again.
    EXPECT_EQ(text, nullptr);
    EXPECT_FALSE(cShaderUtility::deserializeShaderCode(folder.at("none").c_str(), &text, &length));
    EXPECT_FALSE(cShaderUtility::deserializeShaderCode(folder.folder().c_str(), &text, &length))
        << "a folder is no cache";
    // The path names an existing file in the test's own folder, and writing one byte to it is
    // still expected to return false.
    EXPECT_FALSE(cShaderUtility::serializeShaderCode(path.c_str(), "x", 1));
}

TEST(ShaderUtility, RebuildTestByModificationTimes)
{
    TempFolder folder;
    // The content is never interpreted here, but it must not be empty: a cache of no bytes is
    // rebuilt whatever the times say, which would hide the effect of the cases below.
    const std::string cache = folder.write("vroad.asm_kvx", "text!");
    const std::string source = folder.write("course_v.fx", "source");
    const std::string include = folder.write("road_inc.fx", "include");
    // Include names are relative to the folder passed as the third argument, and a null pointer
    // ends the list.
    const char* includes[] = {"road_inc.fx", nullptr};
    const char* missingInclude[] = {"gone_inc.fx", nullptr};
    const std::string f = folder.folder();

    struct Case
    {
        const char* name;
        long cacheTime, sourceTime, includeTime;
        const char** includes;
        bool rebuild;
    };
    // Equal times count as newer, for the source as for the includes: 200 against 200 rebuilds. In
    // the last row both times are old enough, so the absent include alone forces the rebuild.
    const Case cases[] = {
        {"cache newer than all", 200, 100, 100, includes, false},
        {"source as new as the cache", 200, 200, 100, includes, true},
        {"source newer", 200, 300, 100, includes, true},
        {"include as new as the cache", 200, 100, 200, includes, true},
        {"include missing", 200, 100, 100, missingInclude, true},
    };
    // All three times are set again for each row, so no case depends on what the one before it
    // left on disk.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TempFolder::setTime(cache, c.cacheTime));
        ASSERT_TRUE(TempFolder::setTime(source, c.sourceTime));
        ASSERT_TRUE(TempFolder::setTime(include, c.includeTime));
        EXPECT_EQ(cShaderUtility::isExistNewerSource(cache.c_str(), source.c_str(), f.c_str(),
                                                     c.includes),
                  c.rebuild);
    }
    // A source a nanosecond older than the cache is older.
    ASSERT_TRUE(TempFolder::setTime(cache, 200, 5));
    // The third argument of setTime is the nanosecond part. Both files carry second 200, so a
    // comparison of whole seconds would see a tie and ask for a rebuild.
    ASSERT_TRUE(TempFolder::setTime(source, 200, 4));
    ASSERT_TRUE(TempFolder::setTime(include, 100));
    EXPECT_FALSE(
        cShaderUtility::isExistNewerSource(cache.c_str(), source.c_str(), f.c_str(), includes));
    // The answer is true when the first file is newer than the second. Swapping the arguments
    // turns it round, so their order matters to every caller.
    EXPECT_TRUE(cShaderUtility::isUpdatedSourceFile(cache.c_str(), source.c_str()));
    EXPECT_FALSE(cShaderUtility::isUpdatedSourceFile(source.c_str(), cache.c_str()));

    // Without a source the cache is current whatever its includes; without a cache, or with an
    // empty one, it is rebuilt.
    EXPECT_FALSE(cShaderUtility::isExistNewerSource(cache.c_str(), folder.at("none.fx").c_str(),
                                                    f.c_str(), missingInclude));
    EXPECT_TRUE(cShaderUtility::isExistNewerSource(folder.at("none.asm_kvx").c_str(),
                                                   source.c_str(), f.c_str(), includes));
    // The source is absent here too, which for a filled cache means that it is current. The
    // expected rebuild shows that the empty cache outweighs the absent source.
    const std::string empty = folder.write("vempty.asm_kvx", "");
    EXPECT_TRUE(cShaderUtility::isExistNewerSource(empty.c_str(), folder.at("none.fx").c_str(),
                                                   f.c_str(), includes));
}

TEST(ShaderUtility, DebugTextsAndTheirRanges)
{
    // The texts are looked up by plain number. Where a known value is followed by its successor,
    // as with 4 and 5 or 12 and 13, the pair marks the end of the range, so a new enumerator has
    // to move both.
    EXPECT_STREQ(cShaderUtility::getBlendModeString(4), "kBLENDMODE_OPMAX");
    EXPECT_STREQ(cShaderUtility::getBlendModeString(5), "UNKNOWN");
    EXPECT_STREQ(cShaderUtility::getBlendFactorString(12), "kBLENDFACTOR_INVBLENDFACTOR");
    EXPECT_STREQ(cShaderUtility::getBlendFactorString(13), "UNKNOWN");
    EXPECT_STREQ(cShaderUtility::getFillTypeString(1), "kFILL_PUNCHTHROUGH");
    EXPECT_STREQ(cShaderUtility::getFillTypeString(3), "UNKNOWN");
    EXPECT_STREQ(cShaderUtility::getCullModeString(2), "kCULLMODE_NONE");
    EXPECT_STREQ(cShaderUtility::getTextureTypeString(6), "kTEXTURE_TYPE_TEXTURE_LIGHTING");
    EXPECT_STREQ(cShaderUtility::getTextureTypeString(14), "kTEXTURE_TYPE_EX7");
    EXPECT_STREQ(cShaderUtility::getTextureTypeString(15), "UNKNOWN");
    // These are the values of the GL constants themselves, not positions in a list, so the order
    // of the texts has no bearing on them.
    EXPECT_STREQ(cShaderUtility::getGLBlendFactorString(0x0306), "GL_DST_COLOR");
    EXPECT_STREQ(cShaderUtility::getGLBlendFactorString(0x0304), "GL_DST_ALPHA");
    EXPECT_STREQ(cShaderUtility::getGLBlendFactorString(0x9999), "UNKNOWN");
}

TEST(Renderer, PassNamesLayoutAndSharedMatrices)
{
    EXPECT_STREQ(cRenderer::getSceneManagerName(12), "kSCENE_MANAGER_FRAME");
    EXPECT_STREQ(cRenderer::getSceneManagerName(19), "kSCENE_MANAGER_PROJECTIVESHADOWMAP_1");
    // Id 7 lies below the named id 12, so an id inside the range can lack a name as well. The
    // largest unsigned value is what -1 turns into, and it must not be used as an index.
    for (uint32_t id : {0u, 7u, 20u, 0xFFFFFFFFu})
        EXPECT_STREQ(cRenderer::getSceneManagerName(id), "UNKNOWN") << id;
    EXPECT_EQ(cRenderer::getUISceneManagerID(), 4u);
    EXPECT_EQ(cRenderer::s_ulResourceBufferWidth * cRenderer::s_ulResourceBufferHeight,
              1360u * 768u);
    // Clip (1, -1, 0, 1) lands on texture (1, 0, 0.5).
    const _sSerial::_sVector4d t = cRenderer::s_m4Proj2Texture.transform({1, -1, 0, 1});
    // Each coordinate is halved and half of w is added: 1 gives 0.5 + 0.5 = 1, -1 gives -0.5 + 0.5
    // = 0, and 0 gives 0.5.
    EXPECT_FLOAT_EQ(t.x, 1.0f);
    EXPECT_FLOAT_EQ(t.y, 0.0f);
    EXPECT_FLOAT_EQ(t.z, 0.5f);
    EXPECT_FLOAT_EQ(t.w, 1.0f);

    // The collector has to exist before the call whose message it is to catch.
    rendertest::DebugMessages messages;
    cRenderer::outputDebugString("material [%s] %d", "body", 3);
    // The count is asserted, not just expected, because the next line reads the first message.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0], "material [body] 3");
}

} // namespace
