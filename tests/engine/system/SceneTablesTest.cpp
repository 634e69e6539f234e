/*
 * Checks how the engine's scene tables are set up, guarded and taken down, and how start-up fails
 * when shaders or a display are not to be had. The tables, flags and hooks are static, so the
 * fixture saves the hooks and flags and puts them back around each test. Hooks are replaced by
 * small functions that append a word to g_order, and comparing that list proves the order of the
 * shut-down steps. The table entries are mostly addresses of single bytes standing in for real
 * objects.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/system/X11proc.h"
#include "engine/system/sEngineHooks.h"
#include "engine/system/sSystem.h"

namespace {

// The hooks' calls, in the order they came.
std::vector<std::string> g_order;

// Stand-ins for scene managers and databases: the tables only hold their addresses.
char g_objects[4];
// Different indices give different addresses, which is enough for comparing. There is no T behind
// the pointer, so it must not be dereferenced, and a test that reaches code using the object has
// to replace the hook concerned.
template <typename T>
T* object(int i)
{
    return reinterpret_cast<T*>(&g_objects[i]);
}

class SceneTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedHooks = g_engineHooks;
        savedFlags = _sSystem::ulFlags;
        g_order.clear();
    }
    void TearDown() override
    {
        g_engineHooks = savedHooks;
        _sSystem::ulFlags = savedFlags;
        _sSystem::setUserHooks({nullptr, nullptr, nullptr});
        for (auto& slot : _sScene::pSceneManagerList)
            slot = nullptr;
    }
    _sEngineHooks savedHooks = {};
    uint32_t savedFlags = 0;
};

TEST_F(SceneTables, InitializeClearsTheTablesAndRewindsThePackets)
{
    // The list is global, so the hooks can reach it without a capture.
    g_engineHooks.pInitializePacket = [] { g_order.push_back("packets"); };
    // The slots are filled with non-null values first, or the checks below would pass even if
    // initialize() left them alone. Index 255 tests a high slot of the light table.
    _sScene::pSceneDatabaseList[7] = object<_sSerial::_sSceneDatabase>(0);
    _sScene::pSceneManagerList[3] = object<_sSceneManager>(1);
    _sScene::pLightList[255] = object<_sLight>(2);
    _sScene::pCurrentSceneManager = object<_sSceneManager>(1);
    _sScene::initialize();
    EXPECT_EQ(_sScene::pSceneDatabaseList[7], nullptr);
    EXPECT_EQ(_sScene::pSceneManagerList[3], nullptr);
    EXPECT_EQ(_sScene::pLightList[255], nullptr);
    EXPECT_EQ(_sScene::pCurrentSceneManager, nullptr);
    ASSERT_NE(_sScene::pMapSceneDatabase, nullptr);
    EXPECT_TRUE(_sScene::pMapSceneDatabase->empty());
    EXPECT_EQ(g_order, (std::vector<std::string>{"packets"}));
}

TEST_F(SceneTables, DatabaseSlotsOutsideTheTableAreRefused)
{
    _sScene::initialize();
    // 511 is the last valid slot. Slot 512 is refused with a message on standard output, which is
    // captured to prove it.
    _sScene::setSceneDatabase(511, object<_sSerial::_sSceneDatabase>(0));
    EXPECT_EQ(_sScene::pSceneDatabaseList[511], object<_sSerial::_sSceneDatabase>(0));
    testing::internal::CaptureStdout();
    _sScene::setSceneDatabase(512, object<_sSerial::_sSceneDatabase>(1));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("out of range"), std::string::npos);
    _sScene::setSceneDatabase(511, nullptr);
}

TEST_F(SceneTables, TerminateEndsManagersInOrderThenTheDatabases)
{
    _sScene::initialize();
    // Slot 30 is filled before slot 2, so the expected order can only come from walking the table
    // by index and not from the order of filling. The databases follow once the managers are done.
    _sScene::pSceneManagerList[30] = object<_sSceneManager>(1);
    _sScene::pSceneManagerList[2] = object<_sSceneManager>(0);
    g_engineHooks.pTerminateSceneManager = [](_sSceneManager* m) {
        g_order.push_back(m == object<_sSceneManager>(0) ? "manager 2" : "manager 30");
    };
    g_engineHooks.pTerminateSceneDatabases = [] { g_order.push_back("databases"); };
    _sScene::terminate();
    EXPECT_EQ(g_order, (std::vector<std::string>{"manager 2", "manager 30", "databases"}));
    EXPECT_EQ(_sScene::pMapSceneDatabase, nullptr);
}

TEST_F(SceneTables, ShaderManagerThatCannotStartEndsTheProcess)
{
    // EXPECT_EXIT runs its statement in a child process, so the redirected stream and the changed
    // environment vanish with it. This flag is changed in the test's own process and has to be put
    // back at the end.
    const bool saved = ko::g_glh_helper.bShaderObjects;
    // No GL context here, so no profile is supported and no default program can be made.
    ko::g_glh_helper.bShaderObjects = true;
    // The engine's messages go to standard output; the death test reads the error stream, so
    // the child sends one to the other. The message names the variable that moves the programs,
    // which the child points at a folder that holds none (a run's own setting would find them).
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            ::dup2(2, 1);
            ::setenv("NUVO_DIR", "/nonexistent", 1);
            _sScene::initializeShader();
        },
        ::testing::ExitedWithCode(1), "shader manager cannot start.*NUVO_DIR");
    // Without shader objects no manager is made at all.
    ko::g_glh_helper.bShaderObjects = false;
    _sScene::initializeShader();
    EXPECT_EQ(_sScene::pShaderManager, nullptr);
    ko::g_glh_helper.bShaderObjects = saved;
}

TEST_F(SceneTables, GraphicsStartWithoutADisplayFailsWithAStatusAndAReason)
{
    const char* display = std::getenv("DISPLAY");
    // The text is copied before unsetenv, because the pointer from getenv may no longer be valid
    // afterwards.
    const std::string savedDisplay = display ? display : "";
    unsetenv("DISPLAY");
    _sSystem::create();
    _sSystem::nWorkerThreads = 0;
    testing::internal::CaptureStdout();
    _sSystem::initialize(nullptr, 0x04112904);
    const std::string out = testing::internal::GetCapturedStdout();
    if (!savedDisplay.empty())
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    EXPECT_NE(out.find("graphics start-up failed: no X display"), std::string::npos) << out;
    EXPECT_EQ(_sSystem::slTerminateStatus, 1);
    // The three bits are compared as a whole mask; a plain truth test would pass with just one of
    // them set.
    const uint32_t failed =
        _sSystem::kFLAG_ABORTED | _sSystem::kFLAG_TERMINATED | _sSystem::kFLAG_TERMINATE_REQUEST;
    EXPECT_EQ(_sSystem::ulFlags & failed, failed);
    EXPECT_FALSE(_sSystem::ulFlags & _sSystem::kFLAG_INITIALIZED);
    EXPECT_FALSE(_sSystem::ulFlags & _sSystem::kFLAG_GRAPHICS_UP);
    sWinProc_CloseDisplay();
    _sSystem::create();
}

TEST_F(SceneTables, EngineShutDownRunsOnceInItsOrder)
{
    _sScene::initialize();
    _sScene::pSceneManagerList[0] = object<_sSceneManager>(0);
    // The third user hook is the game's own shut-down, and it is expected to run before the engine
    // takes anything down.
    _sSystem::setUserHooks({nullptr, nullptr, [] { g_order.push_back("game"); }});
    g_engineHooks.pFixTerminate = [] { g_order.push_back("overlay"); };
    g_engineHooks.pTerminateSceneManager = [](_sSceneManager*) { g_order.push_back("managers"); };
    // The shader manager ends after the databases, whose states point at its shaders.
    g_engineHooks.pTerminateSceneDatabases = [] {
        // The word recorded depends on whether the shader manager still exists at that moment, so
        // a wrong order shows up in the list itself.
        g_order.push_back(_sScene::pShaderManager ? "databases, shaders up" : "databases");
    };
    _sScene::pShaderManager = new _sShaderManager();
    // The bit marks a shut-down as done, so it is cleared to let the first call run. That call
    // sets it again, and the second one adds nothing to the list.
    _sSystem::ulFlags &= ~_sSystem::kFLAG_TERMINATED;
    _sSystem::terminate();
    EXPECT_EQ(g_order,
              (std::vector<std::string>{"game", "overlay", "managers", "databases, shaders up"}));
    EXPECT_EQ(_sScene::pShaderManager, nullptr) << "the shader manager is ended and deleted";
    EXPECT_TRUE(_sSystem::ulFlags & _sSystem::kFLAG_TERMINATED);
    _sSystem::terminate();
    EXPECT_EQ(g_order.size(), 4u) << "the shut-down runs once";
}

} // namespace
