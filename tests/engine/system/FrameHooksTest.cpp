#include <gtest/gtest.h>

#include "engine/render/sScene.h"
#include "engine/system/sEngineHooks.h"

namespace {

// The frame loop reaches the scene front only through these entries; one left null would make
// the program run without graphics start-up or drawing, and no error would say so.
TEST(FrameHooks, SceneFrontFillsEveryFrameLoopEntry)
{
    const struct
    {
        const char* name;
        bool filled;
    } rows[] = {
        {"pSceneCreate", g_engineHooks.pSceneCreate != nullptr},
        {"pSceneInitializeGraph", g_engineHooks.pSceneInitializeGraph == &_sScene::initializeGraph},
        {"pSceneInitialize", g_engineHooks.pSceneInitialize == &_sScene::initialize},
        {"pSceneInitializeShader",
         g_engineHooks.pSceneInitializeShader == &_sScene::initializeShader},
        {"pSceneBeginGraph", g_engineHooks.pSceneBeginGraph != nullptr},
        {"pSceneExecute", g_engineHooks.pSceneExecute == &_sScene::execute},
        {"pSceneEndGraph", g_engineHooks.pSceneEndGraph != nullptr},
        {"pSceneWaitFrame", g_engineHooks.pSceneWaitFrame == &_sScene::waitFrame},
        {"pSceneTerminate", g_engineHooks.pSceneTerminate == &_sScene::terminate},
        {"pSceneTerminateShader", g_engineHooks.pSceneTerminateShader == &_sScene::terminateShader},
        {"pSceneTerminateGraph", g_engineHooks.pSceneTerminateGraph == &_sScene::terminateGraph},
    };
    for (const auto& row : rows)
        EXPECT_TRUE(row.filled) << row.name;
}

TEST(FrameHooks, CreateResetsTheSampleCountBeforeGraphicsStart)
{
    const uint32_t saved = _sScene::ulFSAASample;
    _sScene::ulFSAASample = 4;
    g_engineHooks.pSceneCreate();
    EXPECT_EQ(_sScene::ulFSAASample, 0u);
    _sScene::ulFSAASample = saved;
}

} // namespace
