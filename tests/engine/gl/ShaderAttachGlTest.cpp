// Render states of an uploaded scene get their shaders from the engine's shader manager: by
// name, else by description, else the replacement for the description, else none; attaching
// never fails the upload.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/gl/sVertexShader.h"
#include "engine/render/sScene.h"
#include "platform/cg/TestHooks.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"
#include "tests/engine/gl/ShaderRootSupport.h"
#include "tools/scenegen/SceneGen.h"

namespace shaderattachtest {

using _sSerial::_sSceneDatabase;

// One state per row: what it stores and the shader it must end up with (null: none).
struct StateRow
{
    // The description of the case, printed when a check fails.
    const char* name;
    std::string shaderName;
    uint32_t shaderDesc;
    const char* shader;
};

const std::vector<StateRow>& stateRows()
{
    // The position of a row is also the index of its state and shape, so the scene,
    // expectShaders() and the expected list of the last test all depend on this order.
    static const std::vector<StateRow> rows = {
        {"a name wins over its description", "s_L_T", 0x402, "s_L_T"},
        {"an empty name goes by description", "", 0x10402, "s_C_T"},
        {"an unknown name goes by description", "no_such_shader", 0x20202, "s_L_T2"},
        {"a description without entry gets the replacement", "", 0x20702, "s_L"},
        {"binormal without a texture set: the lit replacement", "", 0x100102, "s_L"},
        {"nothing stored: the base shader", "", 0x0, "s"},
    };
    return rows;
}

scenegen::Bytes sceneWithShaders()
{
    scenegen::SceneSpec spec;
    spec.name = "shaded";
    // One shape for each row, which gives the scene one state for each; expectShaders() checks
    // that count before it indexes the rows.
    spec.shapesPerHeader = uint32_t(stateRows().size());
    for (const StateRow& row : stateRows()) {
        spec.stateShaderNames.push_back(row.shaderName);
        spec.stateShaderDescs.push_back(row.shaderDesc);
    }
    return scenegen::writeScene(spec);
}

class ShaderAttachGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The steps build on each other: the root must exist before programs are written into it,
        // and the manager must be running and installed before a test loads the scene.
        ASSERT_TRUE(root.made());
        root.writeCachedPrograms();
        cg::test::reset();
        manager = std::make_unique<_sShaderManager>();
        ASSERT_TRUE(manager->initialize());
        _sScene::pShaderManager = manager.get();
        bytes = sceneWithShaders();
        ASSERT_FALSE(bytes.empty());
    }
    void TearDown() override
    {
        // The databases go first, because their states hold plain pointers to shaders the manager
        // owns. Tests that leave their database loaded rely on this call.
        _sSceneDatabase::terminateAll();
        _sScene::pShaderManager = nullptr;
        manager->terminate();
        _sRender::initializeRenderStatus();
    }

    _sSceneDatabase* load()
    {
        return _sSceneDatabase::createFromMemory((void*)bytes.data(), bytes.size(), 0, 0);
    }

    void expectShaders(const _sSceneDatabase* db, const char* when)
    {
        // An ASSERT in a helper leaves only the helper; the test that called it goes on.
        ASSERT_EQ(db->getStateNumber(), int16_t(stateRows().size())) << when;
        for (int i = 0; i < db->getStateNumber(); ++i) {
            const StateRow& row = stateRows()[i];
            const _sShader* shader = db->getState(i)->shader;
            if (!row.shader) {
                EXPECT_EQ(shader, nullptr) << when << ": " << row.name;
                continue;
            }
            // Without this, a name the manager does not know would give null on both sides and
            // pass the comparison below.
            ASSERT_NE(shader, nullptr) << when << ": " << row.name;
            EXPECT_EQ(shader, manager->getShaderByName(row.shader)) << when << ": " << row.name;
        }
    }

    shaderroot::ShaderRoot root;
    scenedbtest::SceneTableScope scope;
    std::unique_ptr<_sShaderManager> manager;
    scenegen::Bytes bytes;
};

TEST_F(ShaderAttachGl, TheUploadGivesEveryStateItsShader)
{
    _sSceneDatabase* db = load();
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->isInitialized());
    expectShaders(db, "after the upload");
}

TEST_F(ShaderAttachGl, AttachShaderAloneResolvesTheSameWay)
{
    _sSceneDatabase* db = load();
    ASSERT_NE(db, nullptr);
    // The upload has already attached shaders. Clearing them means that whatever is found
    // afterwards came from attachShader() alone.
    for (int i = 0; i < db->getStateNumber(); ++i)
        db->getState(i)->shader = nullptr;
    EXPECT_TRUE(db->attachShader());
    expectShaders(db, "after attachShader");
}

TEST_F(ShaderAttachGl, ShadersReplacedByNameAreFoundAgain)
{
    _sSceneDatabase* db = load();
    ASSERT_NE(db, nullptr);
    // The shader "s_L_T" now pairs other programs; the state keeps the same object.
    const _sShader* before = db->getState(0)->shader;
    // State 0 stores the name "s_L_T". Adding a shader under a name already in use changes the
    // object in place, so pointers held by states stay valid and see the new programs.
    ASSERT_TRUE(manager->addShader("s_L_T", "vs", "ps_C"));
    EXPECT_TRUE(db->attachShader());
    EXPECT_EQ(db->getState(0)->shader, before);
    EXPECT_STREQ(db->getState(0)->shader->getVertexShader()->getName(), "vs");
}

TEST_F(ShaderAttachGl, WithoutAShaderTheUploadStillSucceeds)
{
    // A manager with only "s_L": no base shader to fall back to.
    _sShaderManager partial;
    ASSERT_TRUE(partial.addVertexShaderFromCompiledCode(
        "vs_L", shaderroot::vertexText("vs_L").c_str(), ""));
    ASSERT_TRUE(
        partial.addPixelShaderFromCompiledCode("ps_C", shaderroot::fragmentText("ps_C").c_str()));
    ASSERT_TRUE(partial.addShader("s_L", "vs_L", "ps_C"));
    _sScene::pShaderManager = &partial;
    _sSceneDatabase* db = load();
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->isInitialized());
    const _sShader* lit = partial.getShaderByName("s_L");
    // Rows 2 to 4 end at "s_L": their own name or description finds nothing and the lit
    // replacement is there. Rows 0, 1 and 5 would need a shader this manager does not have, and
    // get null while the load still succeeds.
    const std::vector<const _sShader*> expected = {nullptr, nullptr, lit, lit, lit, nullptr};
    for (int i = 0; i < db->getStateNumber(); ++i)
        EXPECT_EQ(db->getState(i)->shader, expected[size_t(i)]) << stateRows()[size_t(i)].name;
    // Destroyed while partial is still alive, as the states point at its shader.
    db->destroy();

    // No manager at all (a GL without shader objects): no state gets a shader.
    _sScene::pShaderManager = nullptr;
    db = load();
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->isInitialized());
    for (int i = 0; i < db->getStateNumber(); ++i)
        EXPECT_EQ(db->getState(i)->shader, nullptr) << stateRows()[size_t(i)].name;
    // Having no manager counts as success, just as a state without a shader does.
    EXPECT_TRUE(db->attachShader());
    db->destroy();
    // Ended only after both databases are gone and the global no longer points at it. The
    // fixture's own manager is untouched and is ended in TearDown.
    partial.terminate();
}

} // namespace shaderattachtest
