// The renderer's frame under Xvfb: every pass and frame buffer as initialize makes them, the
// frame cycle's attachments and cameras, the callbacks of begun passes, the frame reaching the
// window through the after-effect buffer (read back), the culler at the start of the frame, the
// back mirror, the spare texture, and a terminate that gives every GL object back. One renderer for the suite, and the cases run in any order: each puts back what it
// changes, the terminate case makes the renderer again, and the pass table, which reads the
// passes as initialize leaves them (a frame switches pass 12's colour clear on and flips the
// frame index), starts from a fresh one.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShapeHeader.h"
#include "engine/render/gl/DdsImage.h"
#include "engine/render/gl/sSceneState.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "render/cOcclusionCuller.h"
#include "render/cPostEffect.h"
#include "render/cRenderer.h"
#include "render/objects/cModelObject.h"
#include "render/objects/cResourceDuplicator.h"
#include "render/shadow/cShadowCamera.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/render/gl/RenderGlSupport.h"
#include "tools/scenegen/RendererSceneGen.h"

namespace {

using R = cRenderer;

struct RendererSuite
{
    _sSceneManager engine;
    _sCamera camera;
    cRenderer renderer;
    bool made = false;
};
RendererSuite* s_rendererSuite = nullptr;

class RendererGl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        gltest::SuiteShaders::startSuite();
        s_lender = new gltest::SuiteShaders();
        s_lender->lend();
        s_rendererSuite = new RendererSuite();
        s_rendererSuite->engine.initialize(1);
        _sCamera& c = s_rendererSuite->camera;
        c.vEye = {0, 2, 10};
        c.vTarget = {0, 0, 0};
        c.vUp = {0, 1, 0};
        c.setLookAt();
        c.setPerspective(0.8f, 962.0f / 768.0f, 1.0f, 200.0f);
        remake();
    }
    // Ends the suite's renderer if it lives and initializes it again from the data folder.
    static bool remake()
    {
        s_rendererSuite->renderer.terminate();
        s_rendererSuite->made = false;
        char cwd[4096];
        const bool saved = getcwd(cwd, sizeof cwd) != nullptr;
        if (chdir(RC_RENDER_DATA) == 0) {
            cRenderer::_pInstance = &s_rendererSuite->renderer;
            s_rendererSuite->made = s_rendererSuite->renderer.initialize(&s_rendererSuite->engine,
                                                                         &s_rendererSuite->camera);
            if (saved && chdir(cwd) != 0)
                s_rendererSuite->made = false;
        }
        return s_rendererSuite->made;
    }
    static void TearDownTestSuite()
    {
        s_rendererSuite->renderer.terminate();
        cRenderer::_pInstance = nullptr;
        s_rendererSuite->engine.terminate();
        delete s_rendererSuite;
        s_rendererSuite = nullptr;
        s_lender->giveBack();
        delete s_lender;
        s_lender = nullptr;
        gltest::SuiteShaders::endSuite();
    }
    static inline gltest::SuiteShaders* s_lender = nullptr;
    void SetUp() override { ASSERT_TRUE(s_rendererSuite->made); }

    cRenderer& r() { return s_rendererSuite->renderer; }

    // One frame as the sequence manager runs it, then the engine's draw phase.
    void frame()
    {
        r().beginUpdate();
        r().endUpdate();
        r().beginDraw();
        r().endDraw();
        _sScene::execute();
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
    }

    static bool hasCallback(const _sSceneManager* pass, _sSceneManager::CallbackProc proc)
    {
        for (uint32_t i = 0; i < pass->getPacketNumber(); ++i)
            if (pass->getPacketList()[i]->pCallback == proc)
                return true;
        return false;
    }
};

// The plain combiner for the frame and the stretch while it lives; the defaults after.
struct PlainCombiners
{
    explicit PlainCombiners(cRenderer& renderer) : r(renderer)
    {
        r.setCombinerFlag(0);
        r.setStretchCombinerFlag(0);
    }
    ~PlainCombiners()
    {
        r.setCombinerFlag(10);
        r.setStretchCombinerFlag(20);
    }
    cRenderer& r;
};

TEST_F(RendererGl, EveryPassHasItsTargetCameraClearsViewportAndListSize)
{
    ASSERT_TRUE(remake()); // the passes as initialize leaves them
    const uint32_t W = gltest::kWindowWidth, H = gltest::kWindowHeight;
    _sCamera* main = &s_rendererSuite->camera;
    constexpr int kWindow = -1;
    struct Row
    {
        uint32_t id;
        uint32_t packets;
        int target; // a FRAME_BUFFER, or the window
        _sCamera* camera;
        bool colour, depth, stencil;
        _sViewport viewport;
    };
    const _sViewport screen = {0, 0, W, H, int32_t(W), int32_t(H)};
    const _sViewport frame = {0, 0, 962, 768, 962, 768};
    _sViewport navimap, mirror;
    r().getScaledViewport(73, 513, 263, 703, 1360, 768, W, H, W, H, navimap);
    r().getScaledViewport(424, 32, 936, 134, 1360, 768, 962, 768, W, H, mirror);
    const Row rows[] = {
        {4, 2048, kWindow, main, false, true, true, screen},
        {2, 1024, kWindow, r().getNavimapCamera(), false, false, false, navimap},
        {3, 1024, kWindow, main, false, false, true, screen},
        {12, 2048, R::kFB_FRAME_0, main, false, true, true, frame},
        {10, 512, R::kFB_FRAME_0, main, false, true, false, frame},
        {11, 512, R::kFB_FRAME_0, main, false, false, false, frame},
        {9, 512, R::kFB_FRAME_1, main, true, true, true, frame},
        {7, 512, R::kFB_REDUCED, main, false, false, false, {0, 0, 240, 192, 240, 192}},
        {6, 512, R::kFB_AFTER_EFFECT_0, main, false, false, false, frame},
        {5, 2048, R::kFB_FRAME_0, r().getBackMirrorCamera(), false, true, false, mirror},
        {8, 1024, R::kFB_COURSE_SPECULAR, main, false, true, true, {0, 0, 64, 64, 64, 64}},
        {16, 1024, R::kFB_SHADOWMAP_0, r().getShadowCamera(0), false, true, true,
         {0, 0, 512, 512, 512, 512}},
        {18, 1024, R::kFB_SHADOWMAP_0, r().getShadowCamera(0), true, true, true,
         {0, 0, 512, 512, 512, 512}},
        {17, 1024, R::kFB_SHADOWMAP_1, r().getShadowCamera(1), false, true, true,
         {0, 0, 512, 512, 512, 512}},
        {19, 1024, R::kFB_SHADOWMAP_1, r().getShadowCamera(1), true, true, true,
         {0, 0, 512, 512, 512, 512}},
        {15, 1024, R::kFB_CHARACTER_SHADOWMAP, r().getShadowCamera(2), false, true, true,
         {0, 0, 512, 512, 512, 512}},
        {13, 1024, R::kFB_SPECULAR_0, r().getSpecularCamera(0), false, true, true,
         {0, 0, 512, 256, 512, 256}},
        {14, 1024, R::kFB_SPECULAR_1, r().getSpecularCamera(1), false, true, true,
         {0, 0, 512, 256, 512, 256}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(cRenderer::getSceneManagerName(row.id));
        _sSceneManager* pass = r().getPass(row.id);
        ASSERT_NE(pass, nullptr);
        EXPECT_EQ(_sSceneManager::get(row.id), pass);
        EXPECT_EQ(pass->getPacketListSize(), row.packets);
        EXPECT_EQ(pass->getFrameBuffer(),
                  row.target == kWindow ? nullptr : r().getFrameBuffer(R::FRAME_BUFFER(row.target)));
        EXPECT_EQ(pass->getAttachedCamera(), row.camera);
        EXPECT_EQ(pass->isEnableClearColor(), row.colour);
        EXPECT_EQ(pass->isEnableClearDepth(), row.depth);
        EXPECT_EQ(pass->isEnableClearStencil(), row.stencil);
        _sViewport v;
        pass->getViewport(&v);
        EXPECT_EQ(v.x, row.viewport.x);
        EXPECT_EQ(v.y, row.viewport.y);
        EXPECT_EQ(v.width, row.viewport.width);
        EXPECT_EQ(v.height, row.viewport.height);
        EXPECT_EQ(v.targetWidth, row.viewport.targetWidth);
        EXPECT_EQ(v.targetHeight, row.viewport.targetHeight);
    }
    EXPECT_EQ(r().getPass(1), &s_rendererSuite->engine);
    EXPECT_FALSE(r().getPass(1)->isEnableClearColor());
    EXPECT_TRUE(r().getPass(1)->isEnableClearStencil());
    EXPECT_EQ(r().getPass(12)->getBackgroundColor().color, 0xE6000000u);
    EXPECT_EQ(r().getPass(5)->getBackgroundColor().color, 0xE60000FFu);
    EXPECT_EQ(r().getPass(13)->getBackgroundColor().color, 0xE6004000u);
    EXPECT_EQ(r().getPass(18)->getBackgroundColor().color, 0xFFFFFFFFu);
    EXPECT_EQ(r().getPass(4)->getFlags() & 0x80000u, 0x80000u);
}

TEST_F(RendererGl, EveryFrameBufferHasItsSizeNamesAndSampling)
{
    struct Row
    {
        R::FRAME_BUFFER which;
        uint32_t width, height;
        const char* colour;
        const char* depth; // null: not checked
        bool object;
        uint8_t filter;
    } rows[] = {
        {R::kFB_FRAME_0, 962, 768, "_user_Frame0", nullptr, true, 1},
        {R::kFB_FRAME_1, 962, 768, "_user_Frame1", nullptr, true, 1},
        {R::kFB_COURSE_SPECULAR, 64, 64, "_user_CourseSpecular", nullptr, true, 1},
        {R::kFB_SHADOWMAP_0, 512, 512, "_user_ShadowMapColor0", "_user_ShadowMapDepth0", true, 0},
        {R::kFB_SHADOWMAP_1, 512, 512, "_user_ShadowMapColor1", "_user_ShadowMapDepth1", true, 0},
        {R::kFB_CHARACTER_SHADOWMAP, 512, 512, "_user_ShadowMapColor0",
         "_user_CharacterShadowMapDepth", true, 0},
        {R::kFB_SPECULAR_WORK, 512, 256, "_user_SpecularWork", nullptr, true, 1},
        {R::kFB_SPECULAR_WORK_SMALL, 64, 32, "_user_SpecularWorkSmall", nullptr, true, 1},
        {R::kFB_SPECULAR_0, 512, 256, "_user_Specular0", nullptr, true, 1},
        {R::kFB_SPECULAR_1, 512, 256, "_user_Specular1", nullptr, true, 1},
        {R::kFB_GLARE_0, 400, 300, "_user_Glare0", nullptr, true, 1},
        {R::kFB_GLARE_1, 400, 300, "_user_Glare1", nullptr, true, 1},
        {R::kFB_REDUCED, 240, 192, "_user_ReducedColor", "_user_ReducedDepth", true, 1},
        {R::kFB_SCREEN, 1360, 768, "_user_Screen", nullptr, false, 1},
        {R::kFB_SNAPSHOT, 1360, 768, "_user_SnapshotedTexture", nullptr, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.colour);
        _sSceneFrameBuffer* buffer = r().getFrameBuffer(row.which);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->getWidth(), row.width);
        EXPECT_EQ(buffer->getHeight(), row.height);
        EXPECT_EQ(buffer->isFrameBufferObject(), row.object);
        _sSerial::_sTexture* colour = r().getColorTexture(row.which);
        ASSERT_NE(colour, nullptr);
        EXPECT_STREQ(colour->name.getText(), row.colour);
        EXPECT_NE(colour->glTextureName, 0u);
        EXPECT_EQ(colour->minFilter, row.filter);
        EXPECT_EQ(colour->magFilter, row.filter);
        if (row.depth != nullptr) {
            EXPECT_STREQ(r().getDepthTexture(row.which)->name.getText(), row.depth);
        }
    }
    // The after-effect buffers write the other frame's colour over this frame's depth.
    EXPECT_EQ(r().getColorTexture(R::kFB_AFTER_EFFECT_0), r().getColorTexture(R::kFB_FRAME_1));
    EXPECT_EQ(r().getDepthTexture(R::kFB_AFTER_EFFECT_0), r().getDepthTexture(R::kFB_FRAME_0));
    EXPECT_EQ(r().getColorTexture(R::kFB_AFTER_EFFECT_1), r().getColorTexture(R::kFB_FRAME_0));
    EXPECT_EQ(r().getDepthTexture(R::kFB_AFTER_EFFECT_1), r().getDepthTexture(R::kFB_FRAME_1));
    EXPECT_EQ(r().getDepthTexture(R::kFB_FRAME_0)->format,
              _sSceneState::kTEXFORMAT_DEPTH24_STENCIL8);
    EXPECT_EQ(r().getDepthTexture(R::kFB_SHADOWMAP_0)->format, _sSceneState::kTEXFORMAT_DEPTH24);
    EXPECT_EQ(r().getColorTexture(R::kFB_FRAME_0)->wrapV, 1);
    EXPECT_EQ(r().getSnapshotTexture(), r().getColorTexture(R::kFB_SNAPSHOT));
}

TEST_F(RendererGl, TheFrameIndexFlipsTheFrameBuffersOfThePasses)
{
    const uint32_t before = r().getFrameIndex();
    r().beginUpdate();
    const uint32_t now = r().getFrameIndex();
    EXPECT_EQ(now, 1 - before);
    const R::FRAME_BUFFER frame = R::FRAME_BUFFER(R::kFB_FRAME_0 + now);
    const R::FRAME_BUFFER other = R::FRAME_BUFFER(R::kFB_FRAME_0 + before);
    EXPECT_EQ(r().getPreviousFrameBuffer(), r().getColorTexture(other));
    for (uint32_t id : {12u, 10u, 11u})
        EXPECT_EQ(r().getPass(id)->getFrameBuffer(), r().getFrameBuffer(frame));
    EXPECT_EQ(r().getPass(9)->getFrameBuffer(), r().getFrameBuffer(other));
    for (uint32_t id : {6u, 5u})
        EXPECT_EQ(r().getPass(id)->getFrameBuffer(),
                  r().getFrameBuffer(R::FRAME_BUFFER(R::kFB_AFTER_EFFECT_0 + now)));
    r().beginUpdate();
    EXPECT_EQ(r().getFrameIndex(), before);
    EXPECT_EQ(r().getPreviousFrameBuffer(), r().getColorTexture(frame));
}

TEST_F(RendererGl, OnlyBegunPassesGetTheirCallbacksAndColourMasks)
{
    r().setEnableDrawBackMirror(false);
    r().setEnableBlendFrame(false);
    r().beginUpdate();
    r().endUpdate();
    r().beginDraw();
    r().endDraw();
    EXPECT_FALSE(r().getPass(5)->isBeginPacketList());
    EXPECT_FALSE(r().getPass(9)->isBeginPacketList());
    EXPECT_FALSE(r().getPass(7)->isBeginPacketList());
    EXPECT_FALSE(r().getPass(1)->isBeginPacketList()); // no snapshot, no navigation map
    EXPECT_TRUE(hasCallback(r().getPass(6), &cRenderer::onBeginFrameAfterPostEffect));
    EXPECT_TRUE(hasCallback(r().getPass(4), &cRenderer::onEndScreen));
    for (uint32_t id : {16u, 17u})
        EXPECT_TRUE(hasCallback(r().getPass(id), &cRenderer::setColorMaskRed));
    for (uint32_t id : {18u, 19u})
        EXPECT_TRUE(hasCallback(r().getPass(id), &cRenderer::setColorMaskGreen));
    EXPECT_TRUE(hasCallback(r().getPass(15), &cRenderer::setColorMaskNone));
    for (uint32_t id : {15u, 16u, 17u, 18u, 19u})
        EXPECT_TRUE(hasCallback(r().getPass(id), &cRenderer::setColorMaskAll));
    _sScene::execute();
    glFinish();

    r().setEnableDrawBackMirror(true);
    r().beginUpdate();
    r().endUpdate();
    r().beginDraw();
    r().endDraw();
    EXPECT_TRUE(r().getPass(5)->isBeginPacketList());
    EXPECT_TRUE(hasCallback(r().getPass(5), &cRenderer::onBeginBackMirror));
    _sScene::execute();
    glFinish();
    r().setEnableDrawBackMirror(false);

    // The masks themselves.
    struct Mask
    {
        void (*proc)(void*);
        GLboolean r, g, b, a;
    } masks[] = {{&cRenderer::setColorMaskRed, 1, 0, 0, 0},
                 {&cRenderer::setColorMaskGreen, 0, 1, 0, 0},
                 {&cRenderer::setColorMaskNone, 0, 0, 0, 0},
                 {&cRenderer::setColorMaskAll, 1, 1, 1, 1}};
    for (const Mask& m : masks) {
        m.proc(nullptr);
        GLboolean got[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, got);
        EXPECT_EQ(got[0], m.r);
        EXPECT_EQ(got[1], m.g);
        EXPECT_EQ(got[2], m.b);
        EXPECT_EQ(got[3], m.a);
    }
}

// With the plain combiners for the frame and the stretch.
TEST_F(RendererGl, TheFrameReachesTheWindowThroughTheAfterEffectBuffer)
{
    PlainCombiners plain(r());
    r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(0xFF3080C0u));
    frame(); // the first post-effect pass switches pass 12's colour clear on
    frame();
    EXPECT_TRUE(r().getPass(12)->isEnableClearColor());
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(10, 10), 0xFF3080C0u));
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(200, 120), 0xFF3080C0u));

    r().setScreenBrightness(128);
    frame();
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(10, 10), 0xFF184060u, 2));
    r().setScreenBrightness(255);

    // The cross-fade: at 255 the frame is pass 9's clear colour, at 0 it is left as it was.
    r().setEnableBlendFrame(true);
    r().setBlendFrameRatio(255);
    frame();
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(10, 10), 0xFF000040u));
    r().setBlendFrameRatio(0);
    frame();
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(10, 10), 0xFF3080C0u));
    r().setEnableBlendFrame(false);

    // The snapshot copies the window into its texture once.
    r().snapshotToTexture();
    frame();
    EXPECT_FALSE(r().isSnapshotToTextureRequested());
    std::vector<uint8_t> pixels(1360 * 768 * 4);
    _sRender::setTexture(0, GL_TEXTURE_2D, r().getSnapshotTexture()->glTextureName);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    _sRender::setTexture(0, GL_TEXTURE_2D, 0);
    // Top-left origins: the window's top row lands on the texture's top row.
    const size_t top = size_t(767) * 1360 * 4;
    EXPECT_NEAR(pixels[top], 0x30, 3);
    EXPECT_NEAR(pixels[top + 1], 0x80, 3);
    EXPECT_NEAR(pixels[top + 2], 0xC0, 3);
    r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(0xE6000000u));
}

TEST_F(RendererGl, ASnapshotToFileWritesTheWindowAsAWholeDdsImage)
{
    PlainCombiners plain(r());
    r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(0xFF3080C0u));
    char templ[] = "/tmp/renderer_snapshot_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const std::string path = std::string(templ) + "/DEFAULT_CAR_B.dds";
    r().snapshotToFile(path.c_str());
    frame();
    EXPECT_FALSE(r().isSnapshotToFileRequested());
    std::vector<uint8_t> bytes;
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr) << "the picture is written";
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0) << "the temporary file is renamed away";
    ko::dds::Image image{};
    ASSERT_EQ(ko::dds::describeImage(bytes.data(), bytes.size(), {false, false}, &image),
              ko::dds::RESULT_OK);
    const uint32_t w = std::min<uint32_t>(_sSceneState::_pPrimaryFrameBuffer->getWidth(), 1360);
    const uint32_t h = std::min<uint32_t>(_sSceneState::_pPrimaryFrameBuffer->getHeight(), 768);
    EXPECT_EQ(image.header.width, w);
    EXPECT_EQ(image.header.height, h);
    ASSERT_EQ(bytes.size(), 128u + size_t(w) * h * 4);
    // The background in every corner, stored B, G, R, A.
    for (const auto& [x, y] : {std::pair<uint32_t, uint32_t>{0, 0}, {w - 1, 0}, {0, h - 1},
                               {w - 1, h - 1}}) {
        const uint8_t* p = bytes.data() + 128 + (size_t(y) * w + x) * 4;
        EXPECT_NEAR(p[0], 0xC0, 3) << x << "," << y;
        EXPECT_NEAR(p[1], 0x80, 3) << x << "," << y;
        EXPECT_NEAR(p[2], 0x30, 3) << x << "," << y;
    }
    // Without a request, the next frame writes nothing.
    std::remove(path.c_str());
    frame();
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    // A folder that does not exist: no file, no request left over.
    r().snapshotToFile((std::string(templ) + "/no/such.dds").c_str());
    frame();
    EXPECT_FALSE(r().isSnapshotToFileRequested());
    rmdir(templ);
    r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(0xE6000000u));
}

TEST_F(RendererGl, TheUpdatePlacesTheLightAndSpecularCameras)
{
    // Straight down: the shadow camera turns its up to +Z.
    r().setShadowMapLightVector(0, {0, -1, 0});
    r().setShadowCasterPosition(0, {1, 0, 2});
    r().beginUpdate();
    r().endUpdate();
    cShadowCamera* light = r().getShadowCamera(0);
    EXPECT_EQ(_sSerial::_sVector3d(light->vUp), _sSerial::_sVector3d::unitPZ);
    EXPECT_EQ(_sSerial::_sVector3d(light->vEye), _sSerial::_sVector3d(1, 1, 2));
    EXPECT_EQ(_sSerial::_sVector3d(r().getShadowCamera(1)->vUp), _sSerial::_sVector3d::unitPY);
    r().setShadowMapLightVector(0, {0.0f, -0.70710677f, -0.70710677f});

    // A specular camera at the main eye keeps its place and looks along +Z only.
    _sCamera* specular = r().getSpecularCamera(0);
    specular->vEye = {5, 5, 5};
    r().setSpecularCameraPosition(0, s_rendererSuite->camera.vEye);
    r().endUpdate();
    EXPECT_EQ(_sSerial::_sVector3d(specular->vEye), _sSerial::_sVector3d(5, 5, 5));
    EXPECT_EQ(_sSerial::_sVector3d(specular->vDirection), _sSerial::_sVector3d::unitPZ);
    // Elsewhere it looks at the eye, lifted by a fifth of the distance off the line.
    r().setSpecularCameraPosition(0, {0, 2, 20});
    r().endUpdate();
    EXPECT_EQ(_sSerial::_sVector3d(specular->vEye), _sSerial::_sVector3d(0, 2, 20));
    EXPECT_NEAR(specular->vTarget.y, 4.0f, 1e-5f);
    EXPECT_NEAR(specular->vTarget.z, 10.0f, 1e-5f);
    r().setSpecularCameraPosition(0, {0, 0, 0});
    EXPECT_FALSE(r().setSpecularCameraPosition(2, {0, 0, 0}));
    EXPECT_FALSE(r().appendShadowClipper(3, nullptr));
}

// A model queued into pass 12 is drawn into the frame buffer, composed into the after-effect
// buffer and stretched to the window.
TEST_F(RendererGl, AModelInTheFramePassReachesTheWindow)
{
    PlainCombiners plain(r());
    rendergl::Scene scene(rendergl::quadScene({{"ef", {}, {0}}}, {0xFF204060u}));
    ASSERT_NE(scene.db, nullptr);
    r().getShaderGroupManager()->attachShaderGroup(scene.db, nullptr);
    _sModel* model = scene.model(0);
    for (int i = 0; i < 2; ++i) {
        r().beginUpdate();
        r().endUpdate();
        r().beginDraw();
        r().getPass(12)->addModel(model);
        r().endDraw();
        _sScene::execute();
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
    }
    ASSERT_STREQ(scene.state(0)->shader->getName(), "ef");
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(128, 128), 0xFF204060u));
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(2, 2), 0xFF000000u)) << "outside the quad";
    r().getShaderGroupManager()->detachShaderGroup(scene.db);
}

// The shadow passes draw with the light camera as fitted at the end of the draw: a caster added
// to pass 16 with a clipper on light 0 lands in the middle of shadow map 0, and pass 18 clears
// the map white first. (The material's own colour writes win over the passes' channel masks:
// the effect material here writes every channel.)
TEST_F(RendererGl, CastersLandInShadowMapZeroWhereTheFitPutsThem)
{
    // Culling off: the light's warp may turn the quad's winding.
    scenegen::SceneSpec spec = rendergl::quadScene({{"ef", {}, {0}}}, {0xFF204060u});
    spec.shapeLooks[0].cullMode = 2;
    rendergl::Scene scene(spec);
    ASSERT_NE(scene.db, nullptr);
    r().getShaderGroupManager()->attachShaderGroup(scene.db, nullptr);
    _sModel* caster = scene.model(0);
    cShadowClipper clipper;
    _sSerial::_sMatrix34 world = _sSerial::_sMatrix34::unit;
    clipper.initialize({0, 0, 0}, {8, 8, 0.5f}, &world);
    auto texel = [&](int x, int y) {
        std::vector<uint8_t> pixels(512 * 512 * 4);
        _sRender::setTexture(0, GL_TEXTURE_2D,
                             r().getColorTexture(R::kFB_SHADOWMAP_0)->glTextureName);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        _sRender::setTexture(0, GL_TEXTURE_2D, 0);
        const uint8_t* p = &pixels[(size_t(y) * 512 + size_t(x)) * 4];
        return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    for (int round = 0; round < 2; ++round) {
        const bool receivers = round == 1;
        SCOPED_TRACE(receivers);
        r().beginUpdate();
        r().setShadowCasterPosition(0, {0, 0, 0});
        ASSERT_TRUE(r().appendShadowClipper(R::kSHADOW_CLIPPER_SHADOWMAP_0, &clipper));
        r().endUpdate();
        r().beginDraw();
        r().getPass(16)->addModel(caster);
        if (receivers)
            r().getPass(18)->addModel(caster);
        r().endDraw();
        _sScene::execute();
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
        const uint32_t centre = texel(256, 256);
        EXPECT_NEAR(gltest::channel(centre, 16), 0x20, 3) << "the caster's red";
        EXPECT_NEAR(gltest::channel(centre, 8), 0x40, 3) << "the caster's green";
        // Outside the fitted box the map keeps pass 18's white.
        EXPECT_TRUE(gltest::colourNear(texel(0, 0), 0xFFFFFFFFu, 3, true));
    }
    // Light 0 keeps its clippers until the next update begins: take this one off before it goes.
    EXPECT_TRUE(r().removeShadowClipper(R::kSHADOW_CLIPPER_SHADOWMAP_0));
    clipper.destroy();
    r().getShaderGroupManager()->detachShaderGroup(scene.db);
}

// Every texel of a texture as 0xAARRGGBB, rows from the bottom.
std::vector<uint32_t> texelsOf(const _sSerial::_sTexture* texture)
{
    std::vector<uint8_t> bytes(size_t(texture->width) * texture->height * 4);
    _sRender::setTexture(0, GL_TEXTURE_2D, texture->glTextureName);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    _sRender::setTexture(0, GL_TEXTURE_2D, 0);
    std::vector<uint32_t> out(bytes.size() / 4);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = uint32_t(bytes[i * 4 + 3]) << 24 | uint32_t(bytes[i * 4]) << 16
                 | uint32_t(bytes[i * 4 + 1]) << 8 | bytes[i * 4 + 2];
    return out;
}

// The data folder holds the fixed files scenegen writes: each texture the renderer took is the
// generated one, texel for texel, and none is a stand-in.
TEST_F(RendererGl, TheFixedTexturesAreTheGeneratedSceneFiles)
{
    using Texel = uint32_t (*)(uint32_t, uint32_t);
    const auto white = [](uint32_t, uint32_t) { return 0xFFFFFFFFu; };
    const auto black = [](uint32_t, uint32_t) { return 0xFF000000u; };
    struct Case
    {
        const char* name;
        const _sSerial::_sTexture* texture;
        uint32_t size;
        Texel texel;
    } const cases[] = {
        {"morph map", r().getMorphMap(), scenegen::kMorphMapSize, scenegen::morphTexel},
        {"gamma map", r().getGammaMap(), scenegen::kPlainMapSize, white},
        {"projected light 0", r().getProjectedLightMap(0), scenegen::kLightMapSize,
         scenegen::lightTexel},
        {"projected light 1", r().getProjectedLightMap(1), scenegen::kLightMapSize,
         scenegen::lightTexel},
        {"dummy light", r().getDummyLight(), scenegen::kPlainMapSize, black},
        {"stroke map", r().getStrokeMap(), scenegen::kPlainMapSize, black},
        {"diffuse map", r().getDiffuseMapProxy(), scenegen::kPlainMapSize, scenegen::diffuseTexel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.texture, nullptr);
        ASSERT_EQ(c.texture->width, c.size);
        ASSERT_EQ(c.texture->height, c.size);
        const std::vector<uint32_t> texels = texelsOf(c.texture);
        int wrong = 0;
        for (uint32_t y = 0; y < c.size; ++y)
            for (uint32_t x = 0; x < c.size; ++x)
                wrong += gltest::colourNear(texels[size_t(y) * c.size + x], c.texel(x, y), 1, true)
                             ? 0
                             : 1;
        EXPECT_EQ(wrong, 0);
    }
    // The outline's stroke repeats along the edge and has no mip levels, whatever the file
    // stores (the generated one keeps the texture defaults: mip filter 1, type 1).
    const _sSerial::_sTexture* stroke = r().getStrokeMap();
    EXPECT_EQ(stroke->wrapU, 0);
    EXPECT_EQ(stroke->wrapV, 0);
    EXPECT_EQ(stroke->mipFilter, 3);
    EXPECT_EQ(stroke->textureType, 14);

    // What the tables mean: the sphere map's middle looks straight ahead at the middle of the
    // specular image, its rim at the image's border; the light is brightest in its middle.
    const std::vector<uint32_t> morph = texelsOf(r().getMorphMap());
    const uint32_t m = scenegen::kMorphMapSize;
    EXPECT_NEAR(gltest::channel(morph[size_t(m / 2) * m + m / 2], 16), 0x80, 3);
    EXPECT_NEAR(gltest::channel(morph[size_t(m / 2) * m + m / 2], 8), 0x80, 3);
    EXPECT_EQ(gltest::channel(morph[size_t(m / 2) * m], 16), 0x00);
    EXPECT_EQ(gltest::channel(morph[size_t(m / 2) * m + m - 1], 16), 0xFF);
    const std::vector<uint32_t> light = texelsOf(r().getProjectedLightMap(0));
    const uint32_t l = scenegen::kLightMapSize;
    EXPECT_GT(gltest::channel(light[size_t(l / 2) * l + l / 2], 16), 0xF0);
    EXPECT_EQ(light[0], 0xFF000000u);

    // The diagnostic sphere: a closed unit sphere of rings and segments.
    const _sSerial::_sSceneDatabase* sphere = r().getSphereDatabase();
    ASSERT_NE(sphere, nullptr);
    const _sSerial::_sShapeHeader* header = sphere->getShapeHeader(0);
    ASSERT_NE(header, nullptr);
    EXPECT_FLOAT_EQ(header->BSphere.w, 1.0f);
    ASSERT_GT(header->shape.getSize(), 0);
    EXPECT_EQ(header->shape[0]->displayList->polygonNumber,
              2 * scenegen::kSphereRings * scenegen::kSphereSegments);
}

TEST_F(RendererGl, LightMapProxiesShowTheDummyUntilSwitchedOn)
{
    _sSerial::_sTexture* dummy = r().getDummyLight();
    _sSerial::_sTexture* proxy = r().getLightMapProxy(0);
    ASSERT_NE(dummy, nullptr);
    ASSERT_NE(proxy, nullptr);
    EXPECT_FALSE(r().isEnableProjectionLightmap(0));
    EXPECT_EQ(proxy->glTextureName, dummy->glTextureName);
    _sSerial::_sTexture* a = r().getColorTexture(R::kFB_GLARE_0);
    _sSerial::_sTexture* b = r().getColorTexture(R::kFB_GLARE_1);
    ASSERT_TRUE(r().setLightMap(0, a));
    EXPECT_EQ(proxy->glTextureName, dummy->glTextureName) << "stored, not shown";
    ASSERT_TRUE(r().setEnableProjectionLightmap(0, true));
    EXPECT_TRUE(r().isEnableProjectionLightmap(0));
    EXPECT_EQ(proxy->glTextureName, a->glTextureName);
    r().setLightMap(0, b);
    EXPECT_EQ(proxy->glTextureName, b->glTextureName) << "an enabled proxy follows at once";
    EXPECT_EQ(r().getLightMapProxy(1)->glTextureName, dummy->glTextureName);
    r().setEnableProjectionLightmap(0, false);
    EXPECT_EQ(proxy->glTextureName, dummy->glTextureName);
    EXPECT_TRUE(r().resetLightMap(0));
    EXPECT_FALSE(r().setLightMap(2, a));
    EXPECT_FALSE(r().setEnableProjectionLightmap(2, true));

    // A diffuse file that does not load leaves the proxy as it was.
    const GLuint diffuse = r().getDiffuseMapProxy()->glTextureName;
    EXPECT_FALSE(r().loadDiffuseMap("./no/such/diffuse.efo", 0));
    EXPECT_EQ(r().getDiffuseMapProxy()->glTextureName, diffuse);
    EXPECT_NE(diffuse, 0u);

    _sSerial::_sTexture* gamma = r().getGammaMap();
    r().setGammaMap(a);
    EXPECT_EQ(r().getGammaMap(), a);
    EXPECT_EQ(a->textureType, 14);
    r().resetGammaMap();
    EXPECT_EQ(r().getGammaMap(), gamma);
}

TEST_F(RendererGl, TheStretchViewportChoosesTheFrameSampling)
{
    const _sViewport kept = r().getStretchViewport();
    r().setStretchViewport(0, 0, 962, 768);
    for (R::FRAME_BUFFER f : {R::kFB_FRAME_0, R::kFB_FRAME_1}) {
        EXPECT_EQ(r().getColorTexture(f)->minFilter, 0);
        EXPECT_EQ(r().getColorTexture(f)->magFilter, 0);
    }
    r().setStretchViewport(10, 0, 972, 768); // the size alone counts
    EXPECT_EQ(r().getColorTexture(R::kFB_FRAME_0)->minFilter, 0);
    r().setStretchViewport(0, 0, 800, 600);
    EXPECT_EQ(r().getStretchViewport().width, 800u);
    EXPECT_EQ(r().getStretchViewport().height, 600u);
    for (R::FRAME_BUFFER f : {R::kFB_FRAME_0, R::kFB_FRAME_1})
        EXPECT_EQ(r().getColorTexture(f)->minFilter, 1);
    r().setStretchViewport(kept.x, kept.y, kept.x + kept.width, kept.y + kept.height);
}

// ---- Post effects, drawn straight into the renderer's buffers ----

// Fills columns [x0, x1) of the whole height of fb with the fill shader.
void fillColumns(_sSceneFrameBuffer* fb, uint32_t x0, uint32_t x1, const _sSerial::_sVector4d& c)
{
    cPostEffect::setRenderTarget(fb, false, false);
    const _sViewport v = {x0, 0, x1 - x0, fb->getHeight(), int32_t(fb->getWidth()),
                          int32_t(fb->getHeight())};
    _sRender::setViewport(&v);
    cRenderer::_pInstance->getPostEffect()->fillRenderTarget(c);
    cPostEffect::unloadShader();
}

void fillWhole(_sSceneFrameBuffer* fb, const _sSerial::_sVector4d& c)
{
    fillColumns(fb, 0, fb->getWidth(), c);
}

uint32_t readBuffer(_sSceneFrameBuffer* fb, int x, int y)
{
    _sRender::setRenderTarget(fb, false, true);
    glFinish();
    return gltest::readPixel(x, y);
}

uint32_t argbOf(float r, float g, float b, float a = 1.0f)
{
    auto byte = [](float f) {
        return uint32_t(std::lround(std::min(1.0f, std::max(0.0f, f)) * 255.0f));
    };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Point sampling on a buffer's colour while it lives, so that taps land on texel centres.
struct PointSampled
{
    explicit PointSampled(_sSceneFrameBuffer* fb)
        : texture(static_cast<_sSerial::_sTexture*>(fb->param.pColorTexture)),
          min(texture->minFilter), mag(texture->magFilter)
    {
        texture->minFilter = texture->magFilter = 0;
    }
    ~PointSampled()
    {
        texture->minFilter = min;
        texture->magFilter = mag;
    }
    _sSerial::_sTexture* texture;
    uint8_t min, mag;
};

TEST_F(RendererGl, GlareGenerationAlternatesTheBuffersAndWidensItsTaps)
{
    cPostEffect* effect = r().getPostEffect();
    ASSERT_NE(effect, nullptr);
    _sSceneFrameBuffer* a = r().getFrameBuffer(R::kFB_GLARE_0);
    _sSceneFrameBuffer* b = r().getFrameBuffer(R::kFB_GLARE_1);
    const int W = int(a->getWidth()), half = W / 2, y = int(a->getHeight()) / 2;
    PointSampled pa(a), pb(b);
    // The model: white left of the middle; pass i averages the columns 2 (i + 1) either side.
    auto model = [&](uint32_t passes, int column) {
        std::vector<float> row(static_cast<size_t>(W));
        for (int x = 0; x < W; ++x)
            row[size_t(x)] = x < half ? 1.0f : 0.0f;
        for (uint32_t i = 0; i < passes; ++i) {
            const int off = int(2 * (i + 1));
            std::vector<float> next(row);
            for (int x = off; x + off < W; ++x)
                next[size_t(x)] = 0.5f * (row[size_t(x - off)] + row[size_t(x + off)]);
            row = next;
        }
        return row[size_t(column)];
    };
    for (uint32_t passes : {0u, 1u, 2u}) {
        SCOPED_TRACE(passes);
        fillWhole(a, {0, 0, 0, 1});
        fillWhole(b, {0, 0, 1, 1});
        fillColumns(a, 0, uint32_t(half), {1, 1, 1, 1});
        _sSceneFrameBuffer* result = effect->blurGlareBuffer(a, b, passes);
        cPostEffect::unloadShader();
        EXPECT_EQ(result, passes == 1 ? b : a);
        for (int x = half - 12; x <= half + 12; ++x) {
            const float v = model(passes, x);
            EXPECT_TRUE(gltest::colourNear(readBuffer(result, x, y), argbOf(v, v, v), 2))
                << "column " << x;
        }
    }
}

TEST_F(RendererGl, TheBrightPassAndTheFinishOfTheGlare)
{
    cPostEffect* effect = r().getPostEffect();
    _sSceneFrameBuffer* a = r().getFrameBuffer(R::kFB_GLARE_0);
    _sSceneFrameBuffer* b = r().getFrameBuffer(R::kFB_GLARE_1);
    _sSceneFrameBuffer* source = r().getFrameBuffer(R::kFB_SPECULAR_WORK);
    auto* sourceColour = static_cast<_sSerial::_sTexture*>(source->param.pColorTexture);
    auto* glare = static_cast<_sSerial::_sTexture*>(a->param.pColorTexture);
    // 2 x max(c - 0.8, 0): black, dark and the middle tones stay black.
    struct Bright
    {
        float in, out;
    } const bright[] = {{0.0f, 0.0f}, {0.25f, 0.0f}, {0.75f, 0.0f}, {0.9f, 0.2f}, {1.0f, 0.4f}};
    for (const Bright& row : bright) {
        fillWhole(source, {row.in, row.in, row.in, 1});
        cPostEffect::setRenderTarget(a, false, false);
        effect->pickoutGlaredPixel(sourceColour);
        cPostEffect::unloadShader();
        EXPECT_TRUE(gltest::colourNear(readBuffer(a, 200, 150), argbOf(row.out, row.out, row.out),
                                       2))
            << row.in;
    }
    // g x (1 + (1 + s) x gamma): the dummy light with -1 leaves the glare, the white gamma map
    // (the stand-in) scales it by 2 + s; black stays black.
    struct Finish
    {
        float glare;
        bool gamma;
        float sun, out;
    } const finish[] = {{0.25f, false, -1.0f, 0.25f}, {0.25f, true, 0.0f, 0.5f},
                        {0.25f, true, 0.5f, 0.625f},  {0.0f, true, 0.6f, 0.0f}};
    for (const Finish& row : finish) {
        fillWhole(a, {row.glare, row.glare, row.glare, 1});
        cPostEffect::setRenderTarget(b, false, false);
        effect->finalizeGlareBuffer(glare, row.gamma ? r().getGammaMap() : r().getDummyLight(),
                                    row.sun, 2);
        cPostEffect::unloadShader();
        EXPECT_TRUE(gltest::colourNear(readBuffer(b, 200, 150), argbOf(row.out, row.out, row.out),
                                       2))
            << row.glare << " " << row.sun;
    }
}

// The passes that read a texture texel for texel (a target of its size) sample it by point, a
// quarter of the software renderer's reads for the same picture; a read between texels (the wet
// bend, a stretch) keeps the texture's filter, and every texture keeps its own filters after.
TEST_F(RendererGl, TexelForTexelPassesReadByPointAndTexturesKeepTheirFilters)
{
    cPostEffect* effect = r().getPostEffect();
    _sSceneFrameBuffer* a = r().getFrameBuffer(R::kFB_GLARE_0);
    _sSceneFrameBuffer* b = r().getFrameBuffer(R::kFB_GLARE_1);
    _sSceneFrameBuffer* frame = r().getFrameBuffer(R::kFB_FRAME_0);
    auto colour = [](_sSceneFrameBuffer* fb) {
        return static_cast<_sSerial::_sTexture*>(fb->param.pColorTexture);
    };
    // Which texture fills the viewport: the target's own size from its corner.
    cPostEffect::setRenderTarget(b, false, false);
    EXPECT_TRUE(cPostEffect::fillsViewport(colour(a)));
    EXPECT_FALSE(cPostEffect::fillsViewport(colour(frame)));
    EXPECT_FALSE(cPostEffect::fillsViewport(nullptr));
    const _sViewport moved = {1, 0, b->getWidth(), b->getHeight(), int32_t(b->getWidth()),
                              int32_t(b->getHeight())};
    _sRender::setViewport(&moved);
    EXPECT_FALSE(cPostEffect::fillsViewport(colour(a)));
    const _sViewport smaller = {0, 0, b->getWidth() / 2, b->getHeight(), int32_t(b->getWidth()),
                                int32_t(b->getHeight())};
    _sRender::setViewport(&smaller);
    EXPECT_FALSE(cPostEffect::fillsViewport(colour(a)));

    // After each pass the textures read are linear again, as their buffers are made.
    auto expectLinear = [](const _sSerial::_sTexture* t, const char* pass) {
        _sRender::setActiveTexture(0);
        _sRender::setTexture(0, GL_TEXTURE_2D, t->glTextureName);
        GLint minFilter = 0, magFilter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        _sRender::setTexture(0, GL_TEXTURE_2D, 0);
        EXPECT_EQ(minFilter, GL_LINEAR) << pass;
        EXPECT_EQ(magFilter, GL_LINEAR) << pass;
    };
    ASSERT_EQ(colour(a)->minFilter, 1u);
    _sSceneFrameBuffer* blurred = effect->blurGlareBuffer(a, b, 2);
    cPostEffect::unloadShader();
    expectLinear(colour(a), "glare generation");
    expectLinear(colour(b), "glare generation");
    cPostEffect::setRenderTarget(blurred == a ? b : a, false, false);
    effect->finalizeGlareBuffer(colour(blurred), r().getDummyLight(), -1.0f, 2);
    cPostEffect::unloadShader();
    expectLinear(colour(blurred), "glare finish");
    cPostEffect::setRenderTarget(b, false, false);
    effect->drawTexture(colour(a));
    cPostEffect::unloadShader();
    expectLinear(colour(a), "plain copy");

    // The wet bend reads between texels: half a texel into a white column beside black gives
    // their mean, where a point read would give one of them. u is bent by (0.2 - 0.5) x scale.
    const int W = int(b->getWidth()), H = int(b->getHeight()), column = W / 2;
    fillWhole(a, {0, 0, 0, 1});
    fillColumns(a, uint32_t(column), uint32_t(column + 1), {1, 1, 1, 1});
    _sSceneFrameBuffer* glare = r().getFrameBuffer(R::kFB_SPECULAR_WORK_SMALL);
    fillWhole(glare, {0.2f, 0.2f, 0.0f, 1});
    const float scale = 0.5f / (0.3f * float(W));
    cPostEffect::setRenderTarget(b, false, false);
    // A wet set without the glare term (outside the nine it would be the plain one): 3 adds it.
    ASSERT_TRUE(effect->combine(3, colour(a), colour(glare), nullptr, scale, nullptr, nullptr));
    cPostEffect::unloadShader();
    expectLinear(colour(a), "wet combine");
    // Column + 1 reads half a texel to its left, into the white column: half white, plus the
    // glare's 0.2 in red and green.
    EXPECT_TRUE(gltest::colourNear(readBuffer(b, column + 1, H / 2), argbOf(0.7f, 0.7f, 0.5f), 3))
        << std::hex << readBuffer(b, column + 1, H / 2);
    // Dry, the same source is read where it lies.
    cPostEffect::setRenderTarget(b, false, false);
    ASSERT_TRUE(effect->combine(0, colour(a), colour(glare), nullptr, 0.0f, nullptr, nullptr));
    cPostEffect::unloadShader();
    expectLinear(colour(a), "dry combine");
    EXPECT_TRUE(gltest::colourNear(readBuffer(b, column, H / 2), 0xFFFFFFFFu, 1));
    EXPECT_TRUE(gltest::colourNear(readBuffer(b, column + 1, H / 2), 0xFF000000u, 1));
}

TEST_F(RendererGl, EachCombinerAddsItsTermsAndBlackStaysBlack)
{
    cPostEffect* effect = r().getPostEffect();
    for (uint32_t flags : {0u, 10u, 3u, 20u, 16u, 42u, 35u, 52u, 48u})
        EXPECT_TRUE(effect->isExistCombiner(flags)) << flags;
    EXPECT_FALSE(effect->isExistCombiner(1));
    EXPECT_EQ(effect->getCombinerIndex(1), 9u);
    EXPECT_EQ(effect->getCombinerIndex(52), 16u);
    EXPECT_FALSE(effect->loadShader(20));
    EXPECT_FALSE(effect->loadShader(1000));
    char line[64];
    const char* const definition[] = {
        "#define CV_ENABLE_APPLY_WET_EFFECT 1\r\n",  "#define CV_ENABLE_COMBINE_GLARE 1\r\n",
        "#define CV_ENABLE_COMBINE_SPECULAR 0\r\n",  "#define CV_ENABLE_COMBINE_SHADE 0\r\n",
        "#define CV_ENABLE_CONTROL_GAMMA 0\r\n",     "#define CV_ENABLE_APPLY_SEPIA_EFFECT 0\r\n",
        "#define CV_ENABLE_2DOT5D_BLUR 0\r\n"};
    for (uint32_t bit = 0; bit < 7; ++bit) {
        cPostEffect::getDefinition(3, bit, line, sizeof line);
        EXPECT_STREQ(line, definition[bit]);
    }

    _sSceneFrameBuffer* source = r().getFrameBuffer(R::kFB_SPECULAR_WORK);
    _sSceneFrameBuffer* glare = r().getFrameBuffer(R::kFB_GLARE_0);
    _sSceneFrameBuffer* specular = r().getFrameBuffer(R::kFB_COURSE_SPECULAR);
    _sSceneFrameBuffer* target = r().getFrameBuffer(R::kFB_GLARE_1);
    auto colour = [](_sSceneFrameBuffer* fb) {
        return static_cast<_sSerial::_sTexture*>(fb->param.pColorTexture);
    };
    const float S[3] = {0.4f, 0.2f, 0.1f}, G[3] = {0.2f, 0.2f, 0.2f}, P[3] = {0.1f, 0.3f, 0.0f};
    // The terms as the programs apply them, at texture coordinates (u, v).
    auto model = [&](uint32_t flags, float u, float v) {
        float c[3];
        for (int k = 0; k < 3; ++k) {
            c[k] = S[k];
            if (flags & 2)
                c[k] = std::min(1.0f, c[k] + G[k]);
            if (flags & 4)
                c[k] = std::min(1.0f, c[k] + P[k]);
            if (flags & 8)
                c[k] *= 1.0f - ((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
            if (flags & 16)
                c[k] *= 2.0f - c[k];
        }
        if (flags & 32) {
            const float l = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
            c[0] = std::min(1.0f, 1.07f * l);
            c[1] = 0.74f * l;
            c[2] = 0.43f * l;
        }
        return argbOf(c[0], c[1], c[2]);
    };
    const int W = int(target->getWidth()), H = int(target->getHeight());
    for (uint32_t flags : {0u, 10u, 3u, 20u, 16u, 42u, 35u, 52u, 48u, 1u, 64u | 128u}) {
        SCOPED_TRACE(flags);
        fillWhole(source, {S[0], S[1], S[2], 1});
        fillWhole(glare, {G[0], G[1], G[2], 1});
        fillWhole(specular, {P[0], P[1], P[2], 1});
        cPostEffect::setRenderTarget(target, false, false);
        ASSERT_TRUE(effect->combine(flags, colour(source), colour(glare), colour(specular), 0.0f,
                                    nullptr, nullptr));
        cPostEffect::unloadShader();
        // Outside the nine: the plain combiner.
        const uint32_t terms = effect->isExistCombiner(flags) ? flags : 0u;
        const float u = (float(W / 2) + 0.5f) / float(W), v = (float(H / 2) + 0.5f) / float(H);
        EXPECT_TRUE(gltest::colourNear(readBuffer(target, W / 2, H / 2), model(terms, u, v), 2));
        EXPECT_TRUE(gltest::colourNear(readBuffer(target, 0, 0),
                                       model(terms, 0.5f / float(W), 0.5f / float(H)), 2));
        // A black frame and black glare (and specular) give black.
        fillWhole(source, {0, 0, 0, 1});
        fillWhole(glare, {0, 0, 0, 1});
        fillWhole(specular, {0, 0, 0, 1});
        cPostEffect::setRenderTarget(target, false, false);
        effect->combine(flags, colour(source), colour(glare), colour(specular), 0.5f, nullptr,
                        nullptr);
        cPostEffect::unloadShader();
        EXPECT_TRUE(gltest::colourNear(readBuffer(target, W / 2, H / 2), 0xFF000000u, 1));
        EXPECT_TRUE(gltest::colourNear(readBuffer(target, 3, 3), 0xFF000000u, 1));
    }

    // Wet: the source is read where the glare bends it, (0.2 - 0.5) x 0.5 to the left; without
    // an offset the inset is ignored, with one the coordinates run from inset + offset.
    {
        PointSampled point(source);
        fillWhole(source, {0, 0, 1, 1});
        fillColumns(source, 0, source->getWidth() / 2, {1, 0, 0, 1});
        fillWhole(glare, {G[0], G[1], G[2], 1});
        cPostEffect::setRenderTarget(target, false, false);
        effect->combine(3, colour(source), colour(glare), colour(specular), 0.5f, nullptr, nullptr);
        cPostEffect::unloadShader();
        // u = 0.6 reads u = 0.45 (red) plus the glare; u = 0.7 reads 0.55 (blue).
        EXPECT_TRUE(gltest::colourNear(readBuffer(target, int(0.6f * W), H / 2),
                                       argbOf(1.0f, 0.2f, 0.2f), 2));
        EXPECT_TRUE(gltest::colourNear(readBuffer(target, int(0.7f * W), H / 2),
                                       argbOf(0.2f, 0.2f, 1.0f), 2));
        const _sSerial::_sVectorStruct2d offset = {0.25f, 0.0f}, inset = {0.0f, 0.0f};
        cPostEffect::setRenderTarget(target, false, false);
        effect->combine(0, colour(source), colour(glare), colour(specular), 0.0f, nullptr, &inset);
        EXPECT_TRUE(gltest::colourNear(readBuffer(target, int(0.4f * W), H / 2), 0xFFFF0000u, 2));
        cPostEffect::setRenderTarget(target, false, false);
        effect->combine(0, colour(source), colour(glare), colour(specular), 0.0f, &offset, &inset);
        cPostEffect::unloadShader();
        // Shifted by a quarter: x = 0.4 W reads u = 0.65.
        EXPECT_TRUE(gltest::colourNear(readBuffer(target, int(0.4f * W), H / 2), 0xFF0000FFu, 2));
    }
}

TEST_F(RendererGl, DepthOfFieldBlursByDepthAndKeepsAlpha)
{
    cPostEffect* effect = r().getPostEffect();
    _sSceneFrameBuffer* frame = r().getFrameBuffer(R::kFB_FRAME_0);
    _sSceneFrameBuffer* work1 = r().getFrameBuffer(R::kFB_SPECULAR_0);
    _sSceneFrameBuffer* work2 = r().getFrameBuffer(R::kFB_SPECULAR_1);
    const int W = int(frame->getWidth()), H = int(frame->getHeight()), half = W / 2;
    // Red left, blue right, alpha 0.5; depth 0 in the lower half and 1 in the upper half.
    fillWhole(frame, {0, 0, 1, 0.5f});
    fillColumns(frame, 0, uint32_t(half), {1, 0, 0, 0.5f});
    _sRender::setRenderTarget(frame, false, true);
    _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_ZBUFFER, _sSceneState::kCMP_LESSEQUAL, true);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, W, H / 2);
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glScissor(0, H / 2, W, H - H / 2);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // alpha = clamp(1 x depth + 0): sharp near, the blurred copy far.
    effect->processDOF(frame, work1, work2, 1.0f, 0.0f, 8.0f / float(W));
    cPostEffect::unloadShader();
    const int nearRow = H / 4, farRow = 3 * H / 4;
    EXPECT_TRUE(gltest::colourNear(readBuffer(frame, half - 1, nearRow), 0xFFFF0000u, 1));
    EXPECT_TRUE(gltest::colourNear(readBuffer(frame, half, nearRow), 0xFF0000FFu, 1));
    // Far, the edge is mixed; away from it the colour stays.
    for (int x : {half - 1, half}) {
        const uint32_t mixed = readBuffer(frame, x, farRow);
        EXPECT_GT(gltest::channel(mixed, 16), 40) << x;
        EXPECT_GT(gltest::channel(mixed, 0), 40) << x;
    }
    EXPECT_TRUE(gltest::colourNear(readBuffer(frame, half / 2, farRow), 0xFFFF0000u, 2));
    EXPECT_TRUE(gltest::colourNear(readBuffer(frame, half + half / 2, farRow), 0xFF0000FFu, 2));
    EXPECT_NEAR(gltest::channel(readBuffer(frame, half, farRow), 24), 128, 2) << "alpha kept";
}

TEST_F(RendererGl, TheSpecularMorphReadsWhereTheTablePointsAndFillsFill)
{
    cPostEffect* effect = r().getPostEffect();
    _sSceneFrameBuffer* a = r().getFrameBuffer(R::kFB_SPECULAR_0);
    _sSceneFrameBuffer* b = r().getFrameBuffer(R::kFB_SPECULAR_WORK);
    _sSceneFrameBuffer* c = r().getFrameBuffer(R::kFB_SPECULAR_WORK_SMALL);
    _sSceneFrameBuffer* table = r().getFrameBuffer(R::kFB_COURSE_SPECULAR);
    auto* tableColour = static_cast<_sSerial::_sTexture*>(table->param.pColorTexture);
    struct Row
    {
        float u, v;
        uint32_t out;
    } const rows[] = {{0.25f, 0.75f, 0xFFFF0000u}, {0.75f, 0.25f, 0xFF00FF00u}};
    for (const Row& row : rows) {
        fillWhole(a, {0, 1, 0, 1});
        fillColumns(a, 0, a->getWidth() / 2, {1, 0, 0, 1});
        fillWhole(table, {row.u, row.v, 0, 1});
        effect->morphSpherically(a, b, c, tableColour);
        cPostEffect::unloadShader();
        // Every texel of the table points at one place: the whole map takes its colour.
        for (int x : {10, int(a->getWidth()) - 10})
            EXPECT_TRUE(gltest::colourNear(readBuffer(a, x, 100), row.out, 2)) << row.u << " " << x;
        EXPECT_TRUE(gltest::colourNear(readBuffer(c, 5, 5), row.out, 2));
    }
    // Fill writes its colour, alpha included.
    _sSceneFrameBuffer* glare = r().getFrameBuffer(R::kFB_GLARE_0);
    cPostEffect::setRenderTarget(glare, false, false);
    r().fillRenderTarget(_sSerial::_sVector4d(0.2f, 0.4f, 0.6f, 0.8f));
    EXPECT_TRUE(gltest::colourNear(readBuffer(glare, 7, 9), argbOf(0.2f, 0.4f, 0.6f, 0.8f), 1,
                                   true));
    _sRender::setRenderTarget(nullptr, true, true);
}

// The default chain: the frame glared and combined with glare and shade (flags 10) into the
// after-effect buffer, stretched with specular and gamma (flags 20). A black scene stays black.
TEST_F(RendererGl, TheDefaultChainGlaresShadesAndLiftsTheFrameAndBlackStaysBlack)
{
    ASSERT_EQ(r().getCombinerFlag(), 10u);
    ASSERT_EQ(r().getStretchCombinerFlag(), 20u);
    fillWhole(r().getFrameBuffer(R::kFB_COURSE_SPECULAR), {0, 0, 0, 1});
    _sRender::setRenderTarget(nullptr, true, true);
    r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(0xFF000000u));
    frame();
    frame();
    for (int xy : {2, 128, 250})
        EXPECT_TRUE(gltest::colourNear(gltest::readPixel(xy, xy), 0xFF000000u, 1)) << xy;
    // 0.94 grey: the bright pass gives 2 (c - 0.8) everywhere, the glare adds it (1 at the
    // centre), the shade halves the corners, gamma lifts c to c (2 - c).
    r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(0xFFF0F0F0u));
    frame();
    frame();
    const float grey = 240.0f / 255.0f;
    const float bright = 2.0f * (grey - 0.8f);
    const float centre = std::min(1.0f, grey + bright);
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(128, 128), argbOf(centre, centre, centre),
                                   3));
    const float corner = std::min(1.0f, grey + bright) * 0.5f;
    const float lifted = corner * (2.0f - corner);
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(0, 0), argbOf(lifted, lifted, lifted), 4));
    r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(0xE6000000u));
}

// Depth into colour: the driver's copy when it lists it, else the plain combiner reading a copy
// of the depth; red carries the depth either way.
TEST_F(RendererGl, DepthIsCopiedIntoTheColour)
{
    cPostEffect* effect = r().getPostEffect();
    // Without stencil the driver refuses its copy and the program serves; the frame (962 x 768,
    // with stencil) takes the driver's copy where it is listed.
    for (R::FRAME_BUFFER which : {R::kFB_SPECULAR_0, R::kFB_FRAME_0}) {
        SCOPED_TRACE(which);
        _sSceneFrameBuffer* target = r().getFrameBuffer(which);
        const int W = int(target->getWidth()), H = int(target->getHeight());
        fillWhole(target, {1, 0, 1, 1});
        cPostEffect::setRenderTarget(target, false, false);
        _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_ZBUFFER, _sSceneState::kCMP_LESSEQUAL,
                               true);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, W / 2, H);
        glClearDepth(0.25);
        glClear(GL_DEPTH_BUFFER_BIT);
        glScissor(W / 2, 0, W - W / 2, H);
        glClearDepth(0.75);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glClearDepth(1.0);
        _sRender::setDepthMode(_sSceneState::kDEPTHBUFFER_NONE, _sSceneState::kCMP_ALWAYS, false);
        effect->copyDepth2Color(uint32_t(W), uint32_t(H));
        cPostEffect::unloadShader();
        EXPECT_NEAR(gltest::channel(readBuffer(target, W / 4, H / 2), 16), 64, 2);
        EXPECT_NEAR(gltest::channel(readBuffer(target, 3 * W / 4, H / 2), 16), 191, 2);
        // Rows past 512 come with the second copy.
        if (H > 512) {
            EXPECT_NEAR(gltest::channel(readBuffer(target, W / 4, 600), 16), 64, 2);
        }
    }
    _sRender::setRenderTarget(nullptr, true, true);
}

// A stretched rectangle with the current shader: x 0 to 1 and y from -1 to 0 is the lower right
// quarter; the moved texture copy reads the coordinates it is given.
TEST_F(RendererGl, StretchedAndMovedRectanglesLandWhereTheyAreGiven)
{
    cPostEffect* effect = r().getPostEffect();
    _sSceneFrameBuffer* source = r().getFrameBuffer(R::kFB_SPECULAR_WORK);
    _sSceneFrameBuffer* target = r().getFrameBuffer(R::kFB_GLARE_1);
    const int W = int(target->getWidth()), H = int(target->getHeight());
    fillWhole(source, {0, 0, 1, 1});
    fillColumns(source, 0, source->getWidth() / 2, {1, 0, 0, 1});
    auto* colour = static_cast<_sSerial::_sTexture*>(source->param.pColorTexture);
    cPostEffect::setRenderTarget(target, false, false);
    effect->drawTexture(colour); // the plain combiner stays current with the source bound
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    effect->stretchRectangle(0.0f, 0.0f, 0.25f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    cPostEffect::unloadShader();
    EXPECT_TRUE(gltest::colourNear(readBuffer(target, 3 * W / 4, H / 4), 0xFFFF0000u, 2));
    EXPECT_TRUE(gltest::colourNear(readBuffer(target, W / 4, H / 4), 0xFF000000u, 1));
    EXPECT_TRUE(gltest::colourNear(readBuffer(target, 3 * W / 4, 3 * H / 4), 0xFF000000u, 1));
    // Moved by half a screen to the left, reading the right half: blue from the left edge.
    cPostEffect::setRenderTarget(target, false, false);
    effect->drawTexture(colour, -0.5f, 0.0f, {0.6f, 0.0f}, {1.0f, 1.0f});
    cPostEffect::unloadShader();
    EXPECT_TRUE(gltest::colourNear(readBuffer(target, W / 8, H / 2), 0xFF0000FFu, 2));
    _sRender::setRenderTarget(nullptr, true, true);
}

// The suite's renderer ends here and must leave nothing behind in GL; it is made again for the
// cases that follow.
TEST_F(RendererGl, TerminateGivesEveryGlObjectBack)
{
    std::vector<GLuint> textures, objects;
    for (_sSerial::_sTexture* texture : r().getCreatedTextures())
        textures.push_back(texture->glTextureName);
    for (uint32_t i = 0; i < R::kFRAME_BUFFERS; ++i)
        if (r().getFrameBuffer(R::FRAME_BUFFER(i))->fbo != 0)
            objects.push_back(r().getFrameBuffer(R::FRAME_BUFFER(i))->fbo);
    EXPECT_GE(textures.size(), 23u); // 23 of the targets
    // The fixed textures, from the data folder's scene databases.
    for (_sSerial::_sTexture* texture : {r().getMorphMap(), r().getGammaMap(), r().getDummyLight(),
                                         r().getStrokeMap(), r().getProjectedLightMap(0)})
        textures.push_back(texture->glTextureName);
    EXPECT_GE(objects.size(), 15u);
    for (GLuint name : textures)
        EXPECT_TRUE(glIsTexture(name));
    r().terminate();
    for (GLuint name : textures)
        EXPECT_FALSE(glIsTexture(name)) << name;
    for (GLuint name : objects)
        EXPECT_FALSE(glIsFramebufferEXT(name)) << name;
    EXPECT_EQ(_sSceneManager::get(12), nullptr);
    EXPECT_EQ(_sSceneManager::get(1), &s_rendererSuite->engine); // the engine's manager stays
    EXPECT_EQ(r().getPass(4), nullptr);
    EXPECT_TRUE(remake());
}

} // namespace

namespace {

// Where a world point lands in the window through the suite camera and the final stretch.
std::pair<int, int> framePixel(const _sSerial::_sVector3d& p)
{
    _sSerial::_sMatrix44 viewProjection;
    viewProjection.setMul(s_rendererSuite->camera.mProjection, s_rendererSuite->camera.mView);
    const _sSerial::_sVector4d clip = viewProjection.transform({p.x, p.y, p.z, 1.0f});
    return {int((clip.x / clip.w + 1.0f) * 0.5f * float(gltest::kWindowWidth)),
            int((clip.y / clip.w + 1.0f) * 0.5f * float(gltest::kWindowHeight))};
}

// An entry of the culler over one model.
struct CullerEntry
{
    explicit CullerEntry(_sModel* m) : model(m)
    {
        query.initialize(2);
        entry.modelLists.push_back({&model, 1});
        entry.pQuery = &query;
    }
    _sModel* model;
    cOcclusionQuery query;
    cOcclusionCuller::Entry entry{};
};

} // namespace

// The culler runs at the start of pass 12 with the frame's camera: the entries the course adds
// every frame are drawn as proxies, and those whose queries counted samples are queued into the
// frame. A quad behind a nearer one counts none and is not queued; one beside it is drawn.
TEST_F(RendererGl, TheCullerQueuesIntoTheFrameOnlyEntriesWithSamples)
{
    PlainCombiners plain(r());
    r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(0xFF000000u));
    constexpr uint32_t kWall = 0xFF2060A0u, kHidden = 0xFFA02020u, kAside = 0xFF20A040u;
    scenegen::SceneSpec spec = rendergl::quadScene(
        {{"ef", {}, {0}, 0xFFFFFFFFu, 0, 1.0f}, {"ef", {}, {1}, 0xFFFFFFFFu, 0, 1.0f},
         {"ef", {}, {2}, 0xFFFFFFFFu, 0, 1.0f}},
        {kWall, kHidden, kAside});
    rendergl::Scene scene(spec);
    ASSERT_NE(scene.db, nullptr);
    r().getShaderGroupManager()->attachShaderGroup(scene.db, nullptr);
    // The proxies are the headers' 2-unit boxes: the wall's covers the hidden one's box as the
    // camera (at (0, 2, 10)) sees it.
    CullerEntry wall(scene.model(0, 0.0f, 1.2f, 4.0f));
    CullerEntry hidden(scene.model(1, 0.0f, 0.0f, -4.0f));
    CullerEntry aside(scene.model(2, 6.0f, 0.0f, -4.0f));
    cOcclusionCuller* culler = r().getOcclusionCuller();
    ASSERT_NE(culler, nullptr);
    for (int round = 0; round < 4; ++round) {
        r().beginUpdate();
        r().endUpdate();
        r().beginDraw();
        for (CullerEntry* e : {&hidden, &wall, &aside})
            EXPECT_GT(culler->addEntry(&e->entry), 0u);
        r().endDraw();
        _sScene::execute();
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
    }
    EXPECT_EQ(hidden.entry.ulVisibleSamples, 0u);
    EXPECT_GT(wall.entry.ulVisibleSamples, 15u);
    EXPECT_GT(aside.entry.ulVisibleSamples, 0u);
    EXPECT_EQ(culler->getVisibleEntryNumber(), 2u);
    EXPECT_EQ(culler->getVisibleModelNumber(), 2u);
    EXPECT_EQ(culler->getEntryNumber(), 0u) << "entries live for one frame";
    const auto [wx, wy] = framePixel({0.0f, 1.2f, 4.0f});
    const auto [ax, ay] = framePixel({6.0f, 0.0f, -4.0f});
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(wx, wy), kWall, 2));
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(ax, ay), kAside, 2));

    // Not added again: nothing is queued.
    frame();
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(ax, ay), 0xFF000000u, 2));
    r().getShaderGroupManager()->detachShaderGroup(scene.db);
    r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(0xE6000000u));
}

// The back mirror: pass 5 draws with the renderer's back-mirror camera, whose projection turns x
// over, into the after-effect buffer over the composed frame, in the mirror's rectangle at the
// top of the layout; the stretch takes it to the window. A quad left of the mirror camera's view
// shows on the right of the mirror; with the mirror off nothing is there.
TEST_F(RendererGl, TheBackMirrorShowsItsSceneTurnedOverInItsRectangle)
{
    PlainCombiners plain(r());
    r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(0xFF000000u));
    constexpr uint32_t kQuad = 0xFFC04020u;
    scenegen::SceneSpec spec =
        rendergl::quadScene({{"ef", {}, {0}, 0xFFFFFFFFu, 0, 1.0f}}, {kQuad});
    spec.shapeLooks[0].cullMode = 2;
    rendergl::Scene scene(spec);
    ASSERT_NE(scene.db, nullptr);
    r().getShaderGroupManager()->attachShaderGroup(scene.db, nullptr);
    _sCamera* mirror = r().getBackMirrorCamera();
    const _sCamera saved = *mirror;
    mirror->vEye = {0.0f, 0.0f, 10.0f};
    mirror->vTarget = {0.0f, 0.0f, 0.0f};
    mirror->vUp = {0.0f, 1.0f, 0.0f};
    mirror->setLookAt();
    // The quad a little left of the mirror camera's view axis, within its narrow field.
    _sModel* quad = scene.model(0, -1.0f, 0.0f, 0.0f);
    _sSerial::_sMatrix44 viewProjection;
    viewProjection.setMul(mirror->mProjection, mirror->mView);
    const _sSerial::_sVector4d clip = viewProjection.transform({-1.0f, 0.0f, 0.0f, 1.0f});
    const float ndcX = clip.x / clip.w, ndcY = clip.y / clip.w;
    ASSERT_GT(ndcX, 0.05f) << "the mirror's projection turns x over";
    ASSERT_LT(ndcX, 0.9f);
    _sViewport vp;
    r().getPass(5)->getViewport(&vp);
    // Mirror coordinates to the window: the viewport has a top-left origin on the 962 x 768
    // after-effect buffer, which the stretch spreads over the whole window.
    const auto at = [&](float x, float y) {
        const float bx = float(vp.x) + (x + 1.0f) * 0.5f * float(vp.width);
        const float by = float(vp.y) + (1.0f - y) * 0.5f * float(vp.height);
        return std::pair<int, int>{int(bx * float(gltest::kWindowWidth) / 962.0f),
                                   int((768.0f - by) * float(gltest::kWindowHeight) / 768.0f)};
    };
    const auto [qx, qy] = at(ndcX, ndcY);
    const auto [px, py] = at(-ndcX, ndcY);
    const auto mirrorFrame = [&](bool on) {
        r().setEnableDrawBackMirror(on);
        for (int round = 0; round < 2; ++round) {
            r().beginUpdate();
            r().endUpdate();
            r().beginDraw();
            if (r().getPass(5)->isBeginPacketList())
                r().getPass(5)->addModel(quad);
            r().endDraw();
            _sScene::execute();
            glFinish();
            _sRender::setRenderTarget(nullptr, true, true);
        }
    };
    mirrorFrame(true);
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(qx, qy), kQuad, 2))
        << std::hex << gltest::readPixel(qx, qy) << " at " << std::dec << qx << ", " << qy;
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(px, py), 0xFF000000u, 2)) << "unmirrored";
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(128, 128), 0xFF000000u, 2))
        << "the frame below the mirror";
    mirrorFrame(false);
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(qx, qy), 0xFF000000u, 2)) << "mirror off";
    *mirror = saved;
    r().getShaderGroupManager()->detachShaderGroup(scene.db);
    r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(0xE6000000u));
}

// Model objects hand the textures they load to the renderer's pre-loader while it runs.
TEST_F(RendererGl, ModelObjectsPreloadTheirTexturesThroughTheRenderer)
{
    ASSERT_EQ(cModelObject::s_pCacheTextureHook, &cRenderer::cacheTexture);
    rendergl::Scene scene(rendergl::quadScene({{"ef", {}, {0}}}, {0xFF204060u}));
    ASSERT_NE(scene.db, nullptr);
    const uint64_t before = cRenderer::s_ulCachedTextures;
    cModelObject object;
    ASSERT_TRUE(object.load(scene.db, nullptr, nullptr));
    EXPECT_GT(cRenderer::s_ulCachedTextures, before);
    object.destroy();
}

// The renderer's spare texture stands in for empty texture slots while header copies make their
// lists, and the slots are empty again afterwards.
TEST_F(RendererGl, TheSpareTextureStandsInForEmptySlotsOfHeaderCopies)
{
    _sSerial::_sTexture* spare = r().getSpareTexture();
    ASSERT_NE(spare, nullptr);
    EXPECT_STREQ(spare->name.getText(), "_user_padding");
    EXPECT_EQ(spare->glTextureName, r().getDummyLight()->glTextureName);
    ASSERT_NE(cResourceDuplicator::s_pSpareTextureHook, nullptr);
    EXPECT_EQ(cResourceDuplicator::s_pSpareTextureHook(), spare);
    scenegen::SceneSpec spec = rendergl::quadScene({{"ef", {}, {0}}}, {0xFF204060u});
    spec.stateTextures = {{0, 7}}; // unit 1 empty
    rendergl::Scene scene(spec);
    ASSERT_NE(scene.db, nullptr);
    _sSerial::_sShapeHeader* copy =
        cResourceDuplicator::cloneShapeHeader(scene.db->getShapeHeader(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->opaqueShapeNumber + copy->transparentShapeNumber, 1) << "made its lists";
    EXPECT_EQ(scene.state(0)->texture[1], nullptr);
    copy->unlink();
}
