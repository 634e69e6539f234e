/*
 * Checks how glh_helper decides which GL features are usable, without asking a real GL. The
 * decision tests replace the global address lookup with fakeLookup, choose which names it finds,
 * and call decideGroups with an extension string and a version string; the flags must follow from
 * names, version and addresses together. The lookup pointer is shared by the whole program, so
 * each test that replaces it puts the old one back. The remaining tests call parsing functions
 * that depend on their arguments alone.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/glh_helper_glx.h"
#include "engine/render/gl/sRender.h"

namespace {

// The address lookup as a test decides it: a name is found when it is in the exported set.
std::set<std::string> g_exported;
// While set, fakeLookup finds every name, whatever g_exported holds.
bool g_exportEverything = false;

// Gives the same address for the same name on each call, so a test can compare a stored pointer
// with a fresh lookup. The offset is at most 999 and stays inside marker. The address points at
// data, so it may be compared but never called.
void* fakeLookup(const char* name)
{
    static char marker[1024];
    if (g_exportEverything || g_exported.count(name))
        return marker + (std::hash<std::string>()(name) % 1000);
    return nullptr;
}

class GlhHelperDecisions : public ::testing::Test
{
protected:
    // The exported set and the flag are globals that outlive a test, so both are reset here.
    void SetUp() override
    {
        saved = ko::g_pGetProcAddress;
        ko::g_pGetProcAddress = fakeLookup;
        g_exported.clear();
        g_exportEverything = false;
    }
    void TearDown() override { ko::g_pGetProcAddress = saved; }

    ko::GetProcAddressProc saved = nullptr;
    // The framework builds a new fixture object for each test, so no flags carry over from one
    // test to the next.
    ko::glh_helper helper;
};

TEST_F(GlhHelperDecisions, LookupTriesArbThenExtThenThePlainName)
{
    // Both spellings exist and the EXT one must win over the plain name.
    g_exported = {"glBlendFuncSeparateEXT", "glBlendFuncSeparate"};
    void* slot = nullptr;
    ko::sGLH_GET_EXTPROC_notype(&slot, "glBlendFuncSeparate");
    EXPECT_EQ(slot, fakeLookup("glBlendFuncSeparateEXT"));
    g_exported = {"glFoo"};
    ko::sGLH_GET_EXTPROC_notype(&slot, "glFoo");
    EXPECT_EQ(slot, fakeLookup("glFoo"));
    g_exported.clear();
    // The slot still holds the address of glFoo, so the null expected next shows that a failed
    // lookup clears it.
    ko::sGLH_GET_EXTPROC_notype(&slot, "glFoo");
    EXPECT_EQ(slot, nullptr);
    ko::sGLH_GET_EXTPROC_notype(&slot, std::string(200, 'g').c_str());
    EXPECT_EQ(slot, nullptr);
    // A null slot must be tolerated; the test passes if this call returns.
    ko::sGLH_GET_EXTPROC_notype(nullptr, "glFoo");
}

TEST_F(GlhHelperDecisions, ExtOnlyEntryPointIsFoundAndUsed)
{
    g_exported = {"glBlendFuncSeparateEXT"};
    // Version 1.2 is too low to include this function, so the flag has to come from the extension
    // name. The entry point is then asked for by its plain name although only the EXT spelling was
    // found.
    helper.decideGroups("GL_EXT_blend_func_separate", "1.2", false);
    EXPECT_TRUE(helper.bBlendFuncSeparate);
    EXPECT_EQ(helper.getEntryPoint("glBlendFuncSeparate"), fakeLookup("glBlendFuncSeparateEXT"));
}

TEST_F(GlhHelperDecisions, AnAddressForEveryNameIsNotEnough)
{
    // A loader that answers every name: only the groups the GL names or its version includes.
    g_exportEverything = true;
    helper.decideGroups("GL_ARB_multitexture GL_ARB_shader_objects GL_ARB_vertex_shader "
                        "GL_ARB_fragment_shader GL_NV_half_float",
                        "1.2 Test", false);
    EXPECT_TRUE(helper.bMultitexture);
    EXPECT_TRUE(helper.bShaderObjects);
    EXPECT_TRUE(helper.bVertexShader);
    EXPECT_TRUE(helper.bFragmentShader);
    EXPECT_TRUE(helper.bDrawRangeElements);  // core in 1.2
    EXPECT_FALSE(helper.bBlendFuncSeparate); // core only from 1.4
    EXPECT_FALSE(helper.bFramebufferObject);
    EXPECT_FALSE(helper.bNVFence);
    EXPECT_FALSE(helper.bNVProgramParameters);
    EXPECT_FALSE(helper.bNVHalfFloat); // its attribute calls need the vertex-program extension too
    EXPECT_FALSE(helper.bNVXInstancedArrays);
    // A second call decides everything anew: framebuffer objects come in with version 3.0, and
    // bShaderObjects is cleared because its extension is no longer named.
    helper.decideGroups("", "3.0", false);
    EXPECT_TRUE(helper.bFramebufferObject);
    EXPECT_FALSE(helper.bShaderObjects);
}

TEST_F(GlhHelperDecisions, MissingEntryPointLeavesTheFlagClear)
{
    // Seven of the eight query functions are present. The extension is named, yet the group must
    // stay off until the eighth is added, since a set flag promises that all of them can be
    // called.
    g_exported = {
        "glGenQueries", "glDeleteQueries", "glIsQuery",         "glBeginQuery",
        "glEndQuery",   "glGetQueryiv",    "glGetQueryObjectiv"}; // glGetQueryObjectuiv is missing
    helper.decideGroups("GL_ARB_occlusion_query", "2.1", false);
    EXPECT_FALSE(helper.bOcclusionQuery);
    g_exported.insert("glGetQueryObjectuiv");
    helper.decideGroups("GL_ARB_occlusion_query", "2.1", false);
    EXPECT_TRUE(helper.bOcclusionQuery);
}

TEST_F(GlhHelperDecisions, StringGroupsAndRequiredExtras)
{
    // No name is exported here, so bPrimitiveRestart comes from the extension string alone.
    helper.decideGroups("GL_NV_primitive_restart GL_EXT_texture_filter_anisotropic", "2.0", false);
    EXPECT_TRUE(helper.bPrimitiveRestart);
    // Anisotropic filtering needs a maximum above 1, which is only queried from a GL.
    EXPECT_FALSE(helper.bAnisotropic);
    EXPECT_EQ(helper.fMaxAnisotropy, 1.0f);
    EXPECT_EQ(helper.nTextureUnits, 1);
}

TEST(GlhHelper, NvidiaDriverVersion)
{
    struct Case
    {
        const char* version;
        bool nvidia;
        int major;
        int minor;
    };
    const Case cases[] = {
        {"2.1.2 NVIDIA 96.43.07", true, 96, 43},
        {"2.1.2 NVIDIA 97.02", true, 97, 2},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", false, 0, 0},
        {"NVIDIA", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 proves that the outputs are written as 0 when no driver version is found.
        // The bare word NVIDIA, with no number behind it, counts as not found.
        int major = -1;
        int minor = -1;
        EXPECT_EQ(ko::glh_helper::parseNvidiaDriverVersion(c.version, &major, &minor), c.nvidia)
            << c.version;
        EXPECT_EQ(major, c.major) << c.version;
        EXPECT_EQ(minor, c.minor) << c.version;
    }
}

TEST(GlhHelper, VolatileTexturesOnNvidiaDriversNewerThan9661)
{
    // This test has no fixture, so it swaps the lookup and restores it by hand; EXPECT does not
    // leave the function, so the last line is reached even after a mismatch.
    ko::GetProcAddressProc saved = ko::g_pGetProcAddress;
    ko::g_pGetProcAddress = fakeLookup;
    ko::glh_helper helper;
    // Drivers 96.43 and 97.02 lie on either side of 96.61. Further down, the extension name is
    // enough on another vendor's version string, and a null version counts as no match.
    helper.decideGroups("", "2.1.2 NVIDIA 96.43.07", false);
    EXPECT_FALSE(helper.bVolatileTexture);
    helper.decideGroups("", "2.1.2 NVIDIA 97.02", false);
    EXPECT_TRUE(helper.bVolatileTexture);
    helper.decideGroups("GL_NVX_volatile_texture", "4.5 Mesa", false);
    EXPECT_TRUE(helper.bVolatileTexture);
    helper.decideGroups("", nullptr, false);
    EXPECT_FALSE(helper.bVolatileTexture);
    ko::g_pGetProcAddress = saved;
}

TEST(GlhHelper, WrapTableFromTheExtensionString)
{
    // The leading word puts a blank before the border name, which the match needs. The mirror name
    // is also found at the very start of the string.
    EXPECT_EQ(ko::glh_helper::chooseWrapTable(
                  "A GL_ARB_texture_border_clamp GL_ARB_texture_mirrored_repeat"),
              _sRender::wrap_tableWithMirrorAndBorder);
    EXPECT_EQ(ko::glh_helper::chooseWrapTable("A GL_ARB_texture_border_clamp"),
              _sRender::wrap_tableWithBorder);
    EXPECT_EQ(ko::glh_helper::chooseWrapTable("GL_ARB_texture_mirrored_repeat"),
              _sRender::wrap_tableWithMirror);
    // At the very start there is no blank before the name: no border table.
    EXPECT_EQ(ko::glh_helper::chooseWrapTable("GL_ARB_texture_border_clamp"),
              _sRender::wrap_tableNormal);
    EXPECT_EQ(ko::glh_helper::chooseWrapTable(nullptr), _sRender::wrap_tableNormal);
}

TEST(GlhHelper, GLVersion)
{
    // The result is major * 10 + minor, so 4.5 gives 45; text without a version, or null, gives 0.
    EXPECT_EQ(ko::glh_helper::parseGLVersion("4.5 (Compatibility Profile) Mesa 22.3.6"), 45);
    EXPECT_EQ(ko::glh_helper::parseGLVersion("1.2"), 12);
    EXPECT_EQ(ko::glh_helper::parseGLVersion("garbage"), 0);
    EXPECT_EQ(ko::glh_helper::parseGLVersion(nullptr), 0);
}

TEST(GlhHelper, ExtensionNamesAreWholeWords)
{
    EXPECT_TRUE(ko::hasExtension("GLX_A GLX_SGI_video_sync GLX_B", "GLX_SGI_video_sync"));
    EXPECT_TRUE(ko::hasExtension("GLX_SGI_video_sync", "GLX_SGI_video_sync"));
    // A longer name that merely contains the wanted one must not match, whether the extra letters
    // come after it or before it.
    EXPECT_FALSE(ko::hasExtension("GLX_SGI_video_sync_x", "GLX_SGI_video_sync"));
    EXPECT_FALSE(ko::hasExtension("XGLX_SGI_video_sync", "GLX_SGI_video_sync"));
    EXPECT_FALSE(ko::hasExtension(nullptr, "x"));
}

} // namespace
