// Exercises the constant setters of a shader constant table against a live GL context by writing
// through them and reading the program registers back. The usual pattern is to open an
// NvParameterScope that selects the write route, build a BoundProgram, fill a register range with
// a marker value, call setters, then compare both the written registers and their neighbours. The
// scope is declared before the program, so it is in force while the program loads and until it is
// destroyed. Without the NV entry point the values must land in program-local parameters; with it
// they must land in environment parameters, and recorded calls show which entry point carried
// them.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/render/gl/sShaderConstantTable.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/render/gl/sGpuProgram.h"
#include "tests/engine/gl/GpuProgramTestSupport.h"
#include "tests/engine/gl/GlTestSupport.h"

// Names of their own, so that unity batches of the test files stay clean.
namespace constant_table_gl_test {

using gltest::envRegister;
using gltest::fillRegisters;
using gltest::localRegister;
using gltest::NvParameterScope;
using gltest::Register;

namespace {

using Param = _sShaderConstantTable::ShaderParam;

// Marker for registers that no setter should have reached. No test writes -9 itself, and the value
// is exact in a float, so plain equality is enough to tell an untouched register from one that was
// zeroed.
constexpr float kUNTOUCHED = -9.0f;

// Programs whose tables the setters write; every register they name is read, so that the
// driver keeps them.
const char* const kVERTEX_TEXT = "!!ARBvp1.0\n"
                                 "#var float4 value :  : c[0] : 1 : 1\n"
                                 "PARAM c[1] = { program.local[0] };\n"
                                 "MOV result.position, vertex.position;\n"
                                 "MOV result.color, c[0];\n"
                                 "END\n";
const char* const kFRAGMENT_TEXT = "!!ARBfp1.0\n"
                                   "#var float4 value :  : c[0] : 1 : 1\n"
                                   "PARAM c[1] = { program.local[0] };\n"
                                   "MOV result.color, c[0];\n"
                                   "END\n";

// A bound program of one target with its table, removed again at the end.
class BoundProgram
{
public:
    // Errors left by earlier code are cleared first, because the destructor checks the GL error
    // state and would otherwise blame this program for them. The member defaults are applied
    // before the body runs, so accepted is false until the load reports otherwise.
    explicit BoundProgram(bool vertex)
        : target(vertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB)
    {
        gltest::clearGlErrors();
        const char* text = vertex ? kVERTEX_TEXT : kFRAGMENT_TEXT;
        name = _sGpuProgram::load(target, text, &accepted);
        // The table gets the same text as the driver. To the ARB assembler the #var line is merely
        // a comment, so it does not affect whether the program is accepted.
        table.initialize(text, vertex);
    }
    // The error check comes before the teardown so that it covers the loading and the register
    // writes, not the cleanup calls. It also runs when a failed ASSERT or a skip leaves the test
    // early, since the object is local to the test.
    ~BoundProgram()
    {
        // Writes to registers within the driver's range raise no GL error.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        table.destroy();
        glBindProgramARB(target, 0);
        glDeleteProgramsARB(1, &name);
    }

    const GLenum target;
    GLuint name = 0;
    bool accepted = false;
    _sShaderConstantTable table;
};

// Describes a four-component constant that starts at the given register. registerNum stays 1 even
// when the result goes to an array or matrix setter: setFloatArray(at(2), 2, floats) is still
// expected to fill registers 2 and 3, so there the extent comes from the call.
Param at(int32_t index)
{
    Param p;
    p.index = index;
    p.elementNum = 1;
    p.componentNum = 4;
    p.registerNum = 1;
    p.kind = _sShaderConstantTable::kKIND_CONSTANT;
    return p;
}

const char* targetName(bool vertex)
{
    return vertex ? "vertex" : "fragment";
}

// The value starts at 0, so a query that fails with a GL error reads as no registers, and a caller
// comparing it with a minimum skips its test.
GLint maxLocalParameters(GLenum target)
{
    GLint value = 0;
    glGetProgramivARB(target, GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB, &value);
    return value;
}

} // namespace

TEST(ShaderConstantTableGl, SingleRegisterSettersWriteOneLocalRegister)
{
    const NvParameterScope localOnly(false, false);
    for (bool vertex : {true, false}) {
        SCOPED_TRACE(targetName(vertex));
        BoundProgram program(vertex);
        ASSERT_TRUE(program.accepted);
        fillRegisters(program.target, 0, 8, kUNTOUCHED);
        const GLenum t = program.target;

        // A scalar fills the whole register: 3 must arrive as {3, 0, 0, 0}, with the marker gone
        // from the last three components too.
        program.table.setInt(at(1), 3);
        EXPECT_EQ(localRegister(t, 1), (Register{3.0f, 0.0f, 0.0f, 0.0f}));
        // -40000 does not fit in 16 bits, so this catches a narrowing conversion on the way to
        // float.
        program.table.setInt(at(2), -40000);
        EXPECT_EQ(localRegister(t, 2), (Register{-40000.0f, 0.0f, 0.0f, 0.0f}));
        program.table.setFloat(at(3), 0.25f);
        EXPECT_EQ(localRegister(t, 3), (Register{0.25f, 0.0f, 0.0f, 0.0f}));
        program.table.setVector(at(4), _sSerial::_sVector4d{1.0f, 2.0f, 3.0f, 4.0f});
        EXPECT_EQ(localRegister(t, 4), (Register{1.0f, 2.0f, 3.0f, 4.0f}));

        const Register untouched{kUNTOUCHED, kUNTOUCHED, kUNTOUCHED, kUNTOUCHED};
        // Registers 0 and 5 border the written range 1 to 4, so a write that is off by one shows
        // up here.
        EXPECT_EQ(localRegister(t, 0), untouched);
        EXPECT_EQ(localRegister(t, 5), untouched);
        EXPECT_EQ(envRegister(t, 1), untouched) << "without the NV entry point: local only";
        program.table.setTexture(at(6), 5);
        EXPECT_EQ(localRegister(t, 6), untouched) << "textures are bound by the draw code";
    }
}

TEST(ShaderConstantTableGl, ArraySettersWriteConsecutiveRegisters)
{
    const NvParameterScope localOnly(false, false);
    for (bool vertex : {true, false}) {
        SCOPED_TRACE(targetName(vertex));
        BoundProgram program(vertex);
        fillRegisters(program.target, 0, 12, kUNTOUCHED);
        const GLenum t = program.target;

        const float floats[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        // The count is in registers, not floats: 2 consumes all eight values and ends at register
        // 3.
        program.table.setFloatArray(at(2), 2, floats);
        EXPECT_EQ(localRegister(t, 2), (Register{1, 2, 3, 4}));
        EXPECT_EQ(localRegister(t, 3), (Register{5, 6, 7, 8}));
        EXPECT_EQ(localRegister(t, 4)[0], kUNTOUCHED);

        const _sSerial::_sVector4d vectors[3] = {
            {9, 10, 11, 12}, {13, 14, 15, 16}, {17, 18, 19, 20}};
        program.table.setVectorArray(at(5), 3, vectors);
        EXPECT_EQ(localRegister(t, 5), (Register{9, 10, 11, 12}));
        EXPECT_EQ(localRegister(t, 7), (Register{17, 18, 19, 20}));
        EXPECT_EQ(localRegister(t, 8)[0], kUNTOUCHED);

        // Counts of 0 or below, and no data, write nothing.
        program.table.setFloatArray(at(0), 0, floats);
        program.table.setFloatArray(at(0), -3, floats);
        // A count of 2 at register 0 would reach registers 0 and 1, which is why both are checked
        // below.
        program.table.setVectorArray(at(0), 2, nullptr);
        EXPECT_EQ(localRegister(t, 0)[0], kUNTOUCHED);
        EXPECT_EQ(localRegister(t, 1)[0], kUNTOUCHED);
    }
}

// The count plays two roles here: it is the number of integers to pack and also the number of
// registers written. Five values need only two registers for their data, yet registers 1 to 5 are
// all written, the last three with zeros.
TEST(ShaderConstantTableGl, IntArraysArePackedFourToARegister)
{
    const NvParameterScope localOnly(false, false);
    struct Case
    {
        const char* name;
        std::vector<int32_t> values;
        std::vector<Register> expected; // registers from index 1 on
    } cases[] = {
        {"one value", {7}, {{7, 0, 0, 0}}},
        {"five values",
         {1, 2, 3, 4, 5},
         {{1, 2, 3, 4}, {5, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"negative values", {-1, -2}, {{-1, -2, 0, 0}, {0, 0, 0, 0}}},
    };
    for (bool vertex : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(targetName(vertex)) + ": " + c.name);
            BoundProgram program(vertex);
            fillRegisters(program.target, 0, 8, kUNTOUCHED);
            program.table.setIntArray(at(1), int32_t(c.values.size()), c.values.data());
            for (std::size_t r = 0; r < c.expected.size(); ++r)
                EXPECT_EQ(localRegister(program.target, GLuint(1 + r)), c.expected[r]) << r;
            // count registers are written, not more
            EXPECT_EQ(localRegister(program.target, GLuint(1 + c.values.size()))[0], kUNTOUCHED);
            EXPECT_EQ(localRegister(program.target, 0)[0], kUNTOUCHED);
        }
    }
}

TEST(ShaderConstantTableGl, IntArraysStopAtSixtyFourRegisters)
{
    const NvParameterScope localOnly(false, false);
    BoundProgram program(true);
    const GLenum t = program.target;
    // The fill covers registers 0 to 69, so the driver must offer at least 70.
    if (maxLocalParameters(t) < 70)
        GTEST_SKIP() << "the driver has fewer local parameters than the test needs";
    fillRegisters(t, 0, 70, kUNTOUCHED);
    std::vector<int32_t> values(300);
    // Values run from 1 to 300, so a register's content tells which source element it came from.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = int32_t(i) + 1;
    // Two limits meet in this call. Starting at register 2, the 64 converted values occupy 16
    // registers, 2 to 17, and zeros follow up to register 65, the 64th and last one written.
    program.table.setIntArray(at(2), int32_t(values.size()), values.data());
    EXPECT_EQ(localRegister(t, 2), (Register{1, 2, 3, 4}));
    EXPECT_EQ(localRegister(t, 17), (Register{61, 62, 63, 64}));
    EXPECT_EQ(localRegister(t, 18), (Register{0, 0, 0, 0})) << "only 64 values are converted";
    EXPECT_EQ(localRegister(t, 65), (Register{0, 0, 0, 0}));
    EXPECT_EQ(localRegister(t, 66)[0], kUNTOUCHED) << "at most 64 registers";
    EXPECT_EQ(localRegister(t, 1)[0], kUNTOUCHED);
}

// The matrix is indexed as m[row][column], and register 2 + k must receive column k. For the
// affine case the translation from column 3 therefore arrives together in register 5 as {10, 20,
// 30, 1}.
TEST(ShaderConstantTableGl, MatricesArriveColumnByColumn)
{
    const NvParameterScope localOnly(false, false);
    _sSerial::_sMatrix44 affine = _sSerial::_sMatrix44::unit;
    affine.m[0][0] = 2.0f;
    // This off-diagonal entry makes the matrix asymmetric in its upper part: by columns register 3
    // holds {5, 1, 0, 0}, whereas by rows the 5 would turn up in register 2.
    affine.m[0][1] = 5.0f; // row 0, column 1
    affine.m[0][3] = 10.0f;
    affine.m[1][3] = 20.0f;
    affine.m[2][3] = 30.0f;
    struct Case
    {
        const char* name;
        _sSerial::_sMatrix44 matrix;
        Register columns[4];
    } cases[] = {
        {"identity",
         _sSerial::_sMatrix44::unit,
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"affine with translation",
         affine,
         {{2, 0, 0, 0}, {5, 1, 0, 0}, {0, 0, 1, 0}, {10, 20, 30, 1}}},
    };
    for (bool vertex : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(targetName(vertex)) + ": " + c.name);
            BoundProgram program(vertex);
            fillRegisters(program.target, 0, 8, kUNTOUCHED);
            // The expected layout is the same for both values of the flag.
            for (bool flag : {false, true}) {
                program.table.setMatrix44(at(2), flag, c.matrix);
                for (GLuint k = 0; k < 4; ++k)
                    EXPECT_EQ(localRegister(program.target, 2 + k), c.columns[k])
                        << "column " << k << (flag ? " (flag set)" : "");
            }
            EXPECT_EQ(localRegister(program.target, 6)[0], kUNTOUCHED);
            EXPECT_EQ(localRegister(program.target, 1)[0], kUNTOUCHED);
        }
    }
}

TEST(ShaderConstantTableGl, NvEntryPointWritesEnvironmentParameters)
{
    NvParameterScope nv(true, false);
    ASSERT_TRUE(nv.hasSlot());
    ASSERT_NE(_sGpuProgram::nvProgramParameters(), nullptr);
    const float floats[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const Register untouched{kUNTOUCHED, kUNTOUCHED, kUNTOUCHED, kUNTOUCHED};
    struct Case
    {
        const char* name;
        bool vertex;
        std::size_t nvCallsOfArray; // the vertex side writes in one call, the fragment side not
    } cases[] = {{"vertex table", true, 1}, {"fragment table", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoundProgram program(c.vertex);
        const GLenum t = program.target;
        fillRegisters(t, 0, 8, kUNTOUCHED);
        // The call record is shared between cases, so it is emptied after the setup and just
        // before the setter whose calls are counted.
        gltest::nvCalls().clear();

        program.table.setFloatArray(at(1), 3, floats);
        // This has to be an ASSERT, since the lines below index the first recorded call.
        ASSERT_EQ(gltest::nvCalls().size(), c.nvCallsOfArray);
        if (c.nvCallsOfArray) {
            EXPECT_EQ(gltest::nvCalls()[0].target, GLenum(GL_VERTEX_PROGRAM_ARB));
            EXPECT_EQ(gltest::nvCalls()[0].index, 1u);
            EXPECT_EQ(gltest::nvCalls()[0].count, 3);
        }
        // Both targets must end with the same environment contents, whether the three registers
        // went out in one NV call or, for the fragment table, without any.
        EXPECT_EQ(envRegister(t, 1), (Register{1, 2, 3, 4}));
        EXPECT_EQ(envRegister(t, 3), (Register{9, 10, 11, 12}));
        EXPECT_EQ(envRegister(t, 4), untouched);
        EXPECT_EQ(localRegister(t, 1), untouched) << "no local writes";

        gltest::nvCalls().clear();
        program.table.setInt(at(5), 3);
        program.table.setVector(at(6), _sSerial::_sVector4d{4, 3, 2, 1});
        EXPECT_TRUE(gltest::nvCalls().empty()) << "one register goes through the ARB call";
        EXPECT_EQ(envRegister(t, 5), (Register{3, 0, 0, 0}));
        EXPECT_EQ(envRegister(t, 6), (Register{4, 3, 2, 1}));
        EXPECT_EQ(localRegister(t, 5), untouched);
    }
}

TEST(ShaderConstantTableGl, BulkPathWritesEitherTargetInOneCall)
{
    NvParameterScope scope(true, true);
    ASSERT_NE(_sGpuProgram::bulkEnvParameters(), nullptr);
    for (bool vertex : {true, false}) {
        SCOPED_TRACE(targetName(vertex));
        BoundProgram program(vertex);
        const GLenum t = program.target;
        fillRegisters(t, 0, 8, kUNTOUCHED);
        gltest::nvCalls().clear();
        gltest::bulkCalls().clear();

        // With both entry points available the bulk one takes precedence. A matrix is four
        // registers, so the call starts at index 2 with count 4, and the last column lands in
        // register 5.
        program.table.setMatrix44(at(2), false, _sSerial::_sMatrix44::unit);
        ASSERT_EQ(gltest::bulkCalls().size(), 1u);
        EXPECT_EQ(gltest::bulkCalls()[0].target, t);
        EXPECT_EQ(gltest::bulkCalls()[0].index, 2u);
        EXPECT_EQ(gltest::bulkCalls()[0].count, 4);
        EXPECT_TRUE(gltest::nvCalls().empty());
        EXPECT_EQ(envRegister(t, 5), (Register{0, 0, 0, 1}));

        program.table.setFloat(at(7), 2.5f);
        // The record is not cleared after the matrix write, so a size of 1 means that setFloat
        // added nothing.
        EXPECT_EQ(gltest::bulkCalls().size(), 1u) << "one register never takes the bulk path";
        EXPECT_EQ(envRegister(t, 7), (Register{2.5f, 0, 0, 0}));
    }
}

TEST(ShaderConstantTableGl, FlagWithoutEntryPointKeepsLocalParameters)
{
    // The flag alone is not the entry point: the programs keep reading local parameters.
    NvParameterScope scope(false, false);
    // Set by hand before the program is loaded, so that loading and both setters run with the flag
    // on while the entry point is null.
    ko::g_glh_helper.bNVProgramParameters = true;
    EXPECT_EQ(_sGpuProgram::nvProgramParameters(), nullptr);
    BoundProgram program(true);
    fillRegisters(program.target, 0, 4, kUNTOUCHED);
    const float floats[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The array covers registers 1 and 2 and the scalar covers 3, so both the multi-register and
    // the single-register route are checked for falling back to local parameters.
    program.table.setFloatArray(at(1), 2, floats);
    program.table.setFloat(at(3), 6.0f);
    EXPECT_EQ(localRegister(program.target, 2), (Register{5, 6, 7, 8}));
    EXPECT_EQ(localRegister(program.target, 3), (Register{6, 0, 0, 0}));
    EXPECT_EQ(envRegister(program.target, 3)[0], kUNTOUCHED);
}

} // namespace constant_table_gl_test
