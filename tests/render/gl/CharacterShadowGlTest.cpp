// A generated character's head self-shadow through a real renderer frame: its head-part shadow
// models draw their depth into pass 15 (the character shadow map) through the clippers of slot
// 2; with the shadow off the map stays at the far plane. Pass 12 then reads the map in the toon
// shader: the fringe's shadow darkens the forehead below it and nothing else.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cRenderer.h"
#include "render/characters/cCharacterModel.h"
#include "render/characters/cRivalScene.h"
#include "render/shaders/cSorvelShader.h"
#include "render/shadow/cShadowCamera.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/render/gl/RenderGlSupport.h"
#include "tools/scenegen/SceneGenCharacter.h"

namespace {

rendergl::RendererSuite* s_suite = nullptr;

class CharacterShadowGl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_suite = new rendergl::RendererSuite({0, 1.2f, 4}, {0, 1.2f, 0}, 0.8f, 962.0f / 768.0f,
                                              1.0f, 200.0f);
    }
    static void TearDownTestSuite()
    {
        delete s_suite;
        s_suite = nullptr;
    }

    // Frame buffer 0 as pass 12 leaves it, before the post effects draw over it: 0xAARRGGBB
    // texels, rows from the bottom.
    struct Frame
    {
        int width = 0, height = 0;
        std::vector<uint32_t> texels;
        uint32_t at(int x, int y) const
        {
            return x >= 0 && y >= 0 && x < width && y < height ? texels[size_t(y) * width + x] : 0;
        }
    };
    static void grabFrame(void* into)
    {
        Frame& f = *static_cast<Frame*>(into);
        _sSceneFrameBuffer* target = s_suite->rig.renderer.getFrameBuffer(cRenderer::kFB_FRAME_0);
        f.width = int(target->getWidth());
        f.height = int(target->getHeight());
        std::vector<uint8_t> rgba(size_t(f.width) * size_t(f.height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        f.texels.resize(size_t(f.width) * size_t(f.height));
        for (size_t i = 0; i < f.texels.size(); ++i)
            f.texels[i] = uint32_t(rgba[4 * i + 3]) << 24 | uint32_t(rgba[4 * i]) << 16
                          | uint32_t(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2];
    }
    // The engine's callback position after everything of a pass.
    static constexpr uint32_t kCALLBACK_LAST = 4;
    // One frame; with `grab`, pass 12's result is read into it at the pass's end.
    void frame(cRivalScene& scene, Frame* grab = nullptr)
    {
        r().beginUpdate();
        scene.update();
        r().endUpdate();
        r().beginDraw();
        scene.draw(cRenderer::kSCENE_MANAGER_FRAME);
        r().endDraw();
        if (grab)
            _sSceneManager::get(cRenderer::kSCENE_MANAGER_FRAME)
                ->addCallBack(kCALLBACK_LAST, &grabFrame, grab);
        _sScene::execute();
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
    }
    // Where world point p lands in frame buffer 0 through the suite's camera, in texels.
    std::pair<int, int> texelOf(const Frame& f, const _sSerial::_sVector3d& p) const
    {
        const _sCamera& c = s_suite->rig.camera;
        const _sSerial::_sVector3d v = c.mView.transformPoint(p);
        const auto& m = c.mProjection.m;
        const float w = m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3];
        const float x = (m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3]) / w;
        const float y = (m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3]) / w;
        return {int((x + 1.0f) * 0.5f * float(f.width)), int((y + 1.0f) * 0.5f * float(f.height))};
    }
    uint32_t colourAt(const Frame& f, const _sSerial::_sVector3d& p) const
    {
        const auto [x, y] = texelOf(f, p);
        return f.at(x, y);
    }

    cRenderer& r() { return s_suite->rig.renderer; }

    // Texels of the character map's depth nearer than the far plane. Pass 15 masks colour off:
    // the head parts' depth is what the toon shader's self-shadow compares with.
    int castTexels()
    {
        _sSerial::_sTexture* depth = r().getDepthTexture(cRenderer::kFB_CHARACTER_SHADOWMAP);
        const int w = depth->width, h = depth->height;
        std::vector<float> texels(size_t(w) * size_t(h));
        _sRender::setTexture(0, GL_TEXTURE_2D, depth->glTextureName);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, texels.data());
        _sRender::setTexture(0, GL_TEXTURE_2D, 0);
        int n = 0;
        for (float d : texels)
            n += d < 0.999f ? 1 : 0;
        return n;
    }
};

TEST_F(CharacterShadowGl, HeadPartsCastIntoTheCharacterShadowMap)
{
    ASSERT_TRUE(s_suite->made);
    char pattern[] = "/tmp/cast_shadow_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const std::string root = std::string(made) + "/";
    const scenegen::CastFiles cast = scenegen::writeCast(root);
    ASSERT_TRUE(cast.ok);
    cRivalScene scene;
    scene.initialize(cast.settings.c_str());
    cCharacterModel* character = scene.createCharacter("CAST00", true);
    ASSERT_NE(character, nullptr);
    ASSERT_EQ(character->getShadowModels().size(), 2u);

    character->setEnableDrawShadow(false);
    frame(scene);
    frame(scene);
    EXPECT_EQ(castTexels(), 0) << "nothing casts with the shadow off";
    EXPECT_GT(r().getDepthTexture(cRenderer::kFB_CHARACTER_SHADOWMAP)->width, 0);
    character->setEnableDrawShadow(true);
    frame(scene);
    frame(scene);
    EXPECT_EQ(r().getShadowCamera(cRenderer::kSHADOW_CLIPPER_CHARACTER)->getAppendedClipperNumber(),
              0u)
        << "the fit took the head's clippers";
    EXPECT_GT(castTexels(), 100) << "the face and front hair land in the map";
    // The face base's frame turned into the head-shadow frame is upright: every clipper's corners
    // span the box of a head part, so the fit holds the whole of each caster.
    ASSERT_EQ(character->getShadowClippers().size(), 2u);
    for (const cShadowClipper* clipper : character->getShadowClippers()) {
        ASSERT_EQ(clipper->getPositionNumber(), 8u);
        _sSerial::_sVector3d lo = clipper->getWorldPositions()[0], hi = lo;
        for (uint32_t k = 1; k < 8; ++k) {
            const _sSerial::_sVector3d& p = clipper->getWorldPositions()[k];
            lo.set(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi.set(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        int matches = 0;
        for (const _sVertexBlendModel* m : character->getShadowModels()) {
            const _sSerial::_sShapeHeader* h = m->getShapeHeader();
            const float c[3] = {h->BBoxCenter.x, h->BBoxCenter.y, h->BBoxCenter.z};
            const float e[3] = {h->BBoxSize.x * 0.5f, h->BBoxSize.y * 0.5f, h->BBoxSize.z * 0.5f};
            const float l[3] = {lo.x, lo.y, lo.z}, u[3] = {hi.x, hi.y, hi.z};
            bool same = true;
            for (int a = 0; a < 3; ++a)
                same = same && std::fabs(l[a] - (c[a] - e[a])) < 1e-4f
                       && std::fabs(u[a] - (c[a] + e[a])) < 1e-4f;
            matches += same ? 1 : 0;
        }
        EXPECT_EQ(matches, 1) << lo.x << " " << lo.y << " " << lo.z << " to " << hi.x << " "
                              << hi.y << " " << hi.z;
    }
    scene.destroy();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

int channelSum(uint32_t argb)
{
    return gltest::channel(argb, 16) + gltest::channel(argb, 8) + gltest::channel(argb, 0);
}

// The same frame with the head shadow off and on. The light of the character map comes from
// just above the camera; the toon light is put along it, so the face plate faces it and shows its
// texture at full tone. The fringe overhangs the plate: the band of the forehead below it that
// the camera still sees lies in its shadow and drops to the half tone. The lower face, the torso
// and the hands, farther from the light than every caster, keep their colour.
TEST_F(CharacterShadowGl, TheFringeShadowDarkensTheForeheadAndNothingElse)
{
    ASSERT_TRUE(s_suite->made);
    char pattern[] = "/tmp/cast_fringe_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const std::string root = std::string(made) + "/";
    const scenegen::CastFiles cast = scenegen::writeCast(root);
    ASSERT_TRUE(cast.ok);
    cRivalScene scene;
    scene.initialize(cast.settings.c_str());
    cCharacterModel* character = scene.createCharacter("CAST00", true);
    ASSERT_NE(character, nullptr);
    for (const _sSerial::_sState* s : character->getToonMaterials())
        EXPECT_STRNE(s->shaderName.getText(), "sorvelError") << s->name.getText();

    cSorvelShader& toon = *r().getSorvelShader();
    const float cameraLight = toon.getCameraLightIntensity();
    _sSerial::_sVector3d fresnel;
    toon.getFresnelColor(fresnel);
    const _sSerial::_sVector3d characterLight = r().getCharacterLightVector();
    // The tone alone: no camera light, no rim.
    toon.setCameraLightIntensity(0.0f);
    toon.setFresnelColor({0.0f, 0.0f, 0.0f});
    character->setEnableDrawShadow(false);
    frame(scene);
    const _sSerial::_sVector3d light =
        r().getShadowCamera(cRenderer::kSHADOW_CLIPPER_CHARACTER)->vDirection;
    EXPECT_LT(light.y, 0.0f) << "from above";
    EXPECT_LT(light.z, 0.0f) << "from the camera's side";
    r().setCharacterLightVector(light);

    Frame off, on;
    frame(scene);
    frame(scene, &off);
    character->setEnableDrawShadow(true);
    frame(scene);
    frame(scene, &on);
    ASSERT_FALSE(off.texels.empty());
    ASSERT_EQ(off.texels.size(), on.texels.size());

    const float z = scenegen::kCAST_FACE_Z;
    // Beside the eyes (to 0.15 from the middle) and above the glasses (to 1.60): the plate itself.
    // The fringe's shadow reaches down to 1.59 on it, the camera sees under the fringe up to 1.64.
    const _sSerial::_sVector3d forehead = {0.175f, 1.62f, z};
    // Below the glasses, far below the fringe's shadow.
    const _sSerial::_sVector3d cheek = {0.175f, 1.42f, z};
    const uint32_t skin = scenegen::kCAST_FACE_COLOURS[0];
    const uint32_t half = 0xFF000000u | (skin >> 1 & 0x7F7F7Fu);
    EXPECT_TRUE(gltest::colourNear(colourAt(off, forehead), skin, 2)) << "lit without the shadow";
    EXPECT_TRUE(gltest::colourNear(colourAt(on, forehead), half, 2))
        << "the half tone in the fringe's shadow";
    EXPECT_TRUE(gltest::colourNear(colourAt(off, cheek), skin, 2));
    EXPECT_EQ(colourAt(on, cheek), colourAt(off, cheek)) << "the lit face is unchanged";
    for (const _sSerial::_sVector3d& body :
         {_sSerial::_sVector3d{0.0f, 0.6f, 0.2f}, _sSerial::_sVector3d{0.5f, 0.6f, 0.08f}}) {
        SCOPED_TRACE(body.x);
        EXPECT_TRUE(gltest::colourNear(colourAt(off, body), scenegen::kCAST_BODY_COLOUR, 2));
        EXPECT_EQ(colourAt(on, body), colourAt(off, body))
            << "the torso and the hands lie beyond every caster, where the map holds nothing";
    }

    // Every texel that changed grew darker, and lies on the head above the glasses' lower edge:
    // no shadow falls elsewhere.
    int x0 = off.width, x1 = -1, y0 = off.height, y1 = -1;
    for (float x : {-0.27f, 0.27f})
        for (float y : {1.5f, 1.86f})
            for (float d : {-0.25f, scenegen::kCAST_FRINGE_FRONT}) {
                const auto [tx, ty] = texelOf(off, {x, y, d});
                x0 = std::min(x0, tx);
                x1 = std::max(x1, tx);
                y0 = std::min(y0, ty);
                y1 = std::max(y1, ty);
            }
    int changed = 0, elsewhere = 0, brighter = 0;
    for (int y = 0; y < off.height; ++y)
        for (int x = 0; x < off.width; ++x) {
            const uint32_t a = off.at(x, y), b = on.at(x, y);
            if ((a & 0xFFFFFFu) == (b & 0xFFFFFFu))
                continue;
            ++changed;
            elsewhere += x < x0 || x > x1 || y < y0 || y > y1 ? 1 : 0;
            brighter += channelSum(b) >= channelSum(a) ? 1 : 0;
        }
    EXPECT_GT(changed, 100) << "a band of the forehead";
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(brighter, 0);

    toon.setCameraLightIntensity(cameraLight);
    toon.setFresnelColor(fresnel);
    r().setCharacterLightVector(characterLight);
    scene.destroy();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

} // namespace
