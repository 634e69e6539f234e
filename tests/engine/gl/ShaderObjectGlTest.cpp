// Runs vertex and pixel shader objects against a live GL context and reads the results back from
// GL. Most tests hand a program text to initialize, unbind, fetch the stored text by program id
// and compare it with the source, then query the constant table built from the text's "#var "
// lines. Others pass a null text, so that the text comes from a Cg program whose test compiler
// returns its source unchanged. The tests share GL's program bindings and error flag, the Cg hooks
// and the parameter mode held by NvParameterScope, so each of these is set at the start of a test
// that depends on it.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/render/gl/sGpuProgram.h"
#include "engine/render/gl/sPixelShader.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/render/gl/sVertexShader.h"
#include "platform/cg/Cg.h"
#include "platform/cg/TestHooks.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/GpuProgramTestSupport.h"

// Names of their own, so that unity batches of the test files stay clean.
namespace shader_object_gl_test {

using gltest::NvParameterScope;

namespace {

using Param = _sShaderConstantTable::ShaderParam;

// A vertex program with position, normal and texture coordinates but no colour input.
const char* const kVERTEX_TEXT =
    "!!ARBvp1.0\n"
    "#var float4 _Input.Position : $vin.POSITION : POSITION : 0 : 1\n"
    "#var float3 _Input.Normal : $vin.NORMAL : NORMAL : 0 : 1\n"
    "#var float2 _Input.TexCoord0 : $vin.TEXCOORD0 : TEXCOORD0 : 0 : 1\n"
    "#var float4 _Input.Tangent : $vin.ATTR14 : ATTR14 : 0 : 1\n"
    "#var float4x4 mtxWVP :  : c[0], 4 : 1 : 1\n"
    "#var float4 vTint :  : c[4] : 2 : 1\n"
    "PARAM c[5] = { program.local[0..3], program.local[4] };\n"
    "DP4 result.position.x, c[0], vertex.attrib[0];\n"
    "DP4 result.position.y, c[1], vertex.attrib[0];\n"
    "DP4 result.position.z, c[2], vertex.attrib[0];\n"
    "DP4 result.position.w, c[3], vertex.attrib[0];\n"
    "MUL result.color, c[4], vertex.attrib[2];\n"
    "MOV result.texcoord[0], vertex.attrib[8];\n"
    "END\n";

// The array ends at c[3] while only vColor uses it, so a table that counted parameters instead of
// reading the register would give 0, not 3. The sampler has a texture unit and no c[] register.
const char* const kFRAGMENT_TEXT = "!!ARBfp1.0\n"
                                   "#var float4 vColor :  : c[3] : 1 : 1\n"
                                   "#var sampler2D texBase :  : texunit 0 : 2 : 1\n"
                                   "PARAM c[4] = { program.local[0..2], program.local[3] };\n"
                                   "MOV result.color, c[3];\n"
                                   "END\n";

// Without any parameter, so there is nothing to replace.
const char* const kPLAIN_FRAGMENT_TEXT = "!!ARBfp1.0\n"
                                         "MOV result.color, fragment.color;\n"
                                         "END\n";

// The driver stops at the unknown register name.
const char* const kBROKEN_VERTEX_TEXT = "!!ARBvp1.0\n"
                                        "MOV result.position, nowhere;\n"
                                        "END\n";

// Reads back the text GL holds for a program. It binds the program to ask for its length and bytes
// and leaves the target with nothing bound, so a caller can't rely on an earlier binding.
std::string loadedText(GLenum target, GLuint name)
{
    glBindProgramARB(target, name);
    GLint length = 0;
    glGetProgramivARB(target, GL_PROGRAM_LENGTH_ARB, &length);
    // GL writes exactly the reported number of bytes and no terminator, so the string is sized to
    // the length and compares equal to the source without trimming.
    std::string text(std::size_t(length), '\0');
    if (length > 0)
        glGetProgramStringARB(target, GL_PROGRAM_STRING_ARB, text.data());
    glBindProgramARB(target, 0);
    return text;
}

// Called after initialize, so that the checks that follow find the program by its id and not
// through a binding left over from loading.
void unbindPrograms()
{
    glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
}

// A compiler for the runtime: the source is the program text itself.
bool echoCompiler(const char* source, CGprofile, const char*, const char* const*,
                  std::string* compiled, std::string*)
{
    *compiled = source;
    // True reports a successful compile. The profile, entry point and arguments are ignored, so
    // any text passes here and errors in it show up only when GL loads it.
    return true;
}

// The runtime's hooks and a context, put back at the end.
class CompilerScope
{
public:
    CompilerScope()
    {
        // The reset comes before the compiler is installed, since the other way round it would
        // take the new compiler away again.
        cg::test::reset();
        cg::test::setCompiler(echoCompiler);
        context = cgCreateContext();
    }
    ~CompilerScope()
    {
        // The context is destroyed while the hooks are still in place, the reverse of the
        // constructor's order. Programs still in the context become invalid with it.
        cgDestroyContext(context);
        cg::test::reset();
    }
    CGprogram compile(const char* text, CGprofile profile)
    {
        return cgCreateProgram(context, CG_SOURCE, text, profile, "main", nullptr);
    }

    CGcontext context = nullptr;
};

} // namespace

TEST(ShaderObjectGl, VertexProgramLoadsItsTextAndInputs)
{
    // With both arguments false the text is expected to reach GL with its program.local names
    // intact, which is what the comparison with the source relies on.
    const NvParameterScope localOnly(false, false);
    _sVertexShader shader(4, "skin", nullptr);
    ASSERT_TRUE(shader.initialize(kVERTEX_TEXT));
    unbindPrograms();
    ASSERT_NE(shader.getProgramID(), 0u);
    EXPECT_TRUE(glIsProgramARB(shader.getProgramID()));
    EXPECT_EQ(loadedText(GL_VERTEX_PROGRAM_ARB, shader.getProgramID()), kVERTEX_TEXT);

    const _sShaderConstantTable* table = shader.getShaderConstTable();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->isVertex());
    Param p;
    table->getParameter("vTint", &p);
    // The index is the register in the "#var " line: vTint stands at c[4], after the four rows of
    // mtxWVP in c[0] to c[3].
    EXPECT_EQ(p.index, 4);

    // The index is the vertex attribute number and the component count comes from the declared
    // type: "float3 _Input.Normal" at $vin.NORMAL gives attribute 2 with 3 components, matching
    // vertex.attrib[2] in the program. An input the text doesn't declare gets index -1 and 0
    // components.
    struct Row
    {
        const char* name;
        _sVertexInput input;
        int32_t index;
        int32_t components;
    } rows[] = {
        {"position", kVERTEX_INPUT_POSITION, 0, 4},  {"normal", kVERTEX_INPUT_NORMAL, 2, 3},
        {"binormal", kVERTEX_INPUT_BINORMAL, -1, 0}, {"tangent", kVERTEX_INPUT_TANGENT, 14, 4},
        {"uv 0", kVERTEX_INPUT_TEXCOORD0, 8, 2},     {"uv 1", kVERTEX_INPUT_TEXCOORD1, -1, 0},
        {"colour", kVERTEX_INPUT_COLOR, -1, 0},      {"weight 0", kVERTEX_INPUT_WEIGHT0, -1, 0},
        {"weight 1", kVERTEX_INPUT_WEIGHT1, -1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const _sVertexAttribute::Entry& e = shader.getVertexAttr()->entry[r.input];
        EXPECT_EQ(e.index, r.index);
        EXPECT_EQ(e.componentNum, r.components);
        EXPECT_EQ(e.reserved, 0);
    }

    const uint32_t name = shader.getProgramID();
    shader.destroy();
    EXPECT_EQ(shader.getShaderConstTable(), nullptr);
    // The id outlives the GL program, so a nonzero getProgramID doesn't prove that a program
    // exists; glIsProgramARB has to be asked.
    EXPECT_FALSE(glIsProgramARB(name));
    EXPECT_EQ(shader.getProgramID(), name) << "the id is kept until the next initialize";
}

TEST(ShaderObjectGl, PixelProgramLoadsItsTextAndTable)
{
    const NvParameterScope localOnly(false, false);
    _sPixelShader shader(2, "lambert", nullptr);
    EXPECT_EQ(shader.getID(), 2);
    EXPECT_STREQ(shader.getName(), "lambert");
    ASSERT_TRUE(shader.initialize(kFRAGMENT_TEXT));
    unbindPrograms();
    EXPECT_EQ(loadedText(GL_FRAGMENT_PROGRAM_ARB, shader.getProgramID()), kFRAGMENT_TEXT);
    ASSERT_NE(shader.getShaderConstTable(), nullptr);
    EXPECT_FALSE(shader.getShaderConstTable()->isVertex());
    Param p;
    shader.getShaderConstTable()->getParameter("texBase", &p);
    EXPECT_EQ(p.index, 0);
    EXPECT_EQ(p.kind, _sShaderConstantTable::kKIND_TEXUNIT);

    // Again without destroy: the old table is released, not leaked.
    const uint32_t first = shader.getProgramID();
    ASSERT_TRUE(shader.initialize(kFRAGMENT_TEXT));
    unbindPrograms();
    // The first program still exists at this point, so GL can't hand out its name again. The
    // shader now refers to the second one, and the test deletes the first by the name it kept.
    EXPECT_NE(shader.getProgramID(), first);
    glDeleteProgramsARB(1, &first);
    shader.destroy();
}

TEST(ShaderObjectGl, NvEntryPointSwitchesTheTextToEnvironmentParameters)
{
    NvParameterScope nv(true, false);
    // Without the entry point the text would stay in its local form and the comparisons below
    // would have nothing to show, so the test stops here.
    ASSERT_TRUE(nv.hasSlot());
    const std::string vertexText = kVERTEX_TEXT;
    const std::string expected = _sGpuProgram::toEnvironment(kVERTEX_TEXT);
    // "program.local" has 13 characters and "program.env" 11, so two leading spaces make up the
    // difference. Every later character keeps its offset in the text.
    ASSERT_EQ(expected.size(), vertexText.size());
    // The vertex text names program.local twice in one PARAM line. Finding both in their new form
    // shows that the replacement doesn't stop after the first match.
    EXPECT_NE(expected.find("{   program.env[0..3],   program.env[4] }"), std::string::npos)
        << expected;
    EXPECT_EQ(expected.find("program.local"), std::string::npos);

    _sVertexShader vertex(1, "v", nullptr);
    ASSERT_TRUE(vertex.initialize(kVERTEX_TEXT));
    _sPixelShader plain(1, "p", nullptr);
    ASSERT_TRUE(plain.initialize(kPLAIN_FRAGMENT_TEXT));
    unbindPrograms();
    EXPECT_EQ(loadedText(GL_VERTEX_PROGRAM_ARB, vertex.getProgramID()), expected);
    EXPECT_EQ(loadedText(GL_FRAGMENT_PROGRAM_ARB, plain.getProgramID()), kPLAIN_FRAGMENT_TEXT)
        << "a text without program.local is loaded unchanged";
    // The table is read from the text as given.
    Param p;
    vertex.getShaderConstTable()->getParameter("mtxWVP", &p);
    // The table still describes the c[] registers, which the switch to environment parameters
    // doesn't touch: mtxWVP starts at c[0] and takes 4 registers.
    EXPECT_EQ(p.index, 0);
    EXPECT_EQ(p.registerNum, 4);
    vertex.destroy();
    plain.destroy();
}

// Each match becomes two spaces and the shorter name. Two matches without a gap show that the
// search resumes right behind a replacement, and the cut word shows that a partial match at the
// end of the text is left alone.
TEST(ShaderObjectGl, EnvironmentReplacementKeepsEveryOtherByte)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* expected;
    } cases[] = {
        {"one parameter", "PARAM c = program.local[3];", "PARAM c =   program.env[3];"},
        {"two in a row", "program.localprogram.local", "  program.env  program.env"},
        {"none", "MOV result.color, c[0];", "MOV result.color, c[0];"},
        {"cut word", "program.loca", "program.loca"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(_sGpuProgram::toEnvironment(c.text), c.expected);
    }
    // A null text is taken as an empty one.
    EXPECT_EQ(_sGpuProgram::toEnvironment(nullptr), "");
}

TEST(ShaderObjectGl, RejectedProgramIsReportedAndFails)
{
    const NvParameterScope localOnly(false, false);
    // An error left by an earlier test would otherwise be taken for this one's in the glGetError
    // check at the end.
    gltest::clearGlErrors();
    _sVertexShader shader(1, "broken", nullptr);
    testing::internal::CaptureStderr();
    const bool result = shader.initialize(kBROKEN_VERTEX_TEXT);
    const std::string printed = testing::internal::GetCapturedStderr();
    // GL keeps the position and message of the latest program load, so both are read here, before
    // the pixel program further down replaces them. A position of -1 would mean that the load
    // succeeded.
    const GLint position = gltest::getInteger(GL_PROGRAM_ERROR_POSITION_ARB);
    const char* error = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
    unbindPrograms();

    EXPECT_FALSE(result);
    ASSERT_NE(position, -1);
    char expected[1024];
    // The expected line is built from GL's own position and message, so the test holds for any
    // driver's wording and checks just the format around it.
    std::snprintf(expected, sizeof(expected), "Program error at position: %d\n%s\n", int(position),
                  error ? error : "");
    EXPECT_EQ(printed, expected);
    // The program object and the table are still made.
    EXPECT_NE(shader.getProgramID(), 0u);
    EXPECT_NE(shader.getShaderConstTable(), nullptr);
    shader.destroy();

    _sPixelShader pixel(1, "broken", nullptr);
    testing::internal::CaptureStderr();
    // This text uses c[9] without declaring an array c, so GL refuses it. Here the start of the
    // message is enough; the vertex case has checked the full format.
    EXPECT_FALSE(pixel.initialize("!!ARBfp1.0\nMOV result.color, c[9];\nEND\n"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Program error at position: "),
              std::string::npos);
    unbindPrograms();
    EXPECT_NE(pixel.getShaderConstTable(), nullptr);
    pixel.destroy();
    // The rejection leaves its GL error behind; the tests after this one start clean.
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    gltest::clearGlErrors();
}

TEST(ShaderObjectGl, DestroyOfANeverInitialisedProgramIsHarmless)
{
    gltest::clearGlErrors();
    _sPixelShader pixel(0, "idle", nullptr);
    pixel.destroy();
    _sVertexShader vertex(0, "idle", nullptr);
    vertex.destroy();
    EXPECT_EQ(pixel.getShaderConstTable(), nullptr);
    // The id is 0 before the first initialize, and GL ignores a request to delete program 0, so
    // destroy needs no check of its own to leave the error flag unset.
    EXPECT_EQ(pixel.getProgramID(), 0u);
    EXPECT_EQ(vertex.getShaderConstTable(), nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "deleting program name 0 is ignored";
}

TEST(ShaderObjectGl, NullTextLoadsTheCompiledProgram)
{
    const NvParameterScope localOnly(false, false);
    CompilerScope compiler;
    // Counted before the first compile, so the comparison after the loop shows whether either
    // shader left its Cg program alive.
    const int before = cg::test::livePrograms();
    struct Case
    {
        const char* name;
        bool vertex;
        const char* source;
        CGprofile profile;
    } cases[] = {
        {"vertex", true, kVERTEX_TEXT, CG_PROFILE_ARBVP1},
        {"pixel", false, kFRAGMENT_TEXT, CG_PROFILE_ARBFP1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round compiles a new program, because the shader's destroy releases the handle it
        // was given.
        CGprogram program = compiler.compile(c.source, c.profile);
        ASSERT_NE(program, nullptr);
        const GLenum target = c.vertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
        uint32_t name = 0;
        const _sShaderConstantTable* table = nullptr;
        if (c.vertex) {
            _sVertexShader shader(1, c.name, program);
            ASSERT_TRUE(shader.initialize(nullptr));
            name = shader.getProgramID();
            // The table belongs to the shader, so it has to be queried before destroy.
            table = shader.getShaderConstTable();
            EXPECT_EQ(shader.getVertexAttr()->entry[kVERTEX_INPUT_POSITION].index, 0);
            unbindPrograms();
            EXPECT_EQ(loadedText(target, name), c.source);
            Param p;
            table->getParameter("vTint", &p);
            EXPECT_EQ(p.index, 4) << "the table is read from the compiled text";
            shader.destroy();
            // The shader drops its handle as well as releasing the program. The local copy is kept
            // so that the runtime can be asked about it after the branch.
            EXPECT_EQ(shader.getProgram(), nullptr);
        } else {
            _sPixelShader shader(1, c.name, program);
            ASSERT_TRUE(shader.initialize(nullptr));
            name = shader.getProgramID();
            table = shader.getShaderConstTable();
            unbindPrograms();
            EXPECT_EQ(loadedText(target, name), c.source);
            Param p;
            table->getParameter("vColor", &p);
            EXPECT_EQ(p.index, 3) << "the table is read from the compiled text";
            shader.destroy();
            EXPECT_EQ(shader.getProgram(), nullptr);
        }
        EXPECT_FALSE(cgIsProgram(program)) << "destroy releases the compiler's program";
        EXPECT_FALSE(glIsProgramARB(name));
    }
    EXPECT_EQ(cg::test::livePrograms(), before);
}

TEST(ShaderObjectGl, ProgramOfADestroyedContextGivesNoText)
{
    // Declared outside the block so that the handle outlives the context that owned it.
    CGprogram stale = nullptr;
    {
        CompilerScope compiler;
        stale = compiler.compile(kFRAGMENT_TEXT, CG_PROFILE_ARBFP1);
        ASSERT_NE(stale, nullptr);
    }
    // The context took its programs with it: the handle is refused, not read. The error waits
    // for cgGetError only while no callback (the shader manager's, say) fetches it first.
    const CGerrorCallbackFunc callback = cgGetErrorCallback();
    cgSetErrorCallback(nullptr);
    // Reading the error also clears it, so the code found after initialize comes from the stale
    // handle.
    cgGetError();
    _sPixelShader pixel(1, "stale", stale);
    EXPECT_FALSE(pixel.initialize(nullptr));
    // A text that GL rejects still leaves a table behind, but here there is no text to read one
    // from, so initialize fails earlier.
    EXPECT_EQ(pixel.getShaderConstTable(), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_PROGRAM_HANDLE_ERROR);
    cgSetErrorCallback(callback);
    // destroy releases the Cg program it holds. Taking the stale handle away first keeps destroy
    // from handing it to the runtime again.
    pixel.setProgram(nullptr);
    pixel.destroy();
}

} // namespace shader_object_gl_test
