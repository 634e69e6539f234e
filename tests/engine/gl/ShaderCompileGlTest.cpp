// Sources compiled by the compiler runtime's own compiler through the shader manager's compile
// path (composed with the manager's macro lines and include files), loaded into GL, bound with
// loadShader, fed through the constant tables and drawn, the pixels read back.
#define GL_GLEXT_PROTOTYPES 1
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/gl/sPixelShader.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/gl/sVertexShader.h"
#include "engine/render/sScene.h"
#include "platform/cg/Cg.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/ShaderScope.h"

namespace shadercompilegl {
namespace {

// The structures live in an include file, as the engine's sources keep theirs.
const char kINCLUDE[] =
    "struct VIn { float4 Position : POSITION; float4 Color : COLOR0; };\n"
    "struct VOut { float4 Position : POSITION; float4 Color : COLOR0; float2 uv : TEXCOORD0; };\n";

// The colour arrives as a colour word's bytes (B, G, R, A); the tint only when the manager's
// macro lines name this GL's profile, magenta otherwise.
const char kVERTEX[] = "uniform float4x4 mClip;\n"
                       "uniform float4 vTint;\n"
                       "VOut main(VIn _Input) {\n"
                       "  VOut o;\n"
                       "  o.Position = mul(mClip, _Input.Position);\n"
                       "#if MODE_ARBVP1 && MODE_GL\n"
                       "  o.Color = _Input.Color.zyxw * vTint;\n"
                       "#else\n"
                       "  o.Color = float4(1, 0, 1, 1);\n"
                       "#endif\n"
                       "  o.uv = _Input.Position.xy * 0.5 + 0.5;\n"
                       "  return o;\n"
                       "}\n";

// Red becomes a left-to-right ramp of the interpolated coordinate.
const char kPIXEL[] = "uniform float4 vScale;\n"
                      "float4 main(float4 c : COLOR0, float2 uv : TEXCOORD0) : COLOR {\n"
                      "  float4 r = c * vScale;\n"
                      "  r.x = uv.x;\n"
                      "  return saturate(r);\n"
                      "}\n";

// Binary mode keeps the newlines as they stand, and truncation replaces an earlier file of that
// name. The stream closes when the function returns, so the whole text is on disk before a caller
// hands the path to the compile path or changes the file's time.
void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Gives each test a temporary folder of its own, makes it the working directory and puts the
// sources in it before the body runs. TearDown undoes both, so the tests share no files.
class ShaderCompileGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal; afterwards it holds the name of the folder that was made.
        char pattern[] = "/tmp/shader_compile_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // Taken before the directory changes, since this is the path TearDown goes back to.
        savedFolder = std::filesystem::current_path();
        // err.cg goes to the working folder.
        std::filesystem::current_path(folder);
        writeFile(folder + "/inc.cg", kINCLUDE);
        writeFile(folder + "/cv.cg", kVERTEX);
        writeFile(folder + "/cp.cg", kPIXEL);
        // The valid pixel source followed by a parameter list that never ends: main is there and
        // correct, so a refusal can come only from the broken tail.
        writeFile(folder + "/bad.cg", std::string(kPIXEL) + "float4 broken(\n");
    }
    void TearDown() override
    {
        // The process leaves the folder before the folder is removed, so later tests do not run in
        // a directory that is gone.
        std::filesystem::current_path(savedFolder);
        std::filesystem::remove_all(folder);
    }

    std::string folder;
    std::filesystem::path savedFolder;
};

// A cleared frame without depth test, blending, culling or fog.
void clearFrame(float alpha)
{
    // Drops errors left by earlier calls, so that the glGetError check after the draw speaks for
    // this frame alone.
    gltest::clearGlErrors();
    glViewport(0, 0, GLsizei(gltest::kWindowWidth), GLsizei(gltest::kWindowHeight));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    // The caller picks the background alpha: 1 in the first test, 0 in the start-up test, where an
    // uncovered pixel must read as a plain 0.
    glClearColor(0, 0, 0, alpha);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// A square from -extent to extent through generic attributes: position 0, colour bytes 3.
void drawSquare(float extent, float b, float g, float r)
{
    // Generic attribute 0 is the one that completes a vertex, so the colour in attribute 3 has to
    // be given before it; the other way round each corner would take the colour set before it.
    // With a unit matrix an extent of 1 fills the window.
    glBegin(GL_QUADS);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
        glVertexAttrib4fARB(3, b, g, r, 1.0f);
        glVertexAttrib4fARB(0, c[0] * extent, c[1] * extent, 0.0f, 1.0f);
    }
    glEnd();
}

void setVector(const _sShaderConstantTable* table, const char* name, float x, float y, float z,
               float w)
{
    // getParameter fills this in from the name, and an index below 0 stands for a name the table
    // does not have. The ASSERT leaves only this helper: the test is marked as failed, but its
    // body goes on after the call.
    _sShaderConstantTable::ShaderParam param;
    table->getParameter(name, &param);
    ASSERT_GE(param.index, 0) << name << " is in the compiled text's #var lines";
    table->setVector(param, _sSerial::_sVector4d{x, y, z, w});
}

TEST_F(ShaderCompileGl, ACompiledSourceDrawsWhatItSays)
{
    // A named object, so that it lives to the end of the test body; the scene's manager is read
    // from the static only after it has started.
    gltest::ShaderScope scope;
    ASSERT_TRUE(scope.started);
    _sShaderManager* manager = _sScene::pShaderManager;
    // The tint in the vertex source depends on the macro of this profile, so the profile is
    // settled first; under another one the square would be magenta and the colour checks below
    // would mislead.
    ASSERT_EQ(manager->getVertexProfile(), CG_PROFILE_ARBVP1);

    const std::string includeDir = folder + "/";
    // The list ends with a null pointer. Neither source has an include line of its own: VIn and
    // VOut reach the vertex source through this list.
    const char* includes[] = {"inc.cg", nullptr};
    const char* compiled = nullptr;
    unsigned long length = 0;
    ASSERT_TRUE(manager->addVertexShader("cv", (folder + "/cv.cg").c_str(), "",
                                         manager->getVertexShaderMacro(), includeDir.c_str(),
                                         includes, CG_PROFILE_UNKNOWN, &compiled, &length));
    // The text buffer is handed over to the caller, who frees it with delete[]. The copy is taken
    // by length before that, and the later checks use the copy.
    const std::string vertexText(compiled, length);
    delete[] compiled;
    // Eleven characters are the ten of the program header and its newline, so this also checks
    // that the header stands alone on the first line.
    EXPECT_EQ(vertexText.substr(0, 11), "!!ARBvp1.0\n");
    ASSERT_TRUE(manager->addPixelShader("cp", (folder + "/cp.cg").c_str(),
                                        manager->getPixelShaderMacro(), includeDir.c_str(),
                                        includes, CG_PROFILE_UNKNOWN, nullptr, nullptr));
    // The shader is put together from the names given to the two programs above, so both must have
    // been added by now.
    ASSERT_TRUE(manager->addShader("sc", "cv", "cp"));
    const _sShader* shader = manager->getShaderByName("sc");
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(shader->getVertexShader()->getShaderConstTable(), nullptr);

    // A bad source is refused with the composed text left in err.cg; the table keeps "cp".
    EXPECT_FALSE(manager->addPixelShader("cp", (folder + "/bad.cg").c_str(),
                                         manager->getPixelShaderMacro(), includeDir.c_str(),
                                         includes, CG_PROFILE_UNKNOWN, nullptr, nullptr));
    EXPECT_TRUE(std::filesystem::exists(folder + "/err.cg"));
    // A comparison of pointers: the shader still holds the pixel shader added first, so an entry
    // replaced or emptied by the refused source would no longer match it.
    EXPECT_EQ(manager->getPixelShaderByName("cp"), shader->getPixelShader());

    clearFrame(1.0f);
    // Loading comes before the setters, so the values written below are the last ones in the
    // registers when the square is drawn.
    manager->loadShader(shader);
    const _sShaderConstantTable* vertexTable = shader->getVertexShader()->getShaderConstTable();
    const _sShaderConstantTable* pixelTable = shader->getPixelShader()->getShaderConstTable();
    // The identity: the same whether the table writes it by rows or by columns.
    _sShaderConstantTable::ShaderParam clip;
    vertexTable->getParameter("mClip", &clip);
    // A float4x4 takes four constant registers, one vector each. Fewer would mean that the table
    // misread the matrix's line in the compiled text.
    ASSERT_EQ(clip.registerNum, 4);
    vertexTable->setMatrix44(clip, false, _sSerial::_sMatrix44::unit);
    setVector(vertexTable, "vTint", 1.0f, 0.5f, 1.0f, 1.0f);
    // Each channel has a factor of its own, so swapped components would show: green is 0.2 x 2 =
    // 0.4 and blue 0.2 x 3 = 0.6. The factor for red has no effect, as the pixel source overwrites
    // r.x with uv.x.
    setVector(pixelTable, "vScale", 1.0f, 2.0f, 3.0f, 1.0f);

    // Colour bytes (B, G, R, A) = (0.2, 0.4, 0.6, 1): after the swizzle (0.6, 0.4, 0.2, 1),
    // tinted (0.6, 0.2, 0.2, 1), scaled (0.6, 0.4, 0.6, 1).
    drawSquare(1.0f, 0.2f, 0.4f, 0.6f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // A column of the window and the red expected there. The square spans the window, so uv.x at a
    // pixel centre is (x + 0.5) / 256.
    struct Probe
    {
        int x;
        int red; // (x + 0.5) / 256 of 255
    };
    // Both ends and the middle of the ramp: x 16 gives 16.5 / 256 x 255 = 16.4, x 128 gives 128.0
    // and x 240 gives 239.6. The tolerance of 2 takes up rounding and interpolation.
    for (const Probe& p : {Probe{16, 16}, Probe{128, 128}, Probe{240, 239}}) {
        // Any row would do, since red changes with x alone. The word holds alpha in its top byte,
        // then red, green and blue.
        const uint32_t pixel = gltest::readPixel(p.x, 100);
        EXPECT_NEAR(int(pixel >> 16 & 0xFF), p.red, 2) << "red at x " << p.x;
        // Green is 0.4 x 255 = 102 and blue 0.6 x 255 = 153, the same in every column because the
        // square has one colour.
        EXPECT_NEAR(int(pixel >> 8 & 0xFF), 102, 2) << "green at x " << p.x;
        EXPECT_NEAR(int(pixel & 0xFF), 153, 2) << "blue at x " << p.x;
        EXPECT_EQ(pixel >> 24, 0xFFu) << "alpha at x " << p.x;
    }
}

// The default program vs_C as a source: the engine uploads mtxWorldViewProj column by column,
// so the clip position is the columns scaled by the position's components, mul(p, M).
const char kVS_C[] = "uniform float4x4 mtxWorldViewProj;\n"
                     "uniform float4 vFogParameter;\n"
                     "uniform float4 vConstantColor;\n"
                     "uniform float fOpacity;\n"
                     "VS_OUT main(VS_IN _Input) {\n"
                     "  VS_OUT o;\n"
                     "  o.Position = mul(_Input.Position, mtxWorldViewProj);\n"
                     "  o.Fog = dot(vFogParameter, _Input.Position);\n"
                     "  o.Color = _Input.Color.zyxw * vConstantColor;\n"
                     "  o.Color.w *= fOpacity;\n"
                     "  return o;\n"
                     "}\n";

// Sets the access and the modification time to one fixed moment in the past and returns whether
// that worked. Writing a file renews its time, so this has to come after writeFile.
bool setOldTime(const std::string& path)
{
    const timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// A shader root holding the shipped caches but vs_C's, whose source is there instead.
TEST_F(ShaderCompileGl, AMissingCacheIsCompiledFromItsSourceAtStartUp)
{
    namespace fs = std::filesystem;
    // Mirrors the folder layout of a shader root, so that the manager finds caches, sources and
    // includes under the temporary folder.
    const std::string cg = folder + "/shader/Cg";
    for (const char* sub : {"vs", "ps", "inc"})
        fs::create_directories(cg + "/" + sub);
    // Copies each shipped file of both folders but the one cache under test. The copies get the
    // time of the copying, which is later than the time given to the includes below.
    for (const char* sub : {"vs", "ps"})
        for (const auto& entry :
             fs::directory_iterator(std::string(RC_SHADER_ROOT) + "/shader/Cg/" + sub))
            if (entry.path().filename() != "vs_C.asm_gl")
                fs::copy_file(entry.path(),
                              cg + "/" + sub + "/" + entry.path().filename().string());
    // The includes are older than every cache, so only the missing cache makes a compile.
    for (int i = 0; _sShaderManager::aDefaultInclude[i]; ++i) {
        // The list of default includes ends with a null pointer. Each name gets a file, most of
        // them with a comment line alone; the two structures that the vs_C source uses go into the
        // files named for vertex input and output.
        const std::string name = _sShaderManager::aDefaultInclude[i];
        std::string text = "// " + name + "\n";
        if (name == "ko_shd_vsin.cg")
            text += "struct VS_IN { float4 Position : POSITION; float4 Color : COLOR0; };\n";
        if (name == "ko_shd_vsout.cg")
            text += "struct VS_OUT { float4 Position : POSITION; float4 Color : COLOR0;\n"
                    "                float Fog : FOG; };\n";
        writeFile(cg + "/inc/" + name, text);
        ASSERT_TRUE(setOldTime(cg + "/inc/" + name));
    }
    writeFile(cg + "/vs/vs_C.cg", kVS_C);

    const char* old = std::getenv("NUVO_DIR");
    // Copied into a string because setenv may invalidate the pointer that getenv returned; from
    // here on the pointer itself tells only whether the variable was set.
    const std::string oldRoot = old ? old : "";
    setenv("NUVO_DIR", folder.c_str(), 1);
    // A second manager beside any the scene holds, built and started while the variable names the
    // temporary root.
    _sShaderManager manager;
    const bool started = manager.initialize();
    // The environment is put back before the ASSERT below, because a failing ASSERT leaves the
    // test at once and the changed root would reach later tests.
    if (old)
        setenv("NUVO_DIR", oldRoot.c_str(), 1);
    else
        unsetenv("NUVO_DIR");
    ASSERT_TRUE(started);
    // The working directory is this test's own folder, so a source refused during start-up would
    // have left its err.cg here.
    EXPECT_FALSE(fs::exists(folder + "/err.cg"));
    // The program handle tells the two origins apart: it is set for vs_C, which went through the
    // compiler, and null for vs, which was read from a cache.
    EXPECT_NE(manager.getVertexShaderByName("vs_C")->getProgram(), nullptr) << "compiled";
    EXPECT_EQ(manager.getVertexShaderByName("vs")->getProgram(), nullptr) << "from its cache";
    std::ifstream cache(cg + "/vs/vs_C.asm_gl");
    const std::string cached((std::istreambuf_iterator<char>(cache)),
                             std::istreambuf_iterator<char>());
    EXPECT_EQ(cached.substr(0, 11), "!!ARBvp1.0\n") << "the cache is written from the compile";
    // The matrix is the first uniform of the source, so it starts at c[0] and takes 4 registers.
    // The constant table learns names and registers from such lines, so the cache must keep them.
    EXPECT_NE(cached.find("#var float4x4 mtxWorldViewProj :  : c[0], 4 : "), std::string::npos);

    // "s_C" draws with the compiled program: vertex colour bytes (B, G, R, A) = (0.8, 0.6, 0.4,
    // 1) as (0.4, 0.6, 0.8) x vConstantColor (0.5, 1, 0.25) = (0.2, 0.6, 0.2), alpha 0.5.
    _sShaderManager* oldManager = _sScene::pShaderManager;
    // The scene's manager and the renderer's constants are both saved and then pointed at the
    // local manager, so that its shaders draw with its own state.
    _sShaderConstant* oldConstant = _sRender::pShaderConstant;
    _sScene::pShaderManager = &manager;
    _sRender::pShaderConstant = manager.getShaderConstant();
    _sRender::initializeRenderStatus();
    _sRender::pShaderConstant->vConstantColor.set(0.5f, 1.0f, 0.25f, 1.0f);
    _sRender::pShaderConstant->fOpacity = 0.5f;
    // Unit matrices for all three leave the clip position equal to the vertex position, so the
    // place of the square follows from its extent alone.
    _sRender::setMatrix(_sSerial::_sMatrix34::unit, _sSerial::_sMatrix34::unit,
                        _sSerial::_sMatrix44::unit);
    clearFrame(0.0f);
    manager.loadShader(manager.getShaderByName("s_C"));
    // An extent of 0.5 covers the columns from 64 to 192 of the 256: the probe at 128 falls
    // inside, the one at 16 outside.
    drawSquare(0.5f, 0.8f, 0.6f, 0.4f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const uint32_t inside = gltest::readPixel(128, 128);
    // The channels as bytes: 0.2 x 255 = 51 for red and blue, 0.6 x 255 = 153 for green, and 0.5 x
    // 255 = 127.5 for alpha, which comes from the opacity.
    EXPECT_NEAR(int(inside >> 16 & 0xFF), 51, 2);
    EXPECT_NEAR(int(inside >> 8 & 0xFF), 153, 2);
    EXPECT_NEAR(int(inside & 0xFF), 51, 2);
    EXPECT_NEAR(int(inside >> 24), 128, 2);
    EXPECT_EQ(gltest::readPixel(16, 16), 0u) << "outside the quad, where the clip position puts it";

    // The order matters: shader state is released and the statics point back at their former
    // objects before terminate, so that nothing global refers to the local manager once it is
    // gone.
    gltest::releaseShaderState();
    _sRender::pShaderConstant = oldConstant;
    _sScene::pShaderManager = oldManager;
    manager.terminate();
}

// One program to compile and load; the flag picks both the compiler profile and the GL target,
// which have to agree.
struct LoadCase
{
    const char* name;
    bool vertex;
    const char* source;
};

// Every construct and built-in of the language in a program of each kind: the texts the
// compiler writes are ones the driver takes.
const LoadCase kLOADS[] = {
    {"vertex built-ins", true,
     "uniform float4x4 m; uniform float3x4 w; uniform float4 a[8]; uniform float4 k;\n"
     "struct O { float4 p : POSITION; float4 c : COLOR0; float4 s : COLOR1; float2 t : TEXCOORD3;\n"
     "           float f : FOG; float z : PSIZE; };\n"
     "O main(float4 p : POSITION, float3 n : NORMAL, float4 b : ATTR7, float2 uv : TEXCOORD1) {\n"
     "  O o;\n"
     "  o.p = mul(m, p) + mul(p, m) * 0.5;\n"
     "  float3 q = mul(w, p);\n"
     "  o.c = float4(normalize(cross(n, q)), length(q));\n"
     "  o.c.wzyx = lerp(o.c, saturate(-o.c), 0.25) / k.x;\n"
     "  o.s = a[b.x] + a[3] * dot(n, n) + max(abs(p), min(frac(p), floor(p)));\n"
     "  o.s.xy += pow(uv, 2) + exp2(uv) + log2(uv) + rsqrt(uv) + sqrt(uv) + step(uv, 0.5);\n"
     "  o.t = clamp(uv, 0, 1);\n"
     "  o.f = dot(k.xy, uv);\n"
     "  o.z = 1;\n"
     "  return o;\n"
     "}\n"},
    {"fragment built-ins", false,
     "uniform sampler2D s; uniform samplerCUBE e; uniform float4 k;\n"
     "float4 main(float4 c : COLOR0, float4 c1 : COLOR1, float4 t : TEXCOORD0,\n"
     "            float f : FOG, float4 w : WPOS, out float d : DEPTH) : COLOR {\n"
     "  float4 r = tex2D(s, t.xy) * c + tex2Dproj(s, t) + texCUBE(e, t.xyz) * c1;\n"
     "  clip(r - 0.5);\n"
     "  r.x = sin(t.x) + cos(t.y) + f + w.x;\n"
     "  r.yz = lerp(r.yz, k.zy, saturate(t.w));\n"
     "  d = frac(t.z);\n"
     "  return pow(r, 2.2) / k;\n"
     "}\n"},
};

TEST_F(ShaderCompileGl, CompiledTextsLoadIntoTheDriver)
{
    // One context serves all the cases; each program is destroyed within its own round and the
    // context after the loop.
    CGcontext context = cgCreateContext();
    for (const LoadCase& c : kLOADS) {
        CGprogram program =
            cgCreateProgram(context, CG_SOURCE, c.source,
                            c.vertex ? CG_PROFILE_ARBVP1 : CG_PROFILE_ARBFP1, "main", nullptr);
        // On a refusal the compiler's listing goes into the message, as there is no text to load
        // and the test ends here.
        ASSERT_NE(program, nullptr) << c.name << ": " << cgGetLastListing(context);
        // Copied into a string, so the text does not depend on the program's lifetime and can be
        // printed whole when the driver rejects it.
        const std::string text = cgGetProgramString(program, CG_COMPILED_PROGRAM);
        const GLenum target = c.vertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
        gltest::clearGlErrors();
        GLuint id = 0;
        glGenProgramsARB(1, &id);
        glBindProgramARB(target, id);
        glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.c_str());
        // GL reports -1 here when it accepted the text, and otherwise the offset of the first
        // error in it. Starting from 0 means that a query that writes nothing counts as a failure.
        GLint errorAt = 0;
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorAt);
        EXPECT_EQ(errorAt, -1) << c.name << ": "
                               << reinterpret_cast<const char*>(
                                      glGetString(GL_PROGRAM_ERROR_STRING_ARB))
                               << "\n"
                               << text;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.name;
        glBindProgramARB(target, 0);
        glDeleteProgramsARB(1, &id);
        cgDestroyProgram(program);
    }
    cgDestroyContext(context);
}

} // namespace
} // namespace shadercompilegl
