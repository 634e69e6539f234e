/*
 * Uploads a _sShaderConstant state into small ARB assembly programs and reads the registers back,
 * to pin down which value lands in which register. A test describes its parameters with
 * ProgramText, the fixture's make turns the texts into a bound shader with every checked register
 * at a marker value, and the test then sets fields of the state and calls load. What still holds
 * the marker afterwards was not written. Multi-register writes can be diverted to a recorder
 * instead, which shows their order but keeps them out of the registers. The programs must stay
 * bound from make to the last read, because local parameters belong to the bound program.
 */
#include <gtest/gtest.h>

// Must come before the GL headers: glext.h declares the prototypes of the extension functions
// called here only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/sGpuProgram.h"
#include "engine/render/gl/sPixelShader.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderConstantTable.h"
#include "engine/render/gl/sVertexShader.h"
#include "tests/engine/gl/GlTestSupport.h"

// Named: the drawing tests share unity batches, and so their anonymous namespaces.
namespace shader_constant_gl {

using Vec = std::array<float, 4>;
using _sSerial::_sMatrix34;
using _sSerial::_sMatrix44;
using _sSerial::_sVector4d;

// Every register the tests look at starts with this, so that a register nothing wrote is seen.
const float kUNTOUCHED = -777.0f;
// Registers are compared with this exactly, all four floats, so a register counts as written as
// soon as one component differs.
const Vec kUNTOUCHED_REGISTER = {kUNTOUCHED, kUNTOUCHED, kUNTOUCHED, kUNTOUCHED};
// Registers filled and checked in each program: room for a 300-element palette and its margin.
const int kCHECKED_REGISTERS = 320;

// The "#var" lines of one program, each parameter at the next free constant registers, and the
// program text around them. The instructions do not read the parameters: the table learns them
// from the comment lines alone.
class ProgramText
{
public:
    // A parameter of one or more registers (a 4x4 matrix takes 4); returns its first register.
    int plain(const char* type, const std::string& name, int registers = 1)
    {
        // In a fresh text, a float4x4 named mtxWorld with 4 registers gives the line "#var
        // float4x4 mtxWorld :  : c[0], 4 : 1 : 1"; the next parameter then starts at c[4].
        const int at = next;
        lines += "#var " + std::string(type) + " " + name + " :  : c[" + std::to_string(at) + "]";
        // The count is written for parameters of several registers only; a single register has
        // nothing after its c[n].
        if (registers > 1)
            lines += ", " + std::to_string(registers);
        lines += " : " + std::to_string(++parameterNumber) + " : 1\n";
        next += registers;
        first[name] = at;
        return at;
    }
    // An array whose elements are all referenced, one register each.
    int array(const char* type, const std::string& name, int elements)
    {
        // Each element gets a line and a parameter number of its own, so a four-element array at
        // c[5] is declared as name[0] at c[5] up to name[3] at c[8]. The first register is
        // remembered under the bare name.
        const int at = next;
        for (int i = 0; i < elements; ++i)
            lines += "#var " + std::string(type) + " " + name + "[" + std::to_string(i)
                     + "] :  : c[" + std::to_string(at + i)
                     + "] : " + std::to_string(++parameterNumber) + " : 1\n";
        next += elements;
        first[name] = at;
        return at;
    }
    // Throws for a name that was not declared, so a misspelt name stops the test instead of
    // reading register 0.
    int at(const std::string& name) const { return first.at(name); }

    std::string vertex() const
    {
        // To the GL assembler the "#var" lines are comments, so one MOV is enough for a valid
        // program however many parameters are declared.
        return "!!ARBvp1.0\n" + lines + "MOV result.position, vertex.position;\nEND\n";
    }
    std::string fragment() const
    {
        return "!!ARBfp1.0\n" + lines + "MOV result.color, fragment.color;\nEND\n";
    }

private:
    std::string lines;
    std::map<std::string, int> first;
    // The next free register, shared by plain and array so that parameters never overlap. Each
    // ProgramText counts from 0, so the same name may sit at different registers in the vertex and
    // the fragment text.
    int next = 0;
    int parameterNumber = 0;
};

// Reads a local parameter of whichever program is bound to the target at that moment, so it is
// meaningful only while the shader under test is bound.
Vec readRegister(GLenum target, int index)
{
    Vec value{};
    glGetProgramLocalParameterfvARB(target, GLuint(index), value.data());
    return value;
}

// The multi-register writes that reach the bulk entry point, in order.
struct BulkWrite
{
    // The target tells the vertex program from the pixel program; the count is in registers of
    // four floats.
    GLenum target;
    GLuint index;
    int count;
};
// A global, because the entry point is a plain function pointer and carries no object to record
// into. TearDown empties it, so no test sees the writes of another.
std::vector<BulkWrite> g_bulkWrites;

// Takes the place of the GL entry point, so its parameters must match that call. It notes where
// and how much is written and drops the values: while it is installed, these writes do not reach
// any register.
void recordBulkWrite(unsigned int target, unsigned int index, int count, const float*)
{
    g_bulkWrites.push_back({target, index, count});
}

// Holds the state and one shader built from test texts, and restores the global render settings
// afterwards. Derived fixtures add a full state or a parameter table.
class ShaderConstantGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved ahead of the skip check, because TearDown also runs for a skipped test and puts
        // these two back in any case.
        savedBulkFlag = ko::g_glh_helper.bNVGpuProgramParameters;
        savedBulkEntry = ko::g_glh_helper.pglProgramEnvParameters4fvNV;
        if (_sGpuProgram::nvProgramParameters() || _sGpuProgram::bulkEnvParameters())
            GTEST_SKIP() << "the driver writes environment parameters; these tests read the "
                            "programs' local parameters";
        GLint limit = 0;
        // The limit is asked for each target separately, as the vertex and the fragment side may
        // differ; make fills registers 0 to 319 in both.
        glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB, &limit);
        ASSERT_GE(limit, kCHECKED_REGISTERS);
        glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB, &limit);
        ASSERT_GE(limit, kCHECKED_REGISTERS);
        state = std::make_unique<_sShaderConstant>(); // on the heap: overruns reach ASan
        // The fog parameter depends on whether GL fog is enabled, so each test starts with it off
        // and turns it on where it matters.
        glDisable(GL_FOG);
    }

    void TearDown() override
    {
        // Checked before the clean-up, so an error found here comes from the test or the upload
        // and not from the calls below.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "a GL call of the test or the upload";
        ko::g_glh_helper.bNVGpuProgramParameters = savedBulkFlag;
        ko::g_glh_helper.pglProgramEnvParameters4fvNV = savedBulkEntry;
        g_bulkWrites.clear();
        // The shader goes first, since it was built from plain pointers to the two objects
        // destroyed next. Those are null when the test was skipped before make, hence the checks.
        shader.reset();
        if (vertexShader)
            vertexShader->destroy();
        if (pixelShader)
            pixelShader->destroy();
        glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
        glDisable(GL_FOG);
        _sRender::initializeRenderStatus();
    }

    // Builds both programs and the shader from the texts, fills every checked register with the
    // untouched value and leaves both programs bound, as the shader manager does before load.
    void make(const std::string& vertexText, const std::string& fragmentText)
    {
        // The fixture owns both program objects, and the shader gets plain pointers to them. A
        // failing ASSERT leaves make only, and the program's text is printed with it.
        vertexShader = std::make_unique<_sVertexShader>(1, "vs_test", nullptr);
        ASSERT_TRUE(vertexShader->initialize(vertexText.c_str())) << vertexText;
        pixelShader = std::make_unique<_sPixelShader>(1, "ps_test", nullptr);
        ASSERT_TRUE(pixelShader->initialize(fragmentText.c_str())) << fragmentText;
        shader = std::make_unique<_sShader>(1, "test", vertexShader.get(), pixelShader.get());
        // The programs have to be bound before the loop, which writes into the local parameters of
        // the bound programs.
        bind();
        for (int i = 0; i < kCHECKED_REGISTERS; ++i) {
            glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, GLuint(i),
                                          kUNTOUCHED_REGISTER.data());
            glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, GLuint(i),
                                          kUNTOUCHED_REGISTER.data());
        }
    }
    void make(const ProgramText& vertex, const ProgramText& fragment)
    {
        make(vertex.vertex(), fragment.fragment());
    }

    void bind() const
    {
        glBindProgramARB(GL_VERTEX_PROGRAM_ARB, vertexShader->getProgramID());
        glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, pixelShader->getProgramID());
    }

    // The constant tables of the two programs, for tests that call one group of the upload
    // directly or rebind a slot.
    const _sShaderConstantTable* V() const { return vertexShader->getShaderConstTable(); }
    const _sShaderConstantTable* P() const { return pixelShader->getShaderConstTable(); }

    static Vec vertexRegister(int index) { return readRegister(GL_VERTEX_PROGRAM_ARB, index); }
    static Vec pixelRegister(int index) { return readRegister(GL_FRAGMENT_PROGRAM_ARB, index); }

    // The registers of both programs that no longer hold the untouched value.
    static std::vector<std::string> writtenRegisters()
    {
        // Walks the registers upwards and lists the vertex register before the pixel register of
        // the same index, so an expected list must be in that order.
        std::vector<std::string> written;
        for (int i = 0; i < kCHECKED_REGISTERS; ++i) {
            if (vertexRegister(i) != kUNTOUCHED_REGISTER)
                written.push_back("vertex c[" + std::to_string(i) + "]");
            if (pixelRegister(i) != kUNTOUCHED_REGISTER)
                written.push_back("pixel c[" + std::to_string(i) + "]");
        }
        return written;
    }

    void recordBulkWrites()
    {
        // The flag and the entry point are changed together, so that multi-register writes take
        // the bulk path and end in the recorder. The pointer is stored as void*, which is why the
        // function is cast; TearDown restores both.
        ko::g_glh_helper.bNVGpuProgramParameters = true;
        ko::g_glh_helper.pglProgramEnvParameters4fvNV = reinterpret_cast<void*>(&recordBulkWrite);
    }

    // Members are destroyed in reverse order, so the shader goes before the two program objects it
    // was built from.
    std::unique_ptr<_sShaderConstant> state;
    std::unique_ptr<_sVertexShader> vertexShader;
    std::unique_ptr<_sPixelShader> pixelShader;
    std::unique_ptr<_sShader> shader;

private:
    bool savedBulkFlag = false;
    void* savedBulkEntry = nullptr;
};

::testing::AssertionResult registerNear(const char* actualText, const char*, const Vec& actual,
                                        const Vec& expected)
{
    for (int c = 0; c < 4; ++c) {
        // Absolute for small values and relative above 1: an expected 0.25 may be off by 0.00001,
        // an expected 70.25 by about 0.0007.
        const float tolerance = 1e-5f * std::max(1.0f, std::fabs(expected[c]));
        // Written as a negated "within tolerance", so that a NaN, for which every comparison is
        // false, fails instead of passing.
        if (!(std::fabs(actual[c] - expected[c]) <= tolerance))
            return ::testing::AssertionFailure()
                   << actualText << " is (" << actual[0] << ", " << actual[1] << ", " << actual[2]
                   << ", " << actual[3] << "), expected (" << expected[0] << ", " << expected[1]
                   << ", " << expected[2] << ", " << expected[3] << ")";
    }
    return ::testing::AssertionSuccess();
}
// The components of a vector contain commas, so they are taken as variadic arguments and wrapped
// in parentheses to reach the assertion as one value.
#define EXPECT_REGISTER(actual, ...) EXPECT_PRED_FORMAT2(registerNear, actual, (Vec{__VA_ARGS__}))

// The four columns of a matrix as the table writes them from register index on.
void expectColumns(int index, const std::array<Vec, 4>& columns, const char* what)
{
    // Column k is expected in register index + k; the trace names the column, because all four
    // checks fail at the same source line.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(std::string(what) + " column " + std::to_string(k));
        EXPECT_PRED_FORMAT2(registerNear, readRegister(GL_VERTEX_PROGRAM_ARB, index + k),
                            columns[size_t(k)]);
    }
}

// Evaluates a plane or a matrix row for a point with w, as a vertex program would with a DP4.
float dot(const Vec& a, const Vec& p)
{
    return a[0] * p[0] + a[1] * p[1] + a[2] * p[2] + a[3] * p[3];
}

TEST_F(ShaderConstantGl, ProgramsWithoutAnyOfTheNamesReceiveNoWrites)
{
    ProgramText vertex, fragment;
    vertex.plain("float4x4", "mtxOther", 4);
    vertex.plain("float4", "vOther");
    vertex.array("float4", "aOther", 4);
    fragment.plain("float4", "vOtherColor");
    fragment.array("float4", "aOtherLights", 4);
    make(vertex, fragment);
    // The light and matrix counts are above zero, one offset is set and fog is on, so an empty
    // result cannot come from having nothing to send: it has to come from the missing names.
    state->slLightNumber = 2;
    state->slBlendMatrixNumber = 5;
    state->fScreenOffset[0] = 0.5f;
    glEnable(GL_FOG);
    // Two nets are needed: multi-register writes go to the recorder and would not show in the
    // registers, while single-register writes show only there.
    recordBulkWrites();

    state->load(shader.get());

    EXPECT_TRUE(g_bulkWrites.empty()) << g_bulkWrites.size() << " multi-register writes";
    EXPECT_EQ(writtenRegisters(), std::vector<std::string>{});
}

TEST_F(ShaderConstantGl, DefaultStateUploadsTheInitialValues)
{
    ProgramText vertex, fragment;
    vertex.plain("float4", "vCameraPosition");
    vertex.plain("float4x4", "mtxWorldViewProj", 4);
    vertex.plain("float", "fShininess");
    vertex.plain("float", "fOpacity");
    vertex.plain("float4", "sMaxInfluence");
    vertex.plain("float4", "vFogParameter");
    vertex.plain("float4x4", "mtxWorld", 4);
    vertex.plain("float4x4", "mtxWorldView", 4);
    vertex.plain("float4", "vAmbientColor");
    vertex.plain("float4", "vConstantColor");
    vertex.plain("float4", "vUVScale0");
    fragment.plain("float", "fShininess");
    fragment.plain("float", "fOpacity");
    make(vertex, fragment);

    state->load(shader.get());

    // Unit matrices read the same by rows and by columns; the tests with a full state tell the two
    // apart.
    const std::array<Vec, 4> identity = {Vec{1, 0, 0, 0}, Vec{0, 1, 0, 0}, Vec{0, 0, 1, 0},
                                         Vec{0, 0, 0, 1}};
    expectColumns(vertex.at("mtxWorldViewProj"), identity, "mtxWorldViewProj");
    expectColumns(vertex.at("mtxWorld"), identity, "mtxWorld");
    expectColumns(vertex.at("mtxWorldView"), identity, "mtxWorldView");
    EXPECT_REGISTER(vertexRegister(vertex.at("vCameraPosition")), 0, 0, 0, 0);
    // A scalar goes into x, with zeros in the rest. The influence count below is the exception
    // among the scalars checked here: its other components are 1.
    EXPECT_REGISTER(vertexRegister(vertex.at("fShininess")), 5, 0, 0, 0);
    EXPECT_REGISTER(vertexRegister(vertex.at("fOpacity")), 1, 0, 0, 0);
    EXPECT_REGISTER(vertexRegister(vertex.at("sMaxInfluence")), 2, 1, 1, 1);
    // The w of the ambient colour is 0 although its colour parts are 1, unlike the constant
    // colour, which is sent with its own w.
    EXPECT_REGISTER(vertexRegister(vertex.at("vAmbientColor")), 1, 1, 1, 0);
    EXPECT_REGISTER(vertexRegister(vertex.at("vConstantColor")), 1, 1, 1, 1);
    EXPECT_REGISTER(vertexRegister(vertex.at("vUVScale0")), 1, 1, 0, 0);
    EXPECT_REGISTER(pixelRegister(fragment.at("fShininess")), 5, 0, 0, 0);
    EXPECT_REGISTER(pixelRegister(fragment.at("fOpacity")), 1, 0, 0, 0);
    // GL fog off: a fog factor of 1 for every position.
    EXPECT_REGISTER(vertexRegister(vertex.at("vFogParameter")), 0, 0, 0, 1);

    // The same shader is loaded again with fog on. The untouched fog fields give an all-zero
    // plane, which replaces the (0, 0, 0, 1) of the first load, so the second upload is seen to
    // overwrite the register.
    glEnable(GL_FOG);
    state->load(shader.get());
    EXPECT_REGISTER(vertexRegister(vertex.at("vFogParameter")), 0, 0, 0, 0);
}

// A state in which every value differs, uploaded to a vertex program declaring all 42 names and a
// pixel program declaring the light and material group beside names only vertex programs get.
class ShaderConstantGlEveryValue : public ShaderConstantGl
{
protected:
    void SetUp() override
    {
        ShaderConstantGl::SetUp();
        // When the base set-up skipped or failed, the state may not exist, so nothing below may
        // touch it.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Register sizes follow from the name: mtx names take four registers, aVertexBlend twelve
        // elements (four matrices of three rows), other names starting with "a" four elements, the
        // rest one register. The order of the slots is also the order of the registers.
        for (int slot = 0; slot < _sShaderConstant::kCONSTANT_NAMES; ++slot) {
            const std::string name = _sShaderConstant::aConstantName[slot];
            if (name.rfind("mtx", 0) == 0)
                vertex.plain("float4x4", name, 4);
            else if (name == "aVertexBlend")
                vertex.array("float4", name, 12);
            else if (name[0] == 'a')
                vertex.array("float4", name, 4);
            else
                vertex.plain("float4", name);
        }
        // The list mixes names a pixel program is sent with names it is not; the latter are
        // declared so that a wrong write to the pixel program would have a register to land in.
        for (const char* name :
             {"sLightNumber", "aLightDirection", "aHalfVector", "aLighting", "fShininess",
              "fOpacity", "aDiffuseColor", "aSpecularColor", "vAmbientColor", "vConstantColor",
              "vCameraPosition", "mtxWorldViewProj", "vUVOffset0", "sMaxInfluence",
              "vFogParameter"}) {
            const std::string text = name;
            if (text.rfind("mtx", 0) == 0)
                fragment.plain("float4x4", text, 4);
            else if (text[0] == 'a')
                fragment.array("float4", text, 4);
            else
                fragment.plain("float4", text);
        }
        make(vertex, fragment);

        _sShaderConstant& s = *state;
        s.vCameraPosition = {1, 2, 3, 1};
        s.vCameraDirection = {0, 0.6f, 0.8f, 0};
        // Three rows with the translation in the last column: a scale by 2 and a move by (1, 2,
        // 3). The view then moves z by -10, so view x world has 3 - 10 = -7 as its z translation.
        s.mtxWorld = {{{2, 0, 0, 1}, {0, 2, 0, 2}, {0, 0, 2, 3}}};
        s.mtxView = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -10}}};
        // The last row makes w equal to -z, so the matrix is not affine and the fourth component
        // of each column is tested as well.
        s.mtxProjection = {{{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}}};
        s.fScreenOffset[0] = 0.1f;
        s.fScreenOffset[1] = -0.2f;

        // Two of the four stored lights are active. Entries 2 and 3 hold marker numbers, which
        // show for each array whether it stops at the light count or sends what is stored.
        s.slLightNumber = 2;
        s.vLightDirection[0] = {0, 0, 1, 1};
        s.vLightDirection[1] = {1, 0, 0, 1};
        s.vLightDirection[2] = {9, 9, 9, 9};
        s.vLightDirection[3] = {8, 8, 8, 8};
        s.vHalfVector[2] = {5, 5, 5, 5};
        s.vHalfVector[3] = {6, 6, 6, 6};
        s.slLighting[0] = 3;
        s.slLighting[1] = 4;
        s.slLighting[2] = 5;
        s.slLighting[3] = 6;
        s.vLightDiffuse[0] = {0.5f, 0.5f, 0.5f, 1};
        s.vLightDiffuse[1] = {1, 0, 0, 1};
        s.vLightDiffuse[2] = s.vLightDiffuse[3] = {7, 7, 7, 7};
        s.vLightSpecular[0] = {1, 1, 1, 1};
        s.vLightSpecular[1] = {0.5f, 0.25f, 0.125f, 1};
        s.vLightSpecular[2] = s.vLightSpecular[3] = {7, 7, 7, 7};
        // With the material below, the ambient result is light x ambient + emission: 0.5 x 0.2 +
        // 0.1 = 0.2 for red, and 0.3 and 0.4 for green and blue.
        s.vAmbientLight = {0.5f, 0.5f, 0.5f, 1};
        s.fShininess = 12;
        s.fOpacity = 0.25f;
        s.vDiffuse = {0.2f, 0.4f, 0.6f, 0.8f};
        s.vSpecular = {0.8f, 0.6f, 0.4f, 1};
        s.vAmbient = {0.2f, 0.4f, 0.6f, 1};
        s.vEmission = {0.1f, 0.1f, 0.1f, 0.5f};
        s.vConstantColor = {0.1f, 0.2f, 0.3f, 0.4f};

        // Offsets add and scales multiply: unit 7 expects the offset (7 + 0.5, 70 + 0.25) and the
        // scale (8 x 0.5, 2 x 8) = (4, 16). The 99s in z and w must not arrive, as the registers
        // hold zeros there. The set indices run backwards, so unit 0 has 7 and unit 7 has 0.
        for (int k = 0; k < _sShaderConstant::kUV_UNITS; ++k) {
            const float f = float(k);
            s.vUVOffset[k] = {f, 10 * f, 99, 99};
            s.vUVAnimOffset[k] = {0.5f, 0.25f, 99, 99};
            s.vUVScale[k] = {f + 1, 2, 99, 99};
            s.vUVAnimScale[k] = {0.5f, f + 1, 99, 99};
            s.slUVSetIndex[k] = 7 - k;
        }

        // Each number spells out its place: 212 is matrix 2, row 1, column 2. A mix-up of rows and
        // columns would show at once.
        for (int i = 0; i < _sShaderConstant::kBLEND_MATRICES; ++i)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    s.mtxBlend[i].m[r][c] = float(100 * i + 10 * r + c);
        s.slBlendMatrixNumber = 3;
        s.ulMaxInfluence = 4;

        // Distance is the negated view z, so the plane is -scale x the depth row with the offset
        // added to w: 0.01 x 2 = 0.02 for z, and 1.1 - 0.01 x 7 = 1.03 for w.
        s.fFogOffset = 1.1f;
        s.fFogScale = -0.01f;
        glEnable(GL_FOG);
    }

    ProgramText vertex, fragment;
};

// One name's registers after the upload.
struct ValueCase
{
    const char* name;
    std::vector<Vec> registers;
};

// Lengths of light direction plus camera direction. Light 0 gives (0, 0.6, 1 + 0.8), with the tiny
// nudge standing in for the zero x; light 1 gives (1, 0.6, 0.8). Both are defined above the
// tables, because objects in one source file are initialised in order and the tables divide by
// them.
const float kHALF0_LENGTH = std::sqrt(1.1920929e-7f * 1.1920929e-7f + 0.6f * 0.6f + 1.8f * 1.8f);
const float kHALF1_LENGTH = std::sqrt(1.0f + 0.6f * 0.6f + 0.8f * 0.8f);

const ValueCase kVertexValues[] = {
    {"vCameraPosition", {{1, 2, 3, 1}}},
    {"vCameraDirection", {{0, 0.6f, 0.8f, 0}}},
    {"mtxWorld", {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}}},
    {"mtxWorldView", {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {1, 2, -7, 1}}},
    // T × projection × view × world: rows (1, 0, -0.2, 1.2), (0, 0.5, 0.4, -0.9), (0, 0, 2, -7),
    // (0, 0, -2, 7), sent column by column.
    {"mtxWorldViewProj",
     {{1, 0, 0, 0}, {0, 0.5f, 0, 0}, {-0.2f, 0.4f, 2, -2}, {1.2f, -0.9f, -7, 7}}},
    {"sLightNumber", {{2, 0, 0, 0}}},
    {"aLightDirection", {{0, 0, 1, 1}, {1, 0, 0, 1}, {9, 9, 9, 9}, {8, 8, 8, 8}}},
    {"aHalfVector",
     {{1.1920929e-7f / kHALF0_LENGTH, 0.6f / kHALF0_LENGTH, 1.8f / kHALF0_LENGTH, 0},
      {1 / kHALF1_LENGTH, 0.6f / kHALF1_LENGTH, 0.8f / kHALF1_LENGTH, 0},
      {5, 5, 5, 5},
      {6, 6, 6, 6}}},
    // Two lights: two integers packed into the first register, the second register zero.
    {"aLighting", {{3, 4, 0, 0}, {0, 0, 0, 0}, kUNTOUCHED_REGISTER, kUNTOUCHED_REGISTER}},
    {"fShininess", {{12, 0, 0, 0}}},
    {"fOpacity", {{0.25f, 0, 0, 0}}},
    {"aDiffuseColor", {{0.1f, 0.2f, 0.3f, 0}, {0.2f, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    {"aSpecularColor",
     {{0.8f, 0.6f, 0.4f, 0}, {0.4f, 0.15f, 0.05f, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    {"vAmbientColor", {{0.2f, 0.3f, 0.4f, 0}}},
    {"vConstantColor", {{0.1f, 0.2f, 0.3f, 0.4f}}},
    {"vUVOffset0", {{0.5f, 0.25f, 0, 0}}},
    {"vUVOffset7", {{7.5f, 70.25f, 0, 0}}},
    {"vUVScale0", {{0.5f, 2, 0, 0}}},
    {"vUVScale7", {{4, 16, 0, 0}}},
    {"sUVSetIndex0", {{7, 0, 0, 0}}},
    {"sUVSetIndex7", {{0, 0, 0, 0}}},
    {"aVertexBlend",
     {{0, 1, 2, 3},
      {10, 11, 12, 13},
      {20, 21, 22, 23},
      {100, 101, 102, 103},
      {110, 111, 112, 113},
      {120, 121, 122, 123},
      {200, 201, 202, 203},
      {210, 211, 212, 213},
      {220, 221, 222, 223}}},
    {"sMaxInfluence", {{4, 1, 1, 1}}},
    // Depth row of view × world (0, 0, 2, -7), scale -0.01, offset 1.1.
    {"vFogParameter", {{0, 0, 0.02f, 1.03f}}},
};

// The pixel program receives the light and material group (without the light count) and nothing
// else.
const ValueCase kPixelValues[] = {
    {"sLightNumber", {kUNTOUCHED_REGISTER}},
    {"aLightDirection", {{0, 0, 1, 1}, {1, 0, 0, 1}, {9, 9, 9, 9}, {8, 8, 8, 8}}},
    {"aHalfVector",
     {{1.1920929e-7f / kHALF0_LENGTH, 0.6f / kHALF0_LENGTH, 1.8f / kHALF0_LENGTH, 0},
      {1 / kHALF1_LENGTH, 0.6f / kHALF1_LENGTH, 0.8f / kHALF1_LENGTH, 0},
      {5, 5, 5, 5},
      {6, 6, 6, 6}}},
    {"aLighting", {{3, 4, 0, 0}, {0, 0, 0, 0}, kUNTOUCHED_REGISTER, kUNTOUCHED_REGISTER}},
    {"fShininess", {{12, 0, 0, 0}}},
    {"fOpacity", {{0.25f, 0, 0, 0}}},
    {"aDiffuseColor", {{0.1f, 0.2f, 0.3f, 0}, {0.2f, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    {"aSpecularColor",
     {{0.8f, 0.6f, 0.4f, 0}, {0.4f, 0.15f, 0.05f, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    {"vAmbientColor", {{0.2f, 0.3f, 0.4f, 0}}},
    {"vConstantColor", {{0.1f, 0.2f, 0.3f, 0.4f}}},
    {"vCameraPosition", {kUNTOUCHED_REGISTER}},
    {"mtxWorldViewProj",
     {kUNTOUCHED_REGISTER, kUNTOUCHED_REGISTER, kUNTOUCHED_REGISTER, kUNTOUCHED_REGISTER}},
    {"vUVOffset0", {kUNTOUCHED_REGISTER}},
    {"sMaxInfluence", {kUNTOUCHED_REGISTER}},
    {"vFogParameter", {kUNTOUCHED_REGISTER}},
};

TEST_F(ShaderConstantGlEveryValue, VertexProgramReceivesEveryValue)
{
    state->load(shader.get());

    for (const ValueCase& row : kVertexValues) {
        SCOPED_TRACE(row.name);
        // The registers of a name are consecutive, so entry i of the row is compared with the
        // name's first register plus i.
        for (size_t i = 0; i < row.registers.size(); ++i)
            EXPECT_PRED_FORMAT2(registerNear, vertexRegister(vertex.at(row.name) + int(i)),
                                row.registers[i])
                << "register " << i;
    }
    // Three matrices in a 12-element declaration: the last three elements stay.
    for (int i = 9; i < 12; ++i)
        EXPECT_EQ(vertexRegister(vertex.at("aVertexBlend") + i), kUNTOUCHED_REGISTER) << i;
}

TEST_F(ShaderConstantGlEveryValue, PixelProgramReceivesTheLightAndMaterialGroupOnly)
{
    state->load(shader.get());

    // Rows that hold the marker value check that nothing arrived: these names are declared in the
    // pixel text, so the table knows them and the upload still has to leave them alone.
    for (const ValueCase& row : kPixelValues) {
        SCOPED_TRACE(row.name);
        for (size_t i = 0; i < row.registers.size(); ++i)
            EXPECT_PRED_FORMAT2(registerNear, pixelRegister(fragment.at(row.name) + int(i)),
                                row.registers[i])
                << "register " << i;
    }
}

TEST_F(ShaderConstantGlEveryValue, HalfVectorsAreKeptInTheState)
{
    state->load(shader.get());

    // The upload writes the normalised sum back into the state and does not only send it, so the
    // fields can be read after load.
    EXPECT_FLOAT_EQ(state->vHalfVector[1].x, 1 / kHALF1_LENGTH);
    EXPECT_FLOAT_EQ(state->vHalfVector[1].y, 0.6f / kHALF1_LENGTH);
    EXPECT_FLOAT_EQ(state->vHalfVector[1].z, 0.8f / kHALF1_LENGTH);
    EXPECT_EQ(state->vHalfVector[1].w, 0.0f);
    EXPECT_EQ(state->vHalfVector[2].x, 5.0f) << "entries from the light count up are kept";
}

TEST_F(ShaderConstantGlEveryValue, GroupsWriteInTheirOrderVertexTableFirst)
{
    // Installed after the set-up and before load, so the list holds the writes of this one upload.
    // Single-register values are not in it.
    recordBulkWrites();
    state->load(shader.get());

    const GLenum v = GL_VERTEX_PROGRAM_ARB, p = GL_FRAGMENT_PROGRAM_ARB;
    struct Expected
    {
        GLenum target;
        // The register is looked up by name in the text of its program, since the same name has
        // different registers on the two sides.
        const ProgramText* text;
        const char* name;
        int count;
    };
    // Names present in both programs go to the vertex table and then at once to the pixel table,
    // before the next name. Matrices and the palette go to the vertex program alone. The count of
    // aLighting is the light count, 2, and that of aVertexBlend is 3 matrices x 3 rows = 9.
    const Expected expected[] = {
        {v, &vertex, "mtxWorld", 4},          {v, &vertex, "mtxWorldView", 4},
        {v, &vertex, "mtxWorldViewProj", 4},  {v, &vertex, "aSpecularColor", 4},
        {p, &fragment, "aSpecularColor", 4},  {v, &vertex, "aDiffuseColor", 4},
        {p, &fragment, "aDiffuseColor", 4},   {v, &vertex, "aLightDirection", 4},
        {p, &fragment, "aLightDirection", 4}, {v, &vertex, "aHalfVector", 4},
        {p, &fragment, "aHalfVector", 4},     {v, &vertex, "aLighting", 2},
        {p, &fragment, "aLighting", 2},       {v, &vertex, "aVertexBlend", 9},
    };
    // Must be fatal: the loop indexes the recorded writes by the length of the expected list and
    // would read past a shorter one.
    ASSERT_EQ(g_bulkWrites.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(std::string("write ") + std::to_string(i) + ": " + expected[i].name);
        EXPECT_EQ(g_bulkWrites[i].target, expected[i].target);
        EXPECT_EQ(int(g_bulkWrites[i].index), expected[i].text->at(expected[i].name));
        EXPECT_EQ(g_bulkWrites[i].count, expected[i].count);
    }
}

TEST_F(ShaderConstantGlEveryValue, WorldViewProjectionAloneWritesOnlyTheMatrices)
{
    // One group is called directly on the two tables, without load, so any other register that
    // changes was written by the wrong group.
    state->execWorldViewProjection(V(), P());

    std::vector<std::string> expected;
    // writtenRegisters lists by rising register, so the names have to stand here in the order of
    // their slots.
    for (const char* name : {"mtxWorld", "mtxWorldView", "mtxWorldViewProj"})
        for (int k = 0; k < 4; ++k)
            expected.push_back("vertex c[" + std::to_string(vertex.at(name) + k) + "]");
    EXPECT_EQ(writtenRegisters(), expected);
}

TEST_F(ShaderConstantGl, SlotsRatherThanNamesChooseTheRegisters)
{
    ProgramText vertex, fragment;
    vertex.plain("float4", "vCameraPosition");
    vertex.plain("float4x4", "mtxWorldViewProj", 4);
    vertex.plain("float4", "vCustom");
    fragment.plain("float4", "vConstantColor");
    make(vertex, fragment);
    state->vCameraPosition = {4, 3, 2, 1};
    // A slot bound to another parameter sends its value there; one bound to a missing name is off.
    vertexShader->getShaderConstTable()->addShaderParamID("vCustom", 0);
    // The declared mtxWorldViewProj keeps its register and its name, but its slot now points at a
    // parameter that does not exist, so the matrix is not sent at all.
    vertexShader->getShaderConstTable()->addShaderParamID("missing", 4);

    state->load(shader.get());

    // The camera position arrives in the register of vCustom, and the register declared under its
    // own name stays untouched: the slot was moved, not doubled.
    EXPECT_REGISTER(vertexRegister(vertex.at("vCustom")), 4, 3, 2, 1);
    EXPECT_EQ(vertexRegister(vertex.at("vCameraPosition")), kUNTOUCHED_REGISTER);
    EXPECT_EQ(vertexRegister(vertex.at("mtxWorldViewProj")), kUNTOUCHED_REGISTER);
    EXPECT_REGISTER(pixelRegister(fragment.at("vConstantColor")), 1, 1, 1, 1);
}

TEST_F(ShaderConstantGl, ScreenOffsetMovesClipXByHalfW)
{
    ProgramText vertex, fragment;
    const int at = vertex.plain("float4x4", "mtxWorldViewProj", 4);
    make(vertex, fragment);
    // All three matrices are still units, so the offset is the one thing that changes the result:
    // it appears as the x of the fourth column.
    state->fScreenOffset[0] = 0.5f;

    state->load(shader.get());

    expectColumns(at, {Vec{1, 0, 0, 0}, Vec{0, 1, 0, 0}, Vec{0, 0, 1, 0}, Vec{0.5f, 0, 0, 1}},
                  "mtxWorldViewProj");
    // M·p as the programs compute it: c0·x + c1·y + c2·z + c3·w.
    const Vec p = {0.25f, -0.5f, 0.75f, 2.0f};
    float clip[4] = {};
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c)
            clip[c] += vertexRegister(at + k)[size_t(c)] * p[size_t(k)];
    // The shift is 0.5 x w = 1, giving 1.25. After the division by w it is 0.625, which is the
    // plain 0.125 plus 0.5, so the shift on screen does not depend on w.
    EXPECT_FLOAT_EQ(clip[0], 0.25f + 0.5f * 2.0f);
    EXPECT_FLOAT_EQ(clip[1], -0.5f);
    EXPECT_FLOAT_EQ(clip[2], 0.75f);
    EXPECT_FLOAT_EQ(clip[3], 2.0f);
}

TEST_F(ShaderConstantGl, HalfVectorOfALightFacingTheCameraIsNudged)
{
    ProgramText vertex, fragment;
    const int at = vertex.array("float4", "aHalfVector", 1);
    make(vertex, fragment);
    state->slLightNumber = 1;
    // Light and camera direction cancel out to a zero vector, which has no direction to normalise.
    // The nudge of x gives the sum a length, and the result is exactly (1, 0, 0).
    state->vLightDirection[0] = {1, 0, 0, 1};
    state->vCameraDirection = {-1, 0, 0, 0};

    state->load(shader.get());

    EXPECT_EQ(state->vHalfVector[0].x, 1.0f);
    EXPECT_EQ(state->vHalfVector[0].y, 0.0f);
    EXPECT_EQ(state->vHalfVector[0].z, 0.0f);
    EXPECT_EQ(state->vHalfVector[0].w, 0.0f);
    EXPECT_EQ(vertexRegister(at), (Vec{1, 0, 0, 0}));
    EXPECT_EQ(state->vCameraDirection.x, -1.0f) << "the nudge is for the sum only";
}

TEST_F(ShaderConstantGl, LightArraysStopAtTheFourStoredLights)
{
    ProgramText vertex, fragment;
    // Both programs declare eight elements where the state stores four, so neither the light count
    // nor the declaration would stop the copy at the end of the stored arrays.
    for (ProgramText* text : {&vertex, &fragment}) {
        text->array("float4", "aLightDirection", 8);
        text->array("float4", "aDiffuseColor", 8);
        text->array("float4", "aHalfVector", 8);
        text->array("int", "aLighting", 8);
    }
    make(vertex, fragment);
    // More lights than the state holds: the arrays take the four there are.
    state->slLightNumber = 9;
    // Each light has its own w and its own integer, so the checks on element 3 show that the right
    // entry arrived and not a repeat of the first.
    for (int i = 0; i < _sShaderConstant::kLIGHTS; ++i) {
        state->vLightDirection[i] = {0, 0, 1, float(i)};
        state->vLightDiffuse[i] = {1, 1, 1, 1};
        state->slLighting[i] = i + 1;
    }
    state->vCameraDirection = {0, 1, 0, 0};

    state->load(shader.get());

    for (const char* name : {"aLightDirection", "aDiffuseColor", "aHalfVector", "aLighting"}) {
        SCOPED_TRACE(name);
        for (int i = 0; i < 8; ++i) {
            const bool written = i < 4;
            // Elements 0 to 3 must have changed and 4 to 7 must still hold the marker; comparing
            // with a bool covers both halves in one loop.
            EXPECT_EQ(vertexRegister(vertex.at(name) + i) != kUNTOUCHED_REGISTER, written)
                << "vertex element " << i;
            EXPECT_EQ(pixelRegister(fragment.at(name) + i) != kUNTOUCHED_REGISTER, written)
                << "pixel element " << i;
        }
    }
    EXPECT_REGISTER(vertexRegister(vertex.at("aLightDirection") + 3), 0, 0, 1, 3);
    EXPECT_REGISTER(vertexRegister(vertex.at("aDiffuseColor") + 3), 1, 1, 1, 0);
    // Light (0, 0, 1) plus camera (0, 1, 0) is (0, 1, 1), of length √2; the w of the light does
    // not enter.
    EXPECT_REGISTER(vertexRegister(vertex.at("aHalfVector") + 3), 0, 1 / std::sqrt(2.0f),
                    1 / std::sqrt(2.0f), 0);
    // The integers are packed four to a register, so all of them fit into the first. The loop
    // above still finds the next three registers written.
    EXPECT_REGISTER(vertexRegister(vertex.at("aLighting")), 1, 2, 3, 4);
}

TEST_F(ShaderConstantGl, TwoLightsFillAFourElementDeclaration)
{
    ProgramText vertex, fragment;
    const int directions = vertex.array("float4", "aLightDirection", 4);
    const int diffuse = vertex.array("float4", "aDiffuseColor", 4);
    make(vertex, fragment);
    state->slLightNumber = 2;
    // All four stored entries are filled although two lights count, which separates the two rules:
    // directions go out for the whole declaration, while colours past the light count become zero.
    for (int i = 0; i < _sShaderConstant::kLIGHTS; ++i) {
        state->vLightDirection[i] = {float(i), 0, 0, 1};
        state->vLightDiffuse[i] = {0.5f, 0.5f, 0.5f, 1};
    }

    state->load(shader.get());

    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_REGISTER(vertexRegister(directions + i), float(i), 0, 0, 1);
    }
    EXPECT_REGISTER(vertexRegister(diffuse + 1), 0.5f, 0.5f, 0.5f, 0);
    EXPECT_REGISTER(vertexRegister(diffuse + 2), 0, 0, 0, 0);
    EXPECT_REGISTER(vertexRegister(diffuse + 3), 0, 0, 0, 0);
}

TEST_F(ShaderConstantGl, UVRunsStopAtTheFirstMissingUnit)
{
    ProgramText vertex, fragment;
    // Three gaps: offsets lack unit 1, scales lack unit 0 and set indices lack unit 2. A run ends
    // at its first gap, so scales send nothing and the later units stay untouched though they are
    // declared.
    vertex.plain("float4", "vUVOffset0");
    vertex.plain("float4", "vUVOffset2");
    vertex.plain("float4", "vUVScale1");
    vertex.plain("float4", "sUVSetIndex0");
    vertex.plain("float4", "sUVSetIndex1");
    vertex.plain("float4", "sUVSetIndex3");
    make(vertex, fragment);
    // Values above zero for the set indices, so a register that was sent cannot be mistaken for
    // one filled with a default.
    state->slUVSetIndex[0] = 1;
    state->slUVSetIndex[1] = 2;
    state->slUVSetIndex[3] = 3;

    state->load(shader.get());

    EXPECT_REGISTER(vertexRegister(vertex.at("vUVOffset0")), 0, 0, 0, 0);
    EXPECT_EQ(vertexRegister(vertex.at("vUVOffset2")), kUNTOUCHED_REGISTER);
    EXPECT_EQ(vertexRegister(vertex.at("vUVScale1")), kUNTOUCHED_REGISTER);
    EXPECT_REGISTER(vertexRegister(vertex.at("sUVSetIndex0")), 1, 0, 0, 0);
    EXPECT_REGISTER(vertexRegister(vertex.at("sUVSetIndex1")), 2, 0, 0, 0);
    EXPECT_EQ(vertexRegister(vertex.at("sUVSetIndex3")), kUNTOUCHED_REGISTER);
}

// One skinning set-up: the palette size in the state, the declared elements, and the registers
// the upload must write.
struct BlendCase
{
    const char* name;
    // Signed and not limited to the palette size, as the table includes a negative count and one
    // past the palette.
    int32_t matrices;
    int elements;
    // The smallest of 3 x matrices, the declared elements and 256, and 0 for counts of zero or
    // less.
    int written;
};

// Each bound decides at least one row: 10 matrices are 30 rows cut to 24 by the declaration, 2
// matrices in 5 elements end after the second row of the second matrix, 2 in 24 end at 6 rows, and
// 96 x 3 = 288 is cut to 256.
const BlendCase kBlendCases[] = {
    {"TenMatricesTwentyFourElements", 10, 24, 24},
    {"NoPalette", 0, 24, 0},
    {"NegativeCount", -3, 24, 0},
    {"StopsInsideAMatrix", 2, 5, 5},
    {"DeclarationLargerThanPalette", 2, 24, 6},
    {"ThreeHundredElementsFullPalette", 96, 300, 256},
    {"CountPastThePalette", 500, 300, 256},
};

// Joins the shared fixture with a BlendCase parameter, so each row of the table runs as a test
// with its own set-up and tear-down.
class ShaderConstantGlBlend : public ShaderConstantGl,
                              public ::testing::WithParamInterface<BlendCase>
{};

TEST_P(ShaderConstantGlBlend, WritesThePaletteRowsWithinEveryBound)
{
    const BlendCase& row = GetParam();
    ProgramText vertex, fragment;
    // Declared first, so it takes register 0 and the palette starts at 1. The largest case then
    // ends at register 300, below the 320 that are filled with the marker.
    const int influence = vertex.plain("float4", "sMaxInfluence");
    const int palette = vertex.array("float4", "aVertexBlend", row.elements);
    make(vertex, fragment);
    // The numbers are whole and small enough for a float to hold exactly, so the rows can be
    // compared for equality.
    for (int i = 0; i < _sShaderConstant::kBLEND_MATRICES; ++i)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                state->mtxBlend[i].m[r][c] = float(1000 * i + 10 * r + c);
    state->slBlendMatrixNumber = row.matrices;
    state->ulMaxInfluence = 3;

    state->load(shader.get());

    // The influence count is sent in every case, also when there is no matrix to send.
    EXPECT_REGISTER(vertexRegister(influence), 3, 1, 1, 1);
    for (int n = 0; n < row.written; ++n) {
        // Register n is row n % 3 of matrix n / 3: n = 4 gives matrix 1, row 1, so it starts at
        // 1000 + 10 = 1010.
        const float base = float(1000 * (n / 3) + 10 * (n % 3));
        EXPECT_EQ(vertexRegister(palette + n), (Vec{base, base + 1, base + 2, base + 3}))
            << "register " << n;
    }
    // With nothing to write this is the first register of the palette; otherwise it is the one
    // just past the last row, where a copy running too far would show.
    EXPECT_EQ(vertexRegister(palette + row.written), kUNTOUCHED_REGISTER)
        << "the register after the last one written";
}

std::string blendCaseName(const ::testing::TestParamInfo<BlendCase>& row)
{
    // Becomes part of the test's name, so the names in the table have to be unique and made of
    // letters and digits.
    return row.param.name;
}

INSTANTIATE_TEST_SUITE_P(, ShaderConstantGlBlend, ::testing::ValuesIn(kBlendCases), blendCaseName);

TEST_F(ShaderConstantGl, FogRunsFromOneAtNearToZeroAtFar)
{
    ProgramText vertex, fragment;
    const int at = vertex.plain("float4", "vFogParameter");
    make(vertex, fragment);
    const float fogNear = 10.0f, fogFar = 110.0f;
    // Gives 110 / 100 = 1.1 and -1 / 100 = -0.01, so the factor 1.1 - 0.01 x d is 1 at d = 10, 0.5
    // at d = 60 and 0 at d = 110.
    state->fFogOffset = fogFar / (fogFar - fogNear);
    state->fFogScale = -1.0f / (fogFar - fogNear);
    // World lifts the model 2 units and moves it 30 along -z; the camera at z = 20 looks down -z,
    // so a model point with z = 50 - d is d units in front of it.
    state->mtxWorld = {{{1, 0, 0, 0}, {0, 1, 0, 2}, {0, 0, 1, -30}}};
    // For a model z of 50 - d, the world takes off 30 and the view 20, which leaves -d.
    state->mtxView = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -20}}};

    glEnable(GL_FOG);
    state->load(shader.get());
    const Vec fog = vertexRegister(at);
    // The probes differ in x and y as well as in depth, and the world also moves y, yet the factor
    // must follow the depth alone.
    EXPECT_NEAR(dot(fog, {3, -1, 50 - 10, 1}), 1.0f, 1e-5f) << "10 units in front";
    EXPECT_NEAR(dot(fog, {0, 5, 50 - 60, 1}), 0.5f, 1e-5f) << "60 units in front";
    EXPECT_NEAR(dot(fog, {0, 0, 50 - 110, 1}), 0.0f, 1e-5f) << "at the far distance";

    glDisable(GL_FOG);
    // The state still holds the fog range; the switched-off GL fog is what replaces the plane by a
    // constant 1.
    state->load(shader.get());
    EXPECT_EQ(vertexRegister(at), (Vec{0, 0, 0, 1}));
}

TEST_F(ShaderConstantGl, MissingTablesAndProgramsAreSkipped)
{
    ProgramText vertex, fragment;
    const int at = vertex.plain("float4", "vConstantColor");
    make(vertex, fragment);

    state->load(nullptr);
    // Goes through the groups by member pointer and calls each one with both tables null; the
    // calls just have to return without touching a table.
    for (auto group : {&_sShaderConstant::execCamera, &_sShaderConstant::execWorldViewProjection,
                       &_sShaderConstant::execLight, &_sShaderConstant::execUVAnim,
                       &_sShaderConstant::execBlendMatrix, &_sShaderConstant::execFog})
        ((*state).*group)(nullptr, nullptr);
    // A local shader without a pixel program. The vertex program still belongs to the fixture and
    // is still bound from make, so the value can be read back from its registers.
    _sShader vertexOnly(2, "vertex only", vertexShader.get(), nullptr);
    state->vConstantColor = {0.5f, 0.25f, 0.125f, 1};
    state->load(&vertexOnly);

    EXPECT_REGISTER(vertexRegister(at), 0.5f, 0.25f, 0.125f, 1);
}

// The whole chain on screen: a quad of the program's model space lands where world, view,
// projection and screen offset put it.
TEST_F(ShaderConstantGl, DrawnVertexLandsWhereTheMatrixPutsIt)
{
    // Written by hand because the programs from ProgramText ignore their parameters. This one
    // forms the position as the sum of the four columns, each times one component of the vertex,
    // which is the layout the upload uses.
    const std::string vertexText = "!!ARBvp1.0\n"
                                   "#var float4x4 mtxWorldViewProj :  : c[0], 4 : 1 : 1\n"
                                   "PARAM c[4] = { program.local[0..3] };\n"
                                   "TEMP r0;\n"
                                   "MUL r0, c[0], vertex.position.x;\n"
                                   "MAD r0, c[1], vertex.position.y, r0;\n"
                                   "MAD r0, c[2], vertex.position.z, r0;\n"
                                   "MAD result.position, c[3], vertex.position.w, r0;\n"
                                   "END\n";
    const std::string fragmentText = "!!ARBfp1.0\n"
                                     "PARAM green = { 0, 1, 0, 1 };\n"
                                     "MOV result.color, green;\n"
                                     "END\n";
    make(vertexText, fragmentText);
    _sRender::initializeRenderStatus();
    glViewport(0, 0, GLsizei(gltest::kWindowWidth), GLsizei(gltest::kWindowHeight));
    // Depth, culling and blending are off, so that each pixel shows either the quad's plain green
    // or the cleared black.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    // World moves the quad to x 0.5, view to y -0.5, the projection halves it through w = 2 and
    // the screen offset shifts it by 0.1 x w: NDC centre (0.25 + 0.1, -0.25).
    state->mtxWorld = {{{1, 0, 0, 0.5f}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    state->mtxView = {{{1, 0, 0, 0}, {0, 1, 0, -0.5f}, {0, 0, 1, 0}}};
    // A w of 2 for every vertex: the divide halves both the position and the size, so the quad's
    // half size goes from 0.1 to 0.05.
    state->mtxProjection = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 2}}};
    state->fScreenOffset[0] = 0.1f;
    state->load(shader.get());

    // make left both programs bound, and enabling the targets is what lets them replace the fixed
    // pipeline. They are disabled again after the draw.
    glEnable(GL_VERTEX_PROGRAM_ARB);
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    glBegin(GL_QUADS);
    glVertex3f(-0.1f, -0.1f, 0);
    glVertex3f(0.1f, -0.1f, 0);
    glVertex3f(0.1f, 0.1f, 0);
    glVertex3f(-0.1f, 0.1f, 0);
    glEnd();
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glFinish();

    // Pixel of an NDC point of the 256-pixel window.
    auto pixel = [](float x, float y) {
        // Maps -1..1 to 0..256: x 0.35 gives 1.35 x 128 = 172.8, column 172, and y -0.25 gives
        // 0.75 x 128 = 96, row 96.
        return gltest::readPixel(int((x + 1) * 0.5f * gltest::kWindowWidth),
                                 int((y + 1) * 0.5f * gltest::kWindowHeight));
    };
    EXPECT_EQ(pixel(0.35f, -0.25f), 0xFF00FF00u) << "centre of the moved quad";
    // The quad spans x 0.30 to 0.40 and y -0.30 to -0.20. The point at (0.38, -0.22) is inside,
    // while x 0.43, x 0.25 and the origin all lie outside.
    EXPECT_EQ(pixel(0.35f + 0.03f, -0.25f + 0.03f), 0xFF00FF00u) << "inside, half size 0.05";
    EXPECT_EQ(pixel(0.35f + 0.08f, -0.25f), 0xFF000000u) << "right of the quad";
    EXPECT_EQ(pixel(0.0f, 0.0f), 0xFF000000u) << "where the untransformed quad would be";
    EXPECT_EQ(pixel(0.25f, -0.25f), 0xFF000000u) << "where it would be without the offset";
}

#undef EXPECT_REGISTER

} // namespace shader_constant_gl
