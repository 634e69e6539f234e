// The shader manager on a real GL context: start-up from cached program texts in a shader root
// of the test's own, the lookups and the description table, binding with its cache, and the
// compile path through a compiler the test installs in the compiler runtime.
#define GL_GLEXT_PROTOTYPES 1
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/sGpuProgram.h"
#include "engine/render/gl/sPixelShader.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/gl/sVertexShader.h"
#include "platform/cg/Cg.h"
#include "platform/cg/TestHooks.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/ShaderRootSupport.h"

namespace shadermanagertest {

using shaderroot::fragmentText;
using shaderroot::readAll;
using shaderroot::vertexText;
using shaderroot::writeAll;

// Turns a composed source into program text for the profile; a source holding "#error" fails.
bool testCompiler(const char* source, CGprofile profile, const char*, const char* const*,
                  std::string* compiled, std::string* listing)
{
    // The text searched is the composed source, so an "#error" in an include fails the compile
    // just as one in the main file does. The listing is filled and `compiled` stays untouched.
    if (std::strstr(source, "#error")) {
        *listing = "error in source";
        return false;
    }
    // The source does not shape the result: the four vertex profiles listed give one fixed vertex
    // text and any other profile gives the fragment text. Tests can therefore compare a cache file
    // with vertexText("compiled"), and a text of the wrong kind shows that the wrong profile was
    // passed in.
    const bool vertex = profile == CG_PROFILE_ARBVP1 || profile == CG_PROFILE_VP20
                        || profile == CG_PROFILE_VP30 || profile == CG_PROFILE_VP40;
    *compiled = vertex ? vertexText("compiled") : fragmentText("compiled");
    return true;
}

// "p0", "p1", ...: built by append, since gcc 12 at -O3 warns falsely on literal + string.
std::string numberedName(char prefix, int number)
{
    std::string name(1, prefix);
    name += std::to_string(number);
    return name;
}

// Sets access and modification time to the same whole second, counted from the epoch. A relative
// path is taken from the working folder, and false comes back if the file does not exist.
bool setTime(const std::string& path, time_t second)
{
    const timespec times[2] = {{second, 0}, {second, 0}};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

GLint boundProgram(GLenum target)
{
    // GL leaves the output alone when a query fails, so -1 means "no answer" and cannot be
    // mistaken for 0, the default program.
    GLint name = -1;
    glGetProgramivARB(target, GL_PROGRAM_BINDING_ARB, &name);
    return name;
}

// Register index of the target as the constant tables write it: environment parameters when the
// driver has a bulk or NV parameter entry point, else the bound program's local parameters.
std::array<float, 4> programRegister(GLenum target, GLuint index)
{
    // The same idea as in boundProgram: a query that fails leaves the -9 values, which match none
    // of the registers expected here.
    std::array<float, 4> value = {-9.0f, -9.0f, -9.0f, -9.0f};
    if (_sGpuProgram::bulkEnvParameters() || _sGpuProgram::nvProgramParameters())
        glGetProgramEnvParameterfvARB(target, index, value.data());
    else
        glGetProgramLocalParameterfvARB(target, index, value.data());
    return value;
}

// Copies a null-terminated list of C strings into a vector, so that lists can be compared by
// content and not by pointer. A null list and a list holding just the terminator both give an
// empty vector.
std::vector<std::string> macroTexts(const char** list)
{
    std::vector<std::string> texts;
    for (const char** line = list; line && *line; ++line)
        texts.push_back(*line);
    return texts;
}

// Gives each test a shader root of its own, makes it the working folder and creates a manager that
// is not yet started. Tests write the caches or sources they need first and call initialize()
// afterwards, because the start reads those files. TearDown ends the manager and checks that the
// compiler runtime holds as many contexts and programs as before.
class ShaderManagerGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shaderRoot.made());
        root = shaderRoot.path;
        savedFolder = std::filesystem::current_path();
        // err.cg goes to the working folder.
        std::filesystem::current_path(root);
        cg::test::reset();
        // The counts are taken before the manager exists, so TearDown checks for a return to this
        // baseline and does not depend on the numbers being zero.
        baseContexts = cg::test::liveContexts();
        basePrograms = cg::test::livePrograms();
        // Puts the render-state cache, the GL state and the record of bound shaders at a known
        // start, whatever an earlier test drew with.
        _sRender::initializeRenderStatus();
        manager = std::make_unique<_sShaderManager>();
    }

    void TearDown() override
    {
        // Some tests have already called terminate() themselves, so a second call on an ended
        // manager has to be harmless. The manager object is gone before the counts below are read.
        manager->terminate();
        manager.reset();
        EXPECT_EQ(cg::test::liveContexts(), baseContexts) << "terminate destroys the context";
        EXPECT_EQ(cg::test::livePrograms(), basePrograms) << "terminate destroys the programs";
        cg::test::reset();
        // Later tests draw with fixed-function GL, and read GL errors of their own: the program
        // texts rejected here on purpose leave one.
        _sRender::initializeRenderStatus();
        gltest::clearGlErrors();
        // The working folder was the test's own root, so it is put back while that root object
        // still exists; shaderRoot is a member and is destroyed after TearDown.
        std::filesystem::current_path(savedFolder);
    }

    std::string vsPath(const std::string& name) const { return root + "/shader/Cg/vs/" + name; }
    std::string psPath(const std::string& name) const { return root + "/shader/Cg/ps/" + name; }
    std::string incPath(const std::string& name) const { return root + "/shader/Cg/inc/" + name; }

    void writeCachedPrograms() const { shaderRoot.writeCachedPrograms(); }

    // Sources and includes, all older than any cache written afterwards.
    void writeSources() const
    {
        // One small file per default program, holding its kind and name. The name makes it
        // possible to find a given source again inside the text a compile received.
        for (const char* name : _sShaderManager::aDefaultVertexShader) {
            writeAll(vsPath(std::string(name) + ".cg"), std::string("// vertex ") + name + "\n");
            // A fixed second in the past. A cache file written during the test gets the current
            // time and so counts as newer than its source.
            setTime(vsPath(std::string(name) + ".cg"), 1600000000);
        }
        for (const char* name : _sShaderManager::aDefaultPixelShader) {
            writeAll(psPath(std::string(name) + ".cg"), std::string("// pixel ") + name + "\n");
            setTime(psPath(std::string(name) + ".cg"), 1600000000);
        }
        // Unlike the two name arrays above, which are walked over their full length, the include
        // list ends with a null pointer.
        for (int i = 0; _sShaderManager::aDefaultInclude[i]; ++i) {
            const char* name = _sShaderManager::aDefaultInclude[i];
            writeAll(incPath(name), std::string("// include ") + name + "\n");
            setTime(incPath(name), 1600000000);
        }
    }

    // Declared before the manager, so it is destroyed after it: members are destroyed in reverse
    // order.
    shaderroot::ShaderRoot shaderRoot;
    std::unique_ptr<_sShaderManager> manager;
    std::string root;
    std::filesystem::path savedFolder;
    int baseContexts = 0;
    int basePrograms = 0;
};

// The plain start: with a cache for each default program the compiler is not called, the tables
// hold 20 vertex programs, 5 pixel programs and 20 shaders, and the ids follow the order of the
// default tables. The second half ends the manager and checks that its tables and the static
// pointers are empty again.
TEST_F(ShaderManagerGl, StartsFromCachedProgramsWithoutCompiling)
{
    writeCachedPrograms();
    ASSERT_TRUE(manager->initialize());
    EXPECT_TRUE(cgIsContext(manager->getCgContext()));
    EXPECT_EQ(cgGetErrorCallback(), &sCgErrorCallbackFunc);
    EXPECT_EQ(manager->getVertexProfile(), CG_PROFILE_ARBVP1) << "the vendor profiles are not run";
    EXPECT_EQ(manager->getFragmentProfile(), CG_PROFILE_ARBFP1);
    EXPECT_TRUE(cg::test::compileCalls().empty()) << "every program came from its cache";
    EXPECT_EQ(manager->getVertexShaderNumber(), 20u);
    EXPECT_EQ(manager->getPixelShaderNumber(), 5u);
    EXPECT_EQ(manager->getShaderNumber(), 20u);
    EXPECT_EQ(manager->getVertexDeclarationNumber(), 0u);
    ASSERT_NE(manager->getShaderConstant(), nullptr);
    EXPECT_EQ(_sRender::pShaderConstant, manager->getShaderConstant())
        << "the render setters write into the manager's automatic constants";

    // The id of a default shader is its row in aDefaultShader. Its two programs must be the very
    // objects found under the names in that row, not copies of them.
    for (unsigned long id = 0; id < 20; ++id) {
        const _sShaderManager::DefaultShader& row = _sShaderManager::aDefaultShader[id];
        _sShader* shader = manager->getShaderByName(row.name);
        ASSERT_NE(shader, nullptr) << row.name;
        EXPECT_EQ(shader->getID(), id) << row.name;
        EXPECT_EQ(manager->getShaderByID(id), shader) << row.name;
        EXPECT_EQ(shader->getVertexShader(), manager->getVertexShaderByName(row.vertexShader))
            << row.name;
        EXPECT_EQ(shader->getPixelShader(), manager->getPixelShaderByName(row.pixelShader))
            << row.name;
    }
    for (unsigned long id = 0; id < 20; ++id) {
        _sVertexShader* shader = manager->getVertexShaderByID(id);
        ASSERT_NE(shader, nullptr);
        EXPECT_STREQ(shader->getName(), _sShaderManager::aDefaultVertexShader[id]);
        EXPECT_EQ(shader->getID(), long(id));
        EXPECT_NE(shader->getProgramID(), 0u);
        // getProgram() is the compiler runtime's handle, while getProgramID() is the GL name. A
        // program loaded from cached text has the second but not the first.
        EXPECT_EQ(shader->getProgram(), nullptr) << "no compiler program behind a cached text";
    }
    for (unsigned long id = 0; id < 5; ++id)
        EXPECT_STREQ(manager->getPixelShaderByID(id)->getName(),
                     _sShaderManager::aDefaultPixelShader[id]);

    // Ids start at 0, so the count itself is the first id out of range: 20 for shaders and vertex
    // programs, 5 for pixel programs. A lookup there gives null.
    EXPECT_EQ(manager->getShaderByID(20), nullptr);
    EXPECT_EQ(manager->getVertexShaderByID(20), nullptr);
    EXPECT_EQ(manager->getPixelShaderByID(5), nullptr);
    EXPECT_EQ(manager->getVertexDeclarationByID(0), nullptr);
    EXPECT_EQ(manager->getShaderByName("S"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(manager->getShaderByName(nullptr), nullptr);
    // Vertex and pixel programs have separate name tables: "ps_C" is registered, but not as a
    // vertex program.
    EXPECT_EQ(manager->getVertexShaderByName("ps_C"), nullptr);

    // Ended here, ahead of TearDown, so that the state after the end can be looked at while the
    // object still exists.
    manager->terminate();
    EXPECT_EQ(manager->getShaderNumber(), 0u);
    EXPECT_EQ(manager->getVertexShaderNumber(), 0u);
    EXPECT_EQ(manager->getPixelShaderNumber(), 0u);
    EXPECT_EQ(manager->getShaderConstant(), nullptr);
    EXPECT_EQ(_sRender::pShaderConstant, nullptr);
    EXPECT_EQ(manager->getShaderByName("s"), nullptr);
    EXPECT_EQ(cgGetErrorCallback(), nullptr) << "errors are no longer swallowed";
    EXPECT_EQ(_sShaderManager::getCurrentVertexShader(), nullptr);
    EXPECT_EQ(_sShaderManager::getVertexAttr(), nullptr);
}

// Shows the order of the start: vertex programs, then pixel programs, then the shaders that pair
// them. With the fifth pixel program absent, 20 vertex and 4 pixel programs are in and no shader
// has been made. The failed start does not roll back.
TEST_F(ShaderManagerGl, AMissingProgramFailsTheStart)
{
    writeCachedPrograms();
    std::filesystem::remove(psPath("ps_N_T2.asm_gl"));
    EXPECT_FALSE(manager->initialize()) << "no cache and no source for the last pixel program";
    EXPECT_EQ(manager->getVertexShaderNumber(), 20u) << "what was registered before stays";
    EXPECT_EQ(manager->getPixelShaderNumber(), 4u);
    EXPECT_EQ(manager->getShaderNumber(), 0u);
}

// Checks the exact lookup by description word. Reading the table: 0x2 is the base bit, 0x100 or
// 0x200 lighting, 0x400 colour, 0x10000 and 0x20000 one or two texture sets, 0x100000 the
// binormal. With lighting, 0x4 or 0x8 selects two weights, and 0xC or 0x10 four. So 0x1010E =
// 0x10000 + 0x100 + 0xC + 0x2 selects "s_L_T_W4".
TEST_F(ShaderManagerGl, EveryDescriptionWordSelectsItsShader)
{
    writeCachedPrograms();
    ASSERT_TRUE(manager->initialize());
    struct Row
    {
        const char* shader; // null: no shader
        std::vector<unsigned long> descs;
    };
    const Row rows[] = {
        {"s", {0x2}},
        {"s_L", {0x102, 0x202}},
        {"s_C", {0x402}},
        {"s_L_C", {0x502, 0x602}},
        {"s_T", {0x10002}},
        {"s_T2", {0x20002}},
        {"s_C_T", {0x10402}},
        {"s_C_T2", {0x20402}},
        {"s_L_T", {0x10102, 0x10202}},
        {"s_L_T2", {0x20102, 0x20202}},
        {"s_L_C_T", {0x10502, 0x10602}},
        {"s_L_C_T2", {0x20502, 0x20602}},
        {"s_L_W2", {0x106, 0x206, 0x10A, 0x20A}},
        {"s_L_W4", {0x10E, 0x20E, 0x112, 0x212}},
        {"s_L_T_W2", {0x10106, 0x10206, 0x1010A, 0x1020A, 0x210106, 0x210206, 0x21010A, 0x21020A}},
        {"s_L_T_W4", {0x1010E, 0x1020E, 0x10112, 0x10212, 0x21010E, 0x21020E, 0x210112, 0x210212}},
        {"s_L_B_T", {0x110102, 0x110202}},
        {"s_L_B_T2", {0x120102, 0x120202}},
        {"s_L_B_T_W2", {0x110106, 0x110206, 0x11010A, 0x11020A}},
        {"s_L_B_T_W4", {0x11010E, 0x11020E, 0x110112, 0x110212}},
        // Not listed: binormal without a texture set, no base bit, weights without lighting,
        // the extra bit without weights.
        {nullptr, {0x0, 0x100102, 0x100, 0x6, 0x12, 0x10412, 0x210102, 0x302, 0xFFFFFFFF}},
    };
    for (const Row& row : rows) {
        for (unsigned long desc : row.descs) {
            _sShader* shader = manager->getShaderByDesc(desc);
            // For the words in the null row the lookup must give null and not a near match. 0x302,
            // for example, carries both lighting bits and is listed nowhere.
            if (!row.shader) {
                EXPECT_EQ(shader, nullptr) << std::hex << desc;
                continue;
            }
            ASSERT_NE(shader, nullptr) << std::hex << desc;
            EXPECT_STREQ(shader->getName(), row.shader) << std::hex << desc;
        }
    }
}

// getReplacementShader reduces a word to something simpler and does not try the exact entry first.
// 0x20502 has an exact entry, "s_L_C_T2", yet its replacement is "s_L"; 0x106 finds "s_L_W2" in
// the exact lookup but is replaced by "s_L" too.
TEST_F(ShaderManagerGl, ReplacementsDropWhatTheDefaultsCannotDraw)
{
    writeCachedPrograms();
    ASSERT_TRUE(manager->initialize());
    struct Row
    {
        const char* name;
        unsigned long desc;
        const char* shader;
    };
    const Row rows[] = {
        {"lit, coloured, two sets: lighting alone", 0x20502, "s_L"},
        {"weights without lighting: no entry, so the base", 0x10008, "s"},
        {"lit, one set, four weights", 0x1010E, "s_L_T_W4"},
        {"lit, two weights only through 0x4: dropped", 0x106, "s_L"},
        {"coloured with one set", 0x10402, "s_C_T"},
        {"coloured with two sets: the set is dropped", 0x20402, "s_C"},
        {"binormal and tangent dropped", 0x110102, "s_L_T"},
        {"nothing but the base", 0x0, "s"},
        {"lit with four weights", 0x212, "s_L_W4"},
    };
    for (const Row& row : rows) {
        _sShader* shader = manager->getReplacementShader(row.desc);
        ASSERT_NE(shader, nullptr) << row.name;
        EXPECT_STREQ(shader->getName(), row.shader) << row.name;
    }

    // A manager with only "s_L": no base shader to fall back to.
    _sShaderManager partial;
    // Programs given as ready text need no initialize(), so a manager with a table of one shader
    // can be built by hand. Both programs must be registered before addShader names them.
    ASSERT_TRUE(partial.addVertexShaderFromCompiledCode("vs_L", vertexText("vs_L").c_str(), ""));
    ASSERT_TRUE(partial.addPixelShaderFromCompiledCode("ps_C", fragmentText("ps_C").c_str()));
    ASSERT_TRUE(partial.addShader("s_L", "vs_L", "ps_C"));
    // 0x10008 would fall back to "s", which this manager does not have, so the result is null. A
    // caller has to be ready for that.
    EXPECT_EQ(partial.getReplacementShader(0x10008), nullptr);
    ASSERT_NE(partial.getReplacementShader(0x20502), nullptr);
    EXPECT_STREQ(partial.getReplacementShader(0x20502)->getName(), "s_L");
    // The fixture ends just its own manager, so this one is ended here.
    partial.terminate();
}

// The manager remembers which vertex and pixel program it bound last and skips a bind that repeats
// them. The test makes the skipping visible by changing the binding directly in GL, then shows the
// two ways to drop the memory: clearShadowingShader() and the render-state reset.
TEST_F(ShaderManagerGl, LoadShaderBindsOnlyWhatChanged)
{
    writeCachedPrograms();
    ASSERT_TRUE(manager->initialize());
    _sShader* shader = manager->getShaderByName("s_L_T");
    ASSERT_NE(shader, nullptr);
    // The binding query returns a signed integer while program names are unsigned, hence the
    // casts.
    const GLint vertexProgram = GLint(shader->getVertexShader()->getProgramID());
    const GLint fragmentProgram = GLint(shader->getPixelShader()->getProgramID());

    _sShaderManager::clearShadowingShader();
    // Both the cached flag and GL itself must say "disabled" first; otherwise the enables checked
    // after loadShader would prove nothing.
    ASSERT_FALSE(_sRender::bk_vertexProgram);
    ASSERT_FALSE(gltest::isEnabled(GL_VERTEX_PROGRAM_ARB));
    manager->loadShader(shader);
    EXPECT_EQ(boundProgram(GL_VERTEX_PROGRAM_ARB), vertexProgram);
    EXPECT_EQ(boundProgram(GL_FRAGMENT_PROGRAM_ARB), fragmentProgram);
    EXPECT_TRUE(gltest::isEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_TRUE(gltest::isEnabled(GL_FRAGMENT_PROGRAM_ARB));
    EXPECT_TRUE(_sRender::bk_vertexProgram);
    EXPECT_TRUE(_sRender::bk_fragmentProgram);
    EXPECT_EQ(_sShaderManager::getCurrentVertexShader(), shader->getVertexShader());
    EXPECT_EQ(_sShaderManager::getCurrentPixelShader(), shader->getPixelShader());
    EXPECT_EQ(_sShaderManager::getVertexAttr(), shader->getVertexShader()->getVertexAttr());

    // Changed behind the manager's back: the same shader again is not bound again...
    glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, 0);
    manager->loadShader(shader);
    // Program 0 is still bound, so loadShader compared against its own record and did not ask GL.
    // Code that binds programs directly must call clearShadowingShader() before the manager can be
    // relied on again.
    EXPECT_EQ(boundProgram(GL_VERTEX_PROGRAM_ARB), 0);
    EXPECT_EQ(boundProgram(GL_FRAGMENT_PROGRAM_ARB), 0);
    // ...until the manager forgets what it bound.
    _sShaderManager::clearShadowingShader();
    manager->loadShader(shader);
    EXPECT_EQ(boundProgram(GL_VERTEX_PROGRAM_ARB), vertexProgram);
    EXPECT_EQ(boundProgram(GL_FRAGMENT_PROGRAM_ARB), fragmentProgram);

    // The render-state reset disables the targets through the cache and clears the binding
    // cache, so the next bind reaches GL and enables them again.
    _sRender::initializeRenderStatus();
    EXPECT_EQ(_sShaderManager::getCurrentVertexShader(), nullptr);
    // The enable flags are cached as well. If the reset had turned the targets off in GL alone,
    // the cached flags would still say "enabled" and the next loadShader would leave the targets
    // off.
    EXPECT_FALSE(gltest::isEnabled(GL_VERTEX_PROGRAM_ARB));
    glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
    manager->loadShader(shader);
    EXPECT_EQ(boundProgram(GL_VERTEX_PROGRAM_ARB), vertexProgram);
    EXPECT_TRUE(gltest::isEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_TRUE(gltest::isEnabled(GL_FRAGMENT_PROGRAM_ARB));

    // A shader with another vertex program rebinds that target.
    _sShader* other = manager->getShaderByName("s_L_C_T");
    // The two targets are tracked separately: "s_L_C_T" has another vertex program than "s_L_T"
    // but shares its pixel program, so just the vertex binding changes.
    manager->loadShader(other);
    EXPECT_EQ(boundProgram(GL_VERTEX_PROGRAM_ARB), GLint(other->getVertexShader()->getProgramID()));
    EXPECT_EQ(boundProgram(GL_FRAGMENT_PROGRAM_ARB), fragmentProgram) << "same pixel program";

    // A null shader is ignored. It does not unbind, and the current programs stay as they were.
    manager->loadShader(nullptr);
    EXPECT_EQ(_sShaderManager::getCurrentVertexShader(), other->getVertexShader());
}

// Follows a constant from the manager's automatic state into the GL register, first with a bind
// through loadShader and then without one through setShaderConstant. After that the same shader is
// loaded through the render front, which finds its manager in a static pointer.
TEST_F(ShaderManagerGl, LoadShaderUploadsTheConstantsAndCallsTheCallback)
{
    writeCachedPrograms();
    ASSERT_TRUE(manager->initialize());
    _sShader* shader = manager->getShaderByName("s");
    ASSERT_NE(shader, nullptr);
    // The callback is a plain function pointer, so its lambda cannot capture anything and reports
    // through statics. They outlive the test, which is why the counter is set back to 0 before
    // use.
    static int calls = 0;
    static void* seen = nullptr;
    calls = 0;
    int data = 0;
    shader->setConstantCallback(
        [](void* d) {
            ++calls;
            seen = d;
        },
        &data);

    manager->getShaderConstant()->vCameraPosition = {1.0f, 2.0f, 3.0f, 1.0f};
    manager->loadShader(shader);
    // The camera position is read back from register 0 of the vertex program. The value must have
    // arrived by the time loadShader returns.
    EXPECT_EQ(programRegister(GL_VERTEX_PROGRAM_ARB, 0), (std::array<float, 4>{1, 2, 3, 1}));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, &data);

    // Only the state changed: setShaderConstant uploads it without binding.
    manager->getShaderConstant()->vCameraPosition = {4.0f, 5.0f, 6.0f, 1.0f};
    EXPECT_TRUE(manager->setShaderConstant(shader));
    EXPECT_EQ(programRegister(GL_VERTEX_PROGRAM_ARB, 0), (std::array<float, 4>{4, 5, 6, 1}));
    EXPECT_EQ(calls, 1) << "the callback belongs to loadShader";

    // Through the render front and the scene state's manager.
    _sSceneState::pShaderManager = manager.get();
    // Forgets the programs bound above, so the loads through the render front start without a
    // remembered binding.
    _sShaderManager::clearShadowingShader();
    // 0x402 is the base bit plus colour, which selects "s_C" and with it the vertex program
    // "vs_C".
    _sRender::loadShader(0x402ul, 0);
    EXPECT_STREQ(_sShaderManager::getCurrentVertexShader()->getName(), "vs_C");
    // The overload that takes a shader pointer also ends in the manager's loadShader, so the
    // constant callback runs a second time.
    _sRender::loadShader(shader, 0);
    EXPECT_EQ(_sShaderManager::getCurrentVertexShader(), shader->getVertexShader());
    EXPECT_EQ(calls, 2);
    // A binormal without a texture set has no entry. The lookup gives no shader and the one loaded
    // before stays current.
    _sRender::loadShader(0x100102ul, 0);
    EXPECT_EQ(_sShaderManager::getCurrentVertexShader(), shader->getVertexShader())
        << "a word without a default shader changes nothing";
    // The static pointer does not own the manager. It is cleared here because the fixture destroys
    // the manager in TearDown and the pointer would otherwise dangle.
    _sSceneState::pShaderManager = nullptr;
    _sRender::loadShader(shader, 0);
    EXPECT_EQ(calls, 2) << "no manager, nothing happens";
}

// A cache that is newer than its sources is tried first, but the driver has the last word: when it
// refuses the text, the source is compiled and the cache replaced. The first start has no usable
// compiler result and fails, the second one succeeds.
TEST_F(ShaderManagerGl, ACachedTextTheDriverRejectsIsCompiledInstead)
{
    writeCachedPrograms();
    writeSources();
    writeAll(vsPath("vs_C.asm_gl"), "!!ARBvp1.0\nthis is no program\nEND\n");
    // Its stand-in source is no program the runtime's compiler takes: the start fails there.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(manager->initialize());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Program error at position"),
              std::string::npos);
    // Vertex programs are registered in table order and the start stops at the first failure, so
    // "vs" is in and nothing after "vs_C" was tried.
    EXPECT_EQ(manager->getVertexShaderNumber(), 1u) << "only vs came before vs_C";
    // Clears what the failed start registered before the next one begins.
    manager->terminate();

    cg::test::setCompiler(testCompiler);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(manager->initialize());
    // The refused text is still on disk, so the driver may complain again in the second start. The
    // output is collected here to keep it out of the test log.
    testing::internal::GetCapturedStderr();
    const auto calls = cg::test::compileCalls();
    // The log was not reset between the two starts: entry 0 is the failed compile of the first and
    // entry 1 the successful one of the second.
    ASSERT_EQ(calls.size(), 2u) << "vs_C of each start was compiled, nothing else";
    EXPECT_NE(calls[1].source.find("// vertex vs_C\n"), std::string::npos);
    EXPECT_EQ(readAll(vsPath("vs_C.asm_gl")), vertexText("compiled")) << "the cache is rewritten";
    EXPECT_EQ(manager->getVertexShaderByName("vs_C")->getID(), 1);
    // After a compile the runtime's program handle is kept, in contrast to a program loaded from
    // its cache, where it is null.
    EXPECT_NE(manager->getVertexShaderByName("vs_C")->getProgram(), nullptr);
}

// With sources and no caches, the start makes 25 compiles: calls 0 to 19 are the vertex programs
// and 20 to 24 the pixel programs. The test checks what the compiler was handed, what was written
// to disk, and that a second start lives off the files written by the first.
TEST_F(ShaderManagerGl, WithoutCachesEveryProgramIsCompiledAndCached)
{
    writeSources();
    // The first include carries the sources' version.
    writeAll(incPath("ko_shd_base.cg"), "//#version 20050712\n// base\n");
    cg::test::setCompiler(testCompiler);
    ASSERT_TRUE(manager->initialize());
    const auto calls = cg::test::compileCalls();
    ASSERT_EQ(calls.size(), 25u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.entry, "main");
        EXPECT_FALSE(call.callbackInstalled) << "the error callback is off around a compile";
        EXPECT_TRUE(call.succeeded);
    }
    EXPECT_EQ(calls[0].profile, CG_PROFILE_ARBVP1);
    EXPECT_EQ(calls[20].profile, CG_PROFILE_ARBFP1);
    // The macro list goes to the compiler twice: as its argument list here, and as text at the
    // head of the composed source, checked below.
    EXPECT_EQ(calls[0].args, macroTexts(manager->getVertexShaderMacro()));
    EXPECT_EQ(calls[20].args, macroTexts(manager->getPixelShaderMacro()));
    EXPECT_EQ(cgGetErrorCallback(), &sCgErrorCallbackFunc) << "installed again after compiling";

    // Macro lines, the seven includes in order, then the source.
    std::string expected;
    for (const std::string& line : macroTexts(manager->getVertexShaderMacro()))
        expected += line;
    expected += "//#version 20050712\n// base\n";
    // Starts at 1 because include 0 was overwritten with the version line above and is already in
    // the expected text. The macro lines bring their own line ends, so nothing is added between
    // the parts.
    for (int i = 1; _sShaderManager::aDefaultInclude[i]; ++i)
        expected += std::string("// include ") + _sShaderManager::aDefaultInclude[i] + "\n";
    expected += "// vertex vs\n";
    EXPECT_EQ(calls[0].source, expected);

    for (const char* name : _sShaderManager::aDefaultVertexShader)
        EXPECT_EQ(readAll(vsPath(std::string(name) + ".asm_gl")), vertexText("compiled")) << name;
    for (const char* name : _sShaderManager::aDefaultPixelShader)
        EXPECT_EQ(readAll(psPath(std::string(name) + ".asm_gl")), fragmentText("compiled")) << name;
    // err.cg is written when a compile fails, and none did.
    EXPECT_FALSE(std::filesystem::exists(root + "/err.cg"));

    // The next start finds every cache current.
    manager->terminate();
    // Empties the call log, so the check after the second start counts the compiles of that start
    // alone.
    cg::test::reset();
    ASSERT_TRUE(manager->initialize());
    EXPECT_TRUE(cg::test::compileCalls().empty());
    EXPECT_EQ(manager->getShaderNumber(), 20u);
}

// Checks the two macro lists line by line. Each starts with two fixed lines, followed by a vertex
// group of seven and a pixel group of nine, 18 in all. A list switches on the chosen profile in
// its own group and has zeros throughout the other. chooseProfile() is enough to build them; no
// start is needed.
TEST_F(ShaderManagerGl, MacroListsFollowTheProfiles)
{
    manager->chooseProfile();
    ASSERT_EQ(manager->getVertexProfile(), CG_PROFILE_ARBVP1);
    ASSERT_EQ(manager->getFragmentProfile(), CG_PROFILE_ARBFP1);
    const std::vector<std::string> fixed = {"#define\tMODE_CREATE_FROM_MEMORY\t(1)\n",
                                            "#define\tMODE_GL\t\t\t(1)\n"};
    // Builds the seven vertex lines in their required order, with 1 for the mode named and 0 for
    // the rest. An empty name gives seven zeros.
    auto vertexLines = [](const char* on) {
        std::vector<std::string> lines;
        for (const char* mode : {"VS_1_1", "VS_2_0", "VS_2_X", "VP40", "VP30", "VP20", "ARBVP1"})
            lines.push_back(std::string("#define\tMODE_") + mode + "\t("
                            + (std::strcmp(mode, on) == 0 ? "1" : "0") + ")\n");
        return lines;
    };
    // Takes a list of names and not a single one, because FP30 switches on two lines at once: its
    // own and PS_1_2.
    auto pixelLines = [](std::vector<std::string> on) {
        std::vector<std::string> lines;
        for (const char* mode :
             {"PS_1_1", "PS_1_2", "PS_1_3", "PS_2_0", "PS_2_X", "FP40", "FP30", "FP20", "ARBFP1"}) {
            const bool one = std::find(on.begin(), on.end(), mode) != on.end();
            lines.push_back(std::string("#define\tMODE_") + mode + "\t(" + (one ? "1" : "0")
                            + ")\n");
        }
        return lines;
    };
    auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };

    EXPECT_EQ(macroTexts(manager->getVertexShaderMacro()),
              join({fixed, vertexLines("ARBVP1"), pixelLines({})}));
    EXPECT_EQ(macroTexts(manager->getPixelShaderMacro()),
              join({fixed, vertexLines(""), pixelLines({"ARBFP1"})}));

    // A driver that runs FP30 but not FP40: FP30 wins and brings the PS_1_2 branch.
    cg::test::setProfileSupport(CG_PROFILE_FP30, cg::test::Support::Supported);
    cg::test::setProfileSupport(CG_PROFILE_VP20, cg::test::Support::Supported);
    // A new manager, so that the profiles are chosen afresh under the support just set; the
    // fixture's manager has already made its choice.
    _sShaderManager vendor;
    vendor.chooseProfile();
    EXPECT_EQ(vendor.getFragmentProfile(), CG_PROFILE_FP30);
    EXPECT_EQ(vendor.getVertexProfile(), CG_PROFILE_VP20);
    const std::vector<std::string> pixel = macroTexts(vendor.getPixelShaderMacro());
    EXPECT_EQ(pixel, join({fixed, vertexLines(""), pixelLines({"PS_1_2", "FP30"})}));
    EXPECT_NE(std::find(pixel.begin(), pixel.end(), "#define\tMODE_PS_1_2\t(1)\n"), pixel.end());
    EXPECT_NE(std::find(pixel.begin(), pixel.end(), "#define\tMODE_FP30\t(1)\n"), pixel.end());
    EXPECT_EQ(macroTexts(vendor.getVertexShaderMacro()),
              join({fixed, vertexLines("VP20"), pixelLines({})}));

    // No profile at all: the profile lines of the group are left out, and compiles fail.
    for (CGprofile p : {CG_PROFILE_VP40, CG_PROFILE_VP30, CG_PROFILE_VP20, CG_PROFILE_ARBVP1,
                        CG_PROFILE_FP40, CG_PROFILE_FP30, CG_PROFILE_FP20, CG_PROFILE_ARBFP1})
        cg::test::setProfileSupport(p, cg::test::Support::Unsupported);
    _sShaderManager none;
    none.chooseProfile();
    EXPECT_EQ(none.getVertexProfile(), CG_PROFILE_UNKNOWN);
    EXPECT_EQ(none.getFragmentProfile(), CG_PROFILE_UNKNOWN);
    // With no vertex profile the vertex list drops its own group and keeps the zeros of the other:
    // 2 + 9 lines. The pixel list is left with 2 + 7 in the same way.
    EXPECT_EQ(macroTexts(none.getVertexShaderMacro()), join({fixed, pixelLines({})}));
    EXPECT_EQ(macroTexts(none.getPixelShaderMacro()), join({fixed, vertexLines("")}));
}

// Adds to the base fixture a manager that has been started from caches, the test compiler, and a
// few small sources and includes. Tests can then call compileShader directly with short inputs,
// and the composed text stays easy to predict.
class ShaderCompile : public ShaderManagerGl
{
protected:
    void SetUp() override
    {
        ShaderManagerGl::SetUp();
        cg::test::setCompiler(testCompiler);
        writeAll(incPath("a.cg"), "// a\n");
        writeAll(incPath("b.cg"), "// b\n");
        writeAll(vsPath("x.cg"), "// x\n");
        writeAll(vsPath("bad.cg"), "#error\n");
        // A started manager: its context and profiles, the defaults from their caches.
        writeCachedPrograms();
        ASSERT_TRUE(manager->initialize());
        // Drops whatever the start left in the runtime's log, so tests count just their own
        // compiles. The compiler is installed again because the reset takes it out as well.
        cg::test::reset();
        cg::test::setCompiler(testCompiler);
    }

    // Wraps compileShader with a fixed entry, profile and macro list. The includes are taken by
    // value because the call expects a null-terminated array and the terminator is appended here;
    // an empty list thus becomes a lone null. On success the program belongs to the caller, who
    // must destroy it.
    bool compile(const std::string& source, std::vector<const char*> includes, CGprogram* program)
    {
        includes.push_back(nullptr);
        CGprofile profile = CG_PROFILE_ARBVP1;
        const std::string includeDir = root + "/shader/Cg/inc/";
        return manager->compileShader(source.c_str(), "main", macros, includeDir.c_str(),
                                      includes.data(), &profile, program);
    }

    // Two lines with one set to 1 and one to 0, closed by the null that ends the list.
    const char* macros[3] = {"#define\tA\t(1)\n", "#define\tB\t(0)\n", nullptr};
};

// A version line counts just at the very start of the first include. Its number is read as
// hexadecimal with or without "0x", and the compile goes ahead when it equals the sources' version
// or is 0, or when there is no such line. 537200402 is the decimal value of 0x20050712, but read
// as hexadecimal it is another number and is refused.
TEST_F(ShaderCompile, VersionLinesOfTheFirstIncludeAreReadAsHexadecimal)
{
    struct Row
    {
        const char* name;
        const char* firstInclude;
        bool reachesCompiler;
    };
    const Row rows[] = {
        {"the sources' version", "//#version 20050712\n", true},
        {"tab and zero", "//#version\t0\n", true},
        {"hex prefix", "//#version 0x20050712\n", true},
        {"no version line", "// plain\n", true},
        {"version not at the start", "\n//#version 20060101\n", true},
        {"another version", "//#version 20060101\n", false},
        {"decimal reading of the version", "//#version 537200402\n", false},
        {"negative", "//#version -1\n", false},
    };
    for (const Row& row : rows) {
        cg::test::reset();
        cg::test::setCompiler(testCompiler);
        // A leftover err.cg from an earlier row would make the check below fail for the wrong row.
        std::filesystem::remove(root + "/err.cg");
        writeAll(incPath("v.cg"), row.firstInclude);
        CGprogram program = nullptr;
        EXPECT_EQ(compile(vsPath("x.cg"), {"v.cg", "a.cg"}, &program), row.reachesCompiler)
            << row.name;
        EXPECT_EQ(cg::test::compileCalls().size(), row.reachesCompiler ? 1u : 0u) << row.name;
        // A refused version leaves no err.cg either: the file belongs to failures of the compiler,
        // and these rows do not get that far.
        EXPECT_FALSE(std::filesystem::exists(root + "/err.cg")) << row.name;
        if (program)
            cgDestroyProgram(program);
    }
}

// When the compiler fails, the text it was given is written to err.cg in the working folder, under
// a header naming the source. The expected string shows the order of composition: macros, includes
// in the order passed, then the source.
TEST_F(ShaderCompile, AFailedCompileLeavesTheComposedTextInErrCg)
{
    CGprogram program = nullptr;
    EXPECT_FALSE(compile(vsPath("bad.cg"), {"a.cg", "b.cg"}, &program));
    EXPECT_EQ(program, nullptr);
    const std::string expected =
        "// *********************************************************************** \n"
        "//                 This file was generated by zeDAR2.                      \n"
        "//                                                                         \n"
        "//   orig src: "
        + vsPath("bad.cg")
        + " \n"
          "// *********************************************************************** \n"
          "\n\n"
          "#define\tA\t(1)\n#define\tB\t(0)\n// a\n// b\n#error\n";
    EXPECT_EQ(readAll(root + "/err.cg"), expected);
    // The error callback is taken off around a compile, and it has to come back on the failure
    // path too.
    EXPECT_EQ(cgGetErrorCallback(), &sCgErrorCallbackFunc);

    // Removed so that the next check can tell that a successful compile writes no such file.
    std::filesystem::remove(root + "/err.cg");
    ASSERT_TRUE(compile(vsPath("x.cg"), {"a.cg", "b.cg"}, &program));
    EXPECT_NE(program, nullptr);
    EXPECT_FALSE(std::filesystem::exists(root + "/err.cg"));
    cgDestroyProgram(program);
}

// Composing comes before compiling: a file that cannot be read or a text that is too long ends the
// call with no program, no entry in the compile log and no err.cg.
TEST_F(ShaderCompile, MissingFilesAndOversizedSourcesFailBeforeTheCompiler)
{
    struct Row
    {
        const char* name;
        std::string source;
        std::vector<const char*> includes;
    };
    // The source alone already has kSOURCE_BYTES characters, which leaves no space for the zero
    // byte even before the macros are added.
    writeAll(vsPath("huge.cg"), std::string(_sShaderManager::kSOURCE_BYTES, ' '));
    const Row rows[] = {
        {"missing include", vsPath("x.cg"), {"a.cg", "none.cg"}},
        {"missing source", vsPath("none.cg"), {"a.cg"}},
        {"source past the 1 MiB bound", vsPath("huge.cg"), {}},
    };
    for (const Row& row : rows) {
        CGprogram program = nullptr;
        EXPECT_FALSE(compile(row.source, row.includes, &program)) << row.name;
        EXPECT_EQ(program, nullptr) << row.name;
    }
    EXPECT_TRUE(cg::test::compileCalls().empty());
    EXPECT_FALSE(std::filesystem::exists(root + "/err.cg"));
    // The bound holds the zero byte too: a composed text of 1 MiB - 1 bytes fits, one more not.
    const std::size_t room =
        _sShaderManager::kSOURCE_BYTES - 1 - std::strlen(macros[0]) - std::strlen(macros[1]);
    // The two macro lines have 14 characters each, so room is 1048576 - 1 - 28 = 1048547 spaces.
    // That fills the bound exactly, and one space more has to be refused.
    writeAll(vsPath("fits.cg"), std::string(room, ' '));
    writeAll(vsPath("over.cg"), std::string(room + 1, ' '));
    CGprogram program = nullptr;
    EXPECT_FALSE(compile(vsPath("over.cg"), {}, &program));
    EXPECT_TRUE(compile(vsPath("fits.cg"), {}, &program));
    if (program)
        cgDestroyProgram(program);
}

// Adding a program under a name that exists replaces its contents in place: the object, its id and
// its slot stay. Shaders hold pointers to these objects, so a new object would leave them with the
// old program.
TEST_F(ShaderCompile, ReplacingAProgramKeepsItsIdAndSlot)
{
    writeCachedPrograms();
    // The manager was already started in SetUp. A second start must not double the tables, as the
    // count of 20 further down shows.
    ASSERT_TRUE(manager->initialize());
    _sVertexShader* before = manager->getVertexShaderByName("vs_L");
    ASSERT_NE(before, nullptr);
    const long id = before->getID();
    const std::string includeDir = root + "/shader/Cg/inc/";
    const char* includes[] = {"a.cg", nullptr};
    const char* text = nullptr;
    unsigned long length = 0;
    // With CG_PROFILE_UNKNOWN the manager uses the profile it chose itself. The vertex text that
    // comes back proves it, since the test compiler answers an unknown profile with the fragment
    // text.
    ASSERT_TRUE(manager->addVertexShader("vs_L", vsPath("x.cg").c_str(), "", macros,
                                         includeDir.c_str(), includes, CG_PROFILE_UNKNOWN, &text,
                                         &length));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), vertexText("compiled"));
    // The length does not count the closing zero byte, although the text has one and can be read
    // as a C string.
    EXPECT_EQ(length, vertexText("compiled").size());
    // The text comes from new[] and belongs to the caller.
    delete[] text;
    EXPECT_EQ(manager->getVertexShaderByName("vs_L"), before);
    EXPECT_EQ(before->getID(), id);
    EXPECT_EQ(manager->getVertexShaderByID(id), before);
    EXPECT_EQ(manager->getVertexShaderNumber(), 20u);
    EXPECT_NE(before->getProgram(), nullptr);

    // A new name is appended with the next id; the out-pointers are optional.
    ASSERT_TRUE(manager->addPixelShader("ps_new", vsPath("x.cg").c_str(), macros,
                                        includeDir.c_str(), includes, CG_PROFILE_UNKNOWN, nullptr,
                                        nullptr));
    // The five default pixel programs hold ids 0 to 4, so the next one is 5.
    EXPECT_EQ(manager->getPixelShaderByName("ps_new")->getID(), 5);
    EXPECT_EQ(manager->getPixelShaderNumber(), 6u);

    // A failed compile changes nothing.
    EXPECT_FALSE(manager->addVertexShader("vs_L", vsPath("bad.cg").c_str(), "", macros,
                                          includeDir.c_str(), includes, CG_PROFILE_UNKNOWN, nullptr,
                                          nullptr));
    EXPECT_EQ(manager->getVertexShaderByName("vs_L"), before);
    // The old GL program is still there after the failed compile, so shaders that use "vs_L" can
    // go on drawing.
    EXPECT_NE(before->getProgramID(), 0u);

    // A shader re-bound by name keeps its id; unknown programs are refused.
    _sShader* shader = manager->getShaderByName("s_L");
    // Gives the existing shader other programs. The pointer taken above stays valid, and its id 2
    // is still its place in the default table.
    ASSERT_TRUE(manager->addShader("s_L", "vs_T", "ps_new"));
    EXPECT_EQ(manager->getShaderByName("s_L"), shader);
    EXPECT_EQ(shader->getID(), 2u);
    EXPECT_STREQ(shader->getVertexShader()->getName(), "vs_T");
    EXPECT_EQ(manager->getShaderNumber(), 20u);
    EXPECT_FALSE(manager->addShader("s_L", "vs_T", "none"));
    EXPECT_FALSE(manager->addShader("s_new", "none", "ps_C"));
    EXPECT_EQ(manager->getShaderNumber(), 20u);
}

// Replacing a program gives it new GL contents while the shader object stays the same. The next
// loadShader must not take that for a repeat and skip the bind, even though clearShadowingShader()
// is not called here.
TEST_F(ShaderCompile, ReplacingTheBoundProgramBindsItsNewGlProgram)
{
    writeCachedPrograms();
    ASSERT_TRUE(manager->initialize());
    _sShader* shader = manager->getShaderByName("s");
    manager->loadShader(shader);
    const GLint old = boundProgram(GL_VERTEX_PROGRAM_ARB);
    ASSERT_TRUE(manager->addVertexShaderFromCompiledCode("vs", vertexText("again").c_str(), ""));
    ASSERT_TRUE(manager->addPixelShaderFromCompiledCode("ps_C", fragmentText("again").c_str()));
    EXPECT_EQ(manager->getVertexShaderNumber(), 20u);
    EXPECT_EQ(manager->getPixelShaderNumber(), 5u);
    manager->loadShader(shader);
    // Compared with the program's present name and not with the old one: GL may hand a deleted
    // name out again, so the old and the new name could be equal.
    EXPECT_EQ(boundProgram(GL_VERTEX_PROGRAM_ARB),
              GLint(shader->getVertexShader()->getProgramID()));
    EXPECT_EQ(boundProgram(GL_FRAGMENT_PROGRAM_ARB),
              GLint(shader->getPixelShader()->getProgramID()));
    EXPECT_NE(old, 0);
}

// Works on a manager that was never started, since ready program texts need neither a context nor
// profiles. It covers the limits of the tables: name length, null arguments, texts the driver
// refuses, and adding to a full table.
TEST_F(ShaderManagerGl, BadNamesAndFullTablesAreRefused)
{
    const std::string program = vertexText("p");
    const std::string longName(256, 'n');
    EXPECT_FALSE(manager->addVertexShaderFromCompiledCode(longName.c_str(), program.c_str(), ""));
    // Dropping one character gives 255, the longest name that fits; 256 is refused above. This
    // program stays registered and serves as the vertex program of the shaders made below.
    EXPECT_TRUE(
        manager->addVertexShaderFromCompiledCode(longName.substr(1).c_str(), program.c_str(), ""))
        << "255 bytes is a name";
    EXPECT_FALSE(manager->addVertexShaderFromCompiledCode(nullptr, program.c_str(), ""));
    EXPECT_FALSE(manager->addVertexShaderFromCompiledCode("n", nullptr, ""));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(manager->addPixelShaderFromCompiledCode("p", "not a program"))
        << "a text the driver rejects registers nothing";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Program error"), std::string::npos);
    EXPECT_EQ(manager->getPixelShaderNumber(), 0u);

    const std::string fragment = fragmentText("p");
    // Keeps anything the driver prints during the many loads out of the test log.
    testing::internal::CaptureStderr();
    for (int i = 0; i < _sShaderManager::kPIXEL_SHADERS; ++i)
        ASSERT_TRUE(manager->addPixelShaderFromCompiledCode(numberedName('p', i).c_str(),
                                                            fragment.c_str()));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(manager->addPixelShaderFromCompiledCode("one more", fragment.c_str()));
    EXPECT_EQ(manager->getPixelShaderNumber(), 512u);
    // The name is looked up before the space is checked, so a full table refuses new names but
    // still accepts a known one, which keeps its id.
    EXPECT_TRUE(manager->addPixelShaderFromCompiledCode("p7", fragment.c_str()))
        << "a full table still replaces by name";
    EXPECT_EQ(manager->getPixelShaderByName("p7")->getID(), 7);

    // Fills the shader table with entries that share one vertex and one pixel program; a program
    // may belong to many shaders.
    for (int i = 0; i < _sShaderManager::kSHADERS; ++i)
        ASSERT_TRUE(
            manager->addShader(numberedName('s', i).c_str(), longName.substr(1).c_str(), "p0"));
    EXPECT_FALSE(manager->addShader("one more", longName.substr(1).c_str(), "p0"));
    // The same rule for shaders: "s3" exists, so it can be given another pixel program although
    // the table is full, and the count stays at 1024.
    EXPECT_TRUE(manager->addShader("s3", longName.substr(1).c_str(), "p1"));
    EXPECT_EQ(manager->getShaderNumber(), 1024u);
}

// The shader root comes from NUVO_DIR, and when that is unset or empty it is the working folder.
// getShaderFilePath() reads the variable anew on each call, since the result follows the changes
// made here.
TEST_F(ShaderManagerGl, WithoutNuvoDirTheWorkingFolderIsTheRoot)
{
    writeCachedPrograms();
    unsetenv("NUVO_DIR");
    EXPECT_STREQ(_sShaderManager::getShaderFilePath(), ".");
    setenv("NUVO_DIR", "", 1);
    EXPECT_STREQ(_sShaderManager::getShaderFilePath(), ".") << "an empty root is no root";
    unsetenv("NUVO_DIR");
    // The working folder is the test's root, which holds ./shader/Cg/...
    ASSERT_TRUE(manager->initialize());
    // All 20 shaders were built through relative paths, which works because SetUp made the test's
    // root the working folder.
    EXPECT_EQ(manager->getShaderNumber(), 20u);
}

} // namespace shadermanagertest
