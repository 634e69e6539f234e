// The renderer's developer aids under Xvfb: bounding spheres queued into the frame at their place
// and size for one frame, the display of a chosen buffer over the window while Control is held
// (F1, F2 and the keys 1 to 5, first match winning), the switch of the text overlay, and the
// stencil dump of a frame buffer. The renderer starts in a data folder of the suite's own: the
// build's programs and a generated "Sphere.efo" (a flat square stands in for the sphere).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cRenderer.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/race/camera/DevInput.h"
#include "tests/render/gl/RenderGlSupport.h"

namespace {

constexpr uint32_t kSphereColour = 0xFF20C040u;

struct DiagnosticSuite
{
    _sSceneManager engine;
    _sCamera camera;
    cRenderer renderer;
    std::string folder;
    bool made = false;
};
DiagnosticSuite* s_diag = nullptr;

std::string makeFolder()
{
    char pattern[] = "/tmp/renderer_diag_XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? std::string(made) : std::string();
}

class RendererDiagnosticGl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        gltest::SuiteShaders::startSuite();
        s_lender = new gltest::SuiteShaders();
        s_lender->lend();
        s_diag = new DiagnosticSuite();
        s_diag->engine.initialize(1);
        _sCamera& c = s_diag->camera;
        c.vEye = {0, 0, 10};
        c.vTarget = {0, 0, 0};
        c.vUp = {0, 1, 0};
        c.setLookAt();
        c.setPerspective(0.8f, 962.0f / 768.0f, 1.0f, 200.0f);
        s_diag->folder = makeFolder();
        const std::string& f = s_diag->folder;
        if (f.empty() || mkdir((f + "/data").c_str(), 0700) != 0
            || mkdir((f + "/data/RENDERER").c_str(), 0700) != 0
            || symlink(RC_RENDER_DATA "/data/Shader", (f + "/data/Shader").c_str()) != 0)
            return;
        // One unit square of an effect colour.
        scenegen::SceneSpec spec =
            rendergl::quadScene({{"ef", {}, {0}, 0xFFFFFFFFu, 0, 1.0f}}, {kSphereColour});
        spec.shapeLooks[0].cullMode = 2;
        if (!scenegen::writeFile(f + "/data/RENDERER/Sphere.efo", scenegen::writeScene(spec)))
            return;
        start();
    }
    // Initializes the suite's renderer in the suite's folder, the plain combiners set.
    static bool start()
    {
        s_diag->made = false;
        char cwd[4096];
        const bool saved = getcwd(cwd, sizeof cwd) != nullptr;
        if (chdir(s_diag->folder.c_str()) == 0) {
            cRenderer::_pInstance = &s_diag->renderer;
            s_diag->made = s_diag->renderer.initialize(&s_diag->engine, &s_diag->camera);
            if (saved && chdir(cwd) != 0)
                s_diag->made = false;
        }
        s_diag->renderer.setCombinerFlag(0);
        s_diag->renderer.setStretchCombinerFlag(0);
        return s_diag->made;
    }
    static void TearDownTestSuite()
    {
        s_diag->renderer.terminate();
        cRenderer::_pInstance = nullptr;
        s_diag->engine.terminate();
        if (!s_diag->folder.empty()) {
            const std::string command = "rm -rf '" + s_diag->folder + "'";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
        delete s_diag;
        s_diag = nullptr;
        s_lender->giveBack();
        delete s_lender;
        s_lender = nullptr;
        gltest::SuiteShaders::endSuite();
    }
    static inline gltest::SuiteShaders* s_lender = nullptr;

    void SetUp() override { ASSERT_TRUE(s_diag->made); }

    cRenderer& r() { return s_diag->renderer; }

    // One frame; `during` runs between beginDraw and endDraw.
    template <class F>
    void frame(F during)
    {
        r().beginUpdate();
        r().endUpdate();
        r().beginDraw();
        during();
        r().endDraw();
        _sScene::execute();
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
    }
    void frame()
    {
        frame([] {});
    }

    // Where a world point lands in the window.
    static std::pair<int, int> windowPixel(const _sSerial::_sVector3d& p)
    {
        _sSerial::_sMatrix44 viewProjection;
        viewProjection.setMul(s_diag->camera.mProjection, s_diag->camera.mView);
        const _sSerial::_sVector4d clip = viewProjection.transform({p.x, p.y, p.z, 1.0f});
        return {int((clip.x / clip.w + 1.0f) * 0.5f * float(gltest::kWindowWidth)),
                int((clip.y / clip.w + 1.0f) * 0.5f * float(gltest::kWindowHeight))};
    }
};

TEST_F(RendererDiagnosticGl, SpheresShowForOneFrameAtTheirPlaceAndSize)
{
    ASSERT_TRUE(r().hasDiagnosticSpheres());
    r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(0xFF000000u));
    EXPECT_FALSE(r().drawBoundingSphere(nullptr));
    // A sphere of radius 2 at (3, 0, 0): its square covers x from 1 to 5.
    const _sSerial::_sVector4d sphere(3.0f, 0.0f, 0.0f, 2.0f);
    frame([&] { EXPECT_TRUE(r().drawBoundingSphere(&sphere)); });
    frame([&] {
        EXPECT_TRUE(r().drawBoundingSphere(&sphere));
        EXPECT_EQ(r().getQueuedSphereNumber(), 1u);
    });
    EXPECT_EQ(r().getQueuedSphereNumber(), 0u) << "the draw empties the queue";
    const auto [ix, iy] = windowPixel({4.5f, 1.5f, 0.0f});
    const auto [cx, cy] = windowPixel({3.0f, 0.0f, 0.0f});
    const auto [ox, oy] = windowPixel({0.5f, 0.0f, 0.0f});
    const auto [ax, ay] = windowPixel({3.0f, 2.5f, 0.0f});
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(cx, cy), kSphereColour, 2));
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(ix, iy), kSphereColour, 2)) << "scaled by w";
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(ox, oy), 0xFF000000u, 2)) << "left of it";
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(ax, ay), 0xFF000000u, 2)) << "above it";
    frame();
    frame();
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(cx, cy), 0xFF000000u, 2))
        << "a sphere not asked for again is gone";

    // 128 a frame.
    frame([&] {
        for (int i = 0; i < 128; ++i)
            ASSERT_TRUE(r().drawBoundingSphere(&sphere)) << i;
        EXPECT_FALSE(r().drawBoundingSphere(&sphere));
        EXPECT_EQ(r().getPass(12)->getPacketNumber(), 0u) << "queued by the end of the draw";
    });
    frame([&] { EXPECT_TRUE(r().drawBoundingSphere(&sphere)); });
}

TEST_F(RendererDiagnosticGl, ControlShowsTheChosenBufferAndF1AloneTogglesTheTextOverlay)
{
    r().getPass(12)->setBackgroundColor(_sSerial::_sColor8(0xFF000000u));
    cameratest::DevInput input;
    struct Case
    {
        const char* name;
        std::vector<unsigned> keys;
        int buffer; // -1: none
    };
    const Case cases[] = {
        {"control alone", {XK_Control_L}, -1},
        {"F1", {XK_Control_L, XK_F1}, cRenderer::kFB_SPECULAR_0},
        {"F2", {XK_Control_R, XK_F2}, cRenderer::kFB_SPECULAR_1},
        {"F1 before 1", {XK_Control_L, XK_F1, '1'}, cRenderer::kFB_SPECULAR_0},
        {"1", {XK_Control_L, '1'}, cRenderer::kFB_SHADOWMAP_0},
        {"2", {XK_Control_L, '2'}, cRenderer::kFB_SHADOWMAP_1},
        {"3", {XK_Control_L, '3'}, cRenderer::kFB_COURSE_SPECULAR},
        {"4", {XK_Control_L, '4'}, cRenderer::kFB_GLARE_0},
        {"5", {XK_Control_L, '5'}, cRenderer::kFB_GLARE_1},
        {"1 without control", {'1'}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input.releaseAll();
        for (unsigned key : c.keys)
            input.key(key, true);
        input.poll(0, 0);
        frame();
        EXPECT_EQ(r().getDiagnosticTexture(),
                  c.buffer < 0 ? nullptr
                               : r().getColorTexture(cRenderer::FRAME_BUFFER(c.buffer)));
    }

    // Shadow map 0 over the window: pass 18 clears it white every frame.
    input.releaseAll();
    input.key(XK_Control_L, true);
    input.key('1', true);
    input.poll(0, 0);
    frame();
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(128, 128), 0xFFFFFFFFu, 2, true));
    input.releaseAll();
    input.poll(0, 0);
    frame();
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(128, 128), 0xFF000000u, 2))
        << "the frame again once Control is let go";

    // F1 pressed without Control switches the clearing of the text overlay; held, it does not
    // switch again; with Control it chooses a buffer and leaves the switch.
    const bool before = r().isTextOverlayCleared();
    input.key(XK_F1, true);
    input.poll(0, 0);
    frame();
    EXPECT_NE(r().isTextOverlayCleared(), before);
    input.poll(0, 0);
    frame();
    EXPECT_NE(r().isTextOverlayCleared(), before) << "held";
    input.releaseAll();
    input.poll(0, 0);
    input.key(XK_Control_L, true);
    input.key(XK_F1, true);
    input.poll(0, 0);
    frame();
    EXPECT_NE(r().isTextOverlayCleared(), before) << "with control";
    input.releaseAll();
    input.poll(0, 0);
    input.key(XK_F1, true);
    input.poll(0, 0);
    frame();
    EXPECT_EQ(r().isTextOverlayCleared(), before) << "pressed again";
    input.releaseAll();
    input.poll(0, 0);
    frame();
}

TEST_F(RendererDiagnosticGl, TerminateReleasesTheSpheres)
{
    ASSERT_TRUE(r().hasDiagnosticSpheres());
    ASSERT_NE(r().getSphereDatabase(), nullptr);
    const GLuint texture = r().getSphereDatabase()->getTexture(0)->glTextureName;
    EXPECT_TRUE(glIsTexture(texture));
    r().terminate();
    EXPECT_FALSE(r().hasDiagnosticSpheres());
    EXPECT_EQ(r().getSphereDatabase(), nullptr);
    EXPECT_FALSE(glIsTexture(texture)) << "the sphere file is destroyed";
    const _sSerial::_sVector4d sphere(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_FALSE(r().drawBoundingSphere(&sphere));
    EXPECT_TRUE(start());
    EXPECT_TRUE(r().hasDiagnosticSpheres());
}

// The suite's folder holds only the sphere of the fixed files: every other one is named once on
// standard error and stands in as a 1 x 1 texture, white, the dummy light black.
TEST_F(RendererDiagnosticGl, MissingFixedFilesAreNamedOnceAndStandInAsPlainTextures)
{
    r().terminate();
    testing::internal::CaptureStderr();
    const bool made = start();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(made);
    const struct
    {
        const char* path;
        const _sSerial::_sTexture* texture;
        uint32_t texel;
    } files[] = {
        {"./data/CAR/morphmap.efo", r().getMorphMap(), 0xFFFFFFFFu},
        {"./data/RENDERER/GammaTable.efo", r().getGammaMap(), 0xFFFFFFFFu},
        {"./data/CAR/hdlit2.efo", r().getProjectedLightMap(0), 0xFFFFFFFFu},
        {"./data/CAR/dummyLight.efo", r().getDummyLight(), 0xFF000000u},
        {"./data/CHARACTER/drawline.efo", r().getStrokeMap(), 0xFFFFFFFFu},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.path);
        const size_t at = err.find(file.path);
        ASSERT_NE(at, std::string::npos) << err;
        EXPECT_EQ(err.find(file.path, at + 1), std::string::npos) << "named once";
        ASSERT_NE(file.texture, nullptr);
        EXPECT_EQ(file.texture->width, 1u);
        EXPECT_EQ(file.texture->height, 1u);
        uint8_t rgba[4] = {};
        _sRender::setTexture(0, GL_TEXTURE_2D, file.texture->glTextureName);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        _sRender::setTexture(0, GL_TEXTURE_2D, 0);
        const uint32_t got =
            uint32_t(rgba[3]) << 24 | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
        EXPECT_EQ(got, file.texel);
    }
    EXPECT_NE(err.find("./data/RENDERER/diffuse.efo"), std::string::npos) << err;
    EXPECT_EQ(err.find("Sphere.efo"), std::string::npos) << "the sphere is in the folder";
    // The stroke map's stand-in samples as the file would: repeated, without mip levels (a
    // plain stand-in is made clamped).
    const _sSerial::_sTexture* stroke = r().getStrokeMap();
    EXPECT_EQ(stroke->wrapU, 0);
    EXPECT_EQ(stroke->wrapV, 0);
    EXPECT_EQ(stroke->mipFilter, 3);
    EXPECT_EQ(stroke->textureType, 14);
    EXPECT_EQ(r().getDummyLight()->wrapU, 2) << "only the stroke map is set";
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The stencil of frame buffer 0 as a BMP file: a rectangle of stencil 1 in a buffer of 0 comes
// out white on black, rows from the bottom. A buffer without stencil writes nothing; a pbuffer's
// frame is copied into its colour texture first.
TEST_F(RendererDiagnosticGl, WriteToFileDumpsTheStencilOfItsDepthTexture)
{
    _sSceneFrameBuffer* frame0 = r().getFrameBuffer(cRenderer::kFB_FRAME_0);
    ASSERT_TRUE(_sRender::setRenderTarget(frame0, true, true));
    glDisable(GL_SCISSOR_TEST);
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(100, 200, 50, 20);
    glClearStencil(1);
    glClear(GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearStencil(0);
    glFinish();
    _sRender::setRenderTarget(nullptr, true, true);

    const std::string stem = s_diag->folder + "/frame";
    ASSERT_TRUE(cRenderer::writeToFile(frame0, stem.c_str()));
    const std::vector<uint8_t> bmp = readFile(stem + "_stencil.bmp");
    const uint32_t width = frame0->getWidth(), height = frame0->getHeight();
    const size_t row = (size_t(width) * 3 + 3) / 4 * 4;
    ASSERT_EQ(bmp.size(), 54 + row * height);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    const auto at = [&](uint32_t x, uint32_t y) { return bmp[54 + row * y + size_t(x) * 3]; };
    EXPECT_EQ(at(110, 205), 0xFF) << "inside the rectangle";
    EXPECT_EQ(at(149, 219), 0xFF);
    EXPECT_EQ(at(99, 205), 0x00);
    EXPECT_EQ(at(110, 220), 0x00);
    EXPECT_EQ(at(0, 0), 0x00);

    // The screen buffer is a pbuffer with a context of its own: drawn into, left for the window,
    // then written, its frame is copied into its colour texture (it has no stencil to dump) and
    // the window's context is current again.
    _sSceneFrameBuffer* screen = r().getFrameBuffer(cRenderer::kFB_SCREEN);
    ASSERT_FALSE(screen->isFrameBufferObject());
    auto* screenColour = static_cast<_sSerial::_sTexture*>(screen->param.pColorTexture);
    ASSERT_NE(screenColour, nullptr);
    const uint32_t tw = screenColour->width, th = screenColour->height;
    std::vector<uint8_t> texels(size_t(tw) * th * 4, 0);
    _sRender::setTexture(0, GL_TEXTURE_2D, screenColour->glTextureName);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(tw), GLsizei(th), GL_RGBA, GL_UNSIGNED_BYTE,
                    texels.data());
    _sRender::setTexture(0, GL_TEXTURE_2D, 0);
    ASSERT_TRUE(_sRender::setRenderTarget(screen, true, true));
    _sRender::setViewport(0, 0, screen->getWidth(), screen->getHeight());
    _sRender::clear(true, false, false, _sSerial::_sColor8(0xFF3366CCu), 1.0f, 0);
    glFinish();
    ASSERT_TRUE(_sRender::setRenderTarget(nullptr, true, true));
    EXPECT_EQ(_sRender::getCurrentFrameBuffer(), _sScene::_pPrimaryFrameBuffer);
    const std::string screenStem = s_diag->folder + "/screen";
    EXPECT_FALSE(cRenderer::writeToFile(screen, screenStem.c_str()));
    EXPECT_TRUE(readFile(screenStem + "_stencil.bmp").empty());
    EXPECT_EQ(_sRender::getCurrentFrameBuffer(), _sScene::_pPrimaryFrameBuffer);
    _sRender::setTexture(0, GL_TEXTURE_2D, screenColour->glTextureName);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    _sRender::setTexture(0, GL_TEXTURE_2D, 0);
    for (const auto& [x, y] :
         {std::pair<uint32_t, uint32_t>{0, 0}, {tw / 2, th / 2}, {tw - 1, th - 1}}) {
        const uint8_t* p = &texels[(size_t(y) * tw + x) * 4];
        EXPECT_EQ((uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]), 0x3366CCu)
            << "texel " << x << ", " << y;
    }
    // The window draws again.
    _sRender::setViewport(0, 0, gltest::kWindowWidth, gltest::kWindowHeight);
    _sRender::clear(true, false, false, _sSerial::_sColor8(0xFF00FF00u), 1.0f, 0);
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(5, 5), 0xFF00FF00u, 2));

    // Glare 0 has neither depth nor stencil.
    const std::string glare = s_diag->folder + "/glare";
    EXPECT_FALSE(cRenderer::writeToFile(r().getFrameBuffer(cRenderer::kFB_GLARE_0), glare.c_str()));
    EXPECT_TRUE(readFile(glare + "_stencil.bmp").empty());
    EXPECT_FALSE(cRenderer::writeToFile(nullptr, glare.c_str()));
}

} // namespace
