// The borer's stencil hole and a skinned shadow caster, drawn under Xvfb through a frame scene
// manager, and the uploads a car pass makes per shape.
#include "tests/render/gl/RenderGlSupport.h"

#include "engine/render/gl/sShader.h"
#include "engine/render/gl/sShaderConstantTable.h"

namespace {

using rendergl::RenderGlTest;
using rendergl::Scene;

TEST_F(RenderGlTest, TheBorerCutsAHoleAndLeavesTheStencilTestOnForIt)
{
    // Wall and borer both cull clockwise faces (cull mode 0): the quads, counter-clockwise on
    // screen, face the camera. The borer, nearer than the wall, marks its area; its far faces
    // (none for a flat quad) would clear the mark; the hole is filled with the background.
    rendergl::QuadSpec wall{"carSF", {{"nuvoSA_color", 1, 0, 0, 1}}, {}, 0xFFFFFFFFu, 0, 4.0f};
    rendergl::QuadSpec hole{"borer", {}, {}, 0xFFFFFFFFu, 2, 0.5f};
    scenegen::SceneSpec spec = rendergl::quadScene({wall, hole}, {0xFFFFFFFFu});
    spec.shapeLooks[0].cullMode = 0;
    spec.shapeLooks[1].cullMode = 0;
    Scene scene(spec);
    ASSERT_NE(scene.db, nullptr);
    s_groups->car->setShadowMap(0, scene.texture(0));
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    ASSERT_EQ(scene.state(1)->preDrawCallback, &cEffectShader::_onRenderShape_Borer);
    frame.setViewportClearMode(true, true, _sSerial::_sColor8(0xFF0000FFu));
    frame.setEnableClearStencil(true);
    _sModel* wallModel = scene.model(0, 0.0f, 0.0f, -1.0f);
    _sModel* borerModel = scene.model(1, 0.0f, 0.0f, 1.0f);
    // A direct-render callback before the models, as the game's passes have, leaves the
    // render state for 3D drawing behind it.
    const auto nothing = [](void*) {};
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // What a frame's end would do: the test off again for the next frame.
        _sRender::setEnableStencil(false);
        _sRender::setStencilFunc(_sSceneState::kCMP_ALWAYS);
        frame.beginPacketList();
        frame.addCallBack(0, nothing, nullptr);
        frame.addModel(wallModel);
        frame.addModel(borerModel);
        gltest::drawPhase();
        EXPECT_TRUE(gltest::colourNear(gltest::readPixel(10, 10), 0xFFFF0000u, 2)) << "the wall";
        EXPECT_TRUE(gltest::colourNear(centre(), 0xFF0000FFu, 2)) << "the hole, background";
        EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
        GLint func = 0, ref = 0;
        glGetIntegerv(GL_STENCIL_FUNC, &func);
        glGetIntegerv(GL_STENCIL_REF, &ref);
        EXPECT_EQ(func, GL_EQUAL) << "what follows draws only into the hole";
        EXPECT_EQ(ref, 1);
        GLint mark = 0;
        glReadPixels(128, 128, 1, 1, GL_STENCIL_INDEX, GL_INT, &mark);
        EXPECT_EQ(mark, 1) << "marked inside";
        glReadPixels(10, 10, 1, 1, GL_STENCIL_INDEX, GL_INT, &mark);
        EXPECT_EQ(mark, 0) << "not outside";
        EXPECT_TRUE(s_groups->effect->isEnableWriteColor());
        bool write = false;
        _sRender::getEnableWriteDepth(&write);
        EXPECT_TRUE(write);
    }
    glDisable(GL_STENCIL_TEST);
    _sRender::initializeRenderStatus();
    s_groups->manager.detachShaderGroup(scene.db);
}

TEST_F(RenderGlTest, ABorerBoxCutsOnlyWhereItReachesIntoTheScene)
{
    // A closed borer: its near faces mark, its far faces clear the mark where they lie in front
    // of the scene, so only a box that pierces the wall leaves a hole.
    rendergl::QuadSpec wall{"carSF", {{"nuvoSA_color", 1, 0, 0, 1}}, {}, 0xFFFFFFFFu, 0, 4.0f};
    rendergl::QuadSpec hole{"borer", {}, {}, 0xFFFFFFFFu, 2, 0.5f};
    scenegen::SceneSpec spec = rendergl::quadScene({wall, hole}, {0xFFFFFFFFu});
    spec.shapeLooks[0].cullMode = 0;
    spec.shapeLooks[1].cullMode = 0;
    spec.shapeLooks[1].quad = false;
    spec.shapeLooks[1].solidBox = true;
    spec.shapeLooks[1].boxHalf = 0.5f;
    Scene scene(spec);
    ASSERT_NE(scene.db, nullptr);
    s_groups->car->setShadowMap(0, scene.texture(0));
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    ASSERT_EQ(scene.state(1)->preDrawCallback, &cEffectShader::_onRenderShape_Borer);
    frame.setViewportClearMode(true, true, _sSerial::_sColor8(0xFF0000FFu));
    frame.setEnableClearStencil(true);
    _sModel* wallModel = scene.model(0, 0.0f, 0.0f, -1.0f);
    struct Case
    {
        const char* name;
        float z;
        bool hole;
    };
    for (const Case& c : {Case{"in front of the wall", 1.0f, false},
                          Case{"through the wall", -1.0f, true}}) {
        SCOPED_TRACE(c.name);
        _sRender::setEnableStencil(false);
        _sRender::setStencilFunc(_sSceneState::kCMP_ALWAYS);
        draw({wallModel, scene.model(1, 0.0f, 0.0f, c.z)});
        EXPECT_TRUE(gltest::colourNear(gltest::readPixel(10, 10), 0xFFFF0000u, 2)) << "the wall";
        EXPECT_TRUE(gltest::colourNear(centre(), c.hole ? 0xFF0000FFu : 0xFFFF0000u, 2));
        GLint mark = -1;
        glReadPixels(128, 128, 1, 1, GL_STENCIL_INDEX, GL_INT, &mark);
        EXPECT_EQ(mark, c.hole ? 1 : 0);
    }
    _sRender::setEnableStencil(false);
    _sRender::initializeRenderStatus();
    s_groups->manager.detachShaderGroup(scene.db);
}

TEST_F(RenderGlTest, ASkinnedShadowCasterFollowsItsBlendMatrices)
{
    scenegen::SceneSpec spec;
    spec.bones = 0;
    spec.stateShaderNames = {"shadowMapW2"};
    scenegen::ShapeLook look = scenegen::flatQuad(-4, -4, 4, 4, false);
    look.skinned = true;
    look.skinIndex[0] = 0;
    look.skinIndex[1] = 1;
    spec.shapeLooks = {look};
    Scene scene(spec);
    ASSERT_NE(scene.db, nullptr);
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    ASSERT_STREQ(scene.state(0)->shader->getName(), "shadowMapW2");
    EXPECT_EQ(scene.state(0)->texture.getSize(), 0) << "the skinned variant samples no texture";

    _sSerial::_sMatrix34 world = _sSerial::_sMatrix34::unit;
    _sSerial::_sMatrix34 palette[2] = {_sSerial::_sMatrix34::unit, _sSerial::_sMatrix34::unit};
    _sVertexBlendModel model;
    model.initialize(scene.db->getShapeHeader(0));
    model.entryWorldMatrix(&world);
    model.setVertexBlendMtx(palette, 2);
    ASSERT_TRUE(model.isVertexBlendModel());
    frame.beginPacketList();
    frame.addModel(&model);
    gltest::drawPhase();
    // The caster writes its depth as its colour.
    float depth = 0.0f;
    glReadPixels(64, 128, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    ASSERT_LT(depth, 1.0f) << "drawn";
    const uint32_t caster = rendergl::argb(depth, depth, depth);
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(64, 128), caster, 2)) << "left half";
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(192, 128), caster, 2)) << "right half";
    // The right half's matrix lifts it out of view.
    palette[1].setTranslation({0.0f, 20.0f, 0.0f});
    frame.beginPacketList();
    frame.addModel(&model);
    gltest::drawPhase();
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(64, 128), caster, 2)) << "left half";
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(192, 128), 0xFF000000u, 2)) << "moved away";
    s_groups->manager.detachShaderGroup(scene.db);
}

TEST_F(RenderGlTest, ALaterShapeOfOneModelAndProgramMakesNoBindAndNoTransform)
{
    Scene scene(rendergl::quadScene({{"carSF", {{"nuvoSA_color", 1, 1, 1, 1}}, {}}}, {0xFFFFFFFFu}));
    ASSERT_NE(scene.db, nullptr);
    s_groups->car->setShadowMap(0, scene.texture(0));
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    _sModel* model = scene.model(0);
    const auto countPass = [&](int shapes, uint64_t* binds, uint64_t* uploads) {
        _sShaderManager::clearShadowingShader();
        frame.beginPacketList();
        for (int i = 0; i < shapes; ++i)
            frame.addShapeList(model, 0, 1, 0.1f + 0.1f * float(i), 0);
        const uint64_t b = _sShaderManager::s_ullProgramBinds;
        const uint64_t u = _sShaderConstantTable::s_ullWriteCalls;
        gltest::drawPhase();
        *binds = _sShaderManager::s_ullProgramBinds - b;
        *uploads = _sShaderConstantTable::s_ullWriteCalls - u;
    };
    uint64_t oneBinds = 0, oneUploads = 0, threeBinds = 0, threeUploads = 0;
    countPass(1, &oneBinds, &oneUploads);
    countPass(3, &threeBinds, &threeUploads);
    EXPECT_EQ(threeBinds, oneBinds) << "later shapes bind no program";
    // A later shape uploads only the material's own constants and the two material slots.
    const uint64_t perLaterShape = (threeUploads - oneUploads) / 2;
    EXPECT_EQ((threeUploads - oneUploads) % 2, 0u);
    EXPECT_LE(perLaterShape, 3u) << "no transform of a later shape";
    EXPECT_GE(oneUploads, perLaterShape + 4) << "the first shape's transforms and fog";
    s_groups->manager.detachShaderGroup(scene.db);
}

} // namespace

namespace {

TEST_F(RenderGlTest, TheGeneralAndSaturationCallbacksDrawTheirColours)
{
    Scene scene(rendergl::quadScene({{"ef", {}, {0}}, {"saturation", {}, {0}}}, {0xFFFFFFFFu}));
    ASSERT_NE(scene.db, nullptr);
    scene.state(0)->diffuse = _sSerial::_sColor8(0xFF3366CCu);
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    ASSERT_EQ(scene.state(0)->preDrawCallback, &cEffectShader::_onRenderShape);
    ASSERT_EQ(scene.state(1)->preDrawCallback, &cEffectShader::_onRenderShape_Saturation);
    // General: the material's diffuse colour x the model's filter colour (white) x the base map.
    draw({scene.model(0)});
    EXPECT_TRUE(gltest::colourNear(centre(), 0xFF3366CCu, 2));
    // Saturation: the model's effect colour.
    _sModel* tinted = scene.model(1);
    tinted->setEffectColor(_sSerial::_sColor8(0xFF80FF40u));
    draw({tinted});
    EXPECT_TRUE(gltest::colourNear(centre(), 0xFF80FF40u, 2));
    s_groups->manager.detachShaderGroup(scene.db);
}

} // namespace
