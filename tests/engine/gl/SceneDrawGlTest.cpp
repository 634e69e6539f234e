/*
 * Drives the scene's draw phase on a real GL context: tests queue callbacks, primitives or models
 * on scene managers, call _sScene::execute(), and compare window pixels, texels and GL state with
 * expected values. A Probe passed to probeCallback carries data both ways, recording the engine
 * and GL state in force during the pass and optionally drawing a quad that later shows up in the
 * pixels. The SceneDrawTest fixture owns the managers and their shared camera, and puts back the
 * global state that passes change. A manager has to be begun before execute() for it to draw, and
 * execute() ends its list, so a further frame needs another beginPacketList(). The tests at the
 * end check the generated scene data without drawing, and the texture parameter that render
 * textures get from the pool mode.
 */
#include <gtest/gtest.h>

#include "tests/engine/gl/RenderDrawTestSupport.h"

#include <cstdlib>

#include <memory>
#include <string>
#include <vector>

#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/render/gl/glh_helper.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShaderConstant.h"
#include "engine/render/gl/sSceneFrameBuffer.h"
#include "engine/render/gl/sSceneView.h"
#include "engine/render/gl/sShaderManager.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sModel.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "engine/system/sEngineHooks.h"
#include "engine/system/sSystem.h"
#include "engine/vertex/sVertexArray.h"
#include "tests/core/morvane/ObjectTestSupport.h"
#include "tests/engine/database/SceneDatabaseTestSupport.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/ShaderScope.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/engine/gl/ShippedShaders.h"

namespace {

using gltest::channel;
using gltest::getInteger;
using gltest::kWindowHeight;
using gltest::kWindowWidth;
using gltest::readPixel;
using gltest::ShaderScope;

// Packed as 0xAARRGGBB, the same layout that readPixel and texel results are compared in, so a
// whole pixel can be checked with one comparison.
const uint32_t kRed = 0xFFFF0000u;
const uint32_t kGreen = 0xFF00FF00u;
const uint32_t kBlue = 0xFF0000FFu;
const uint32_t kBlack = 0xFF000000u;

// Reorders the packed value into the red, green, blue, alpha arguments of _sColor8: 0xFF00FF00
// becomes (0, 255, 0, 255). The casts to uint8_t drop the higher bits left by the shifts.
_sSerial::_sColor8 color8(uint32_t argb)
{
    return _sSerial::_sColor8(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb),
                              uint8_t(argb >> 24));
}

// What one callback saw when the pass called it; the log keeps the order of the calls.
struct Probe
{
    // Used in failure messages, so that a wrong call order is reported by name.
    std::string name;
    // Shared by the probes of one test to compare their order. With null the probe still counts
    // and records, but leaves no trace in a log.
    std::vector<const Probe*>* log = nullptr;
    uint32_t quadColor = 0; // drawn over the given NDC rectangle when not 0
    float x0 = -1.0f, y0 = -1.0f, x1 = 1.0f, y1 = 1.0f;

    // The count adds up over all calls, while the fields below are overwritten by each call and so
    // describe the latest one.
    int calls = 0;
    uint32_t engineFlags = 0;
    const _sSceneManager* currentManager = nullptr;
    uint32_t viewWidth = 0;
    uint32_t viewHeight = 0;
    bool viewPresent = false;
    GLboolean colorMask[4] = {};
    bool fog = false;
    GLfloat fogColor[4] = {};
    bool dither = false;
    // GL reports two values here, the front mode and then the back mode, so the array must have
    // room for both.
    GLint polygonMode[2] = {};
    GLint scissorBox[4] = {};
    bool scissorTest = false;
};

// 0xAARRGGBB of one texel of level 0 of a texture (bottom-left origin).
uint32_t texel(const _sTextureGL& texture, int x, int y)
{
    // Level 0 is fetched whole, at four bytes per texel. For a 64 x 64 texture that is 16384
    // bytes, and texel (10, 10) starts at byte (10 * 64 + 10) * 4 = 2600. The caller must keep x
    // and y inside the texture, as the index is not checked.
    std::vector<uint8_t> rgba(size_t(texture.width) * texture.height * 4);
    glBindTexture(GL_TEXTURE_2D, texture.glTextureName);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // The raw bind above bypasses _sRender, so the name it holds in bk_texture[0] is bound again.
    // Otherwise its record and the real GL binding would disagree for later draws.
    glBindTexture(GL_TEXTURE_2D, _sRender::bk_texture[0]);
    const uint8_t* p = &rgba[(size_t(y) * texture.width + x) * 4];
    // GL returns the bytes as red, green, blue, alpha; they are packed again as 0xAARRGGBB to
    // match the colour constants.
    return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// A vertex of position and colour as the primitives keep it: three floats, then red, green,
// blue and alpha bytes.
struct ColorVertex
{
    // Twelve bytes of floats and four of colour make a 16-byte record without padding. The member
    // order has to match the position and colour format flags that makeQuad passes with the array.
    float x, y, z;
    uint8_t rgba[4];
};

// A quad over the NDC rectangle at height z (identity GL matrices: the fixed-function path draws
// the positions as they are), in one colour.
_sPrimitive* makeQuad(float x0, float y0, float x1, float y1, float z, uint32_t argb, bool blended)
{
    // Splits 0xAARRGGBB into the byte order of the vertex: 0x8000FF00 gives r = 0, g = 255, b = 0,
    // a = 128, a green of about half opacity.
    const uint8_t r = uint8_t(argb >> 16), g = uint8_t(argb >> 8), b = uint8_t(argb),
                  a = uint8_t(argb >> 24);
    const ColorVertex v[4] = {{x0, y0, z, {r, g, b, a}},
                              {x1, y0, z, {r, g, b, a}},
                              {x1, y1, z, {r, g, b, a}},
                              {x0, y1, z, {r, g, b, a}}};
    // The caller owns the returned primitive. The tests hold it in a unique_ptr that outlives
    // execute(), because addPrimitive is given the bare pointer.
    auto* primitive =
        new _sPrimitive(_sScene::kPRIMITIVE_QUADS,
                        _sPrimitive::kFORMAT_POSITION | _sPrimitive::kFORMAT_COLOR, 4, v, nullptr);
    // The blend flag decides whether the quad counts as transparent, and so whether it is drawn
    // after the opaque ones. The blend mode is set either way, but matters for blended quads.
    primitive->attribute.isAlphaBlend = blended;
    primitive->attribute.BlendMode = _sAttribute::kBLEND_ALPHA;
    // Without culling the quad shows whatever its winding, so a missing colour points to order or
    // depth and not to the facing.
    primitive->attribute.ulCullMode = _sAttribute::kCULL_NONE;
    return primitive;
}

// Matches the callback signature of the scene, so the probe travels as a void pointer: data must
// point to a Probe that lives until execute() returns. The state is recorded before the optional
// quad is drawn, so the quad's own GL calls cannot distort what the probe reports.
void probeCallback(void* data)
{
    auto* probe = static_cast<Probe*>(data);
    ++probe->calls;
    if (probe->log)
        probe->log->push_back(probe);
    probe->engineFlags = _sSystem::ulFlags;
    probe->currentManager = _sScene::pCurrentSceneManager;
    probe->viewPresent = _sScene::pCurrentSceneView != nullptr;
    // Pre-scene and post-scene callbacks use this function too, so the view is tested for null
    // before it is read. Without a view the two sizes keep their earlier values, and viewPresent
    // tells the cases apart.
    if (_sScene::pCurrentSceneView) {
        probe->viewWidth = _sScene::pCurrentSceneView->viewportWidth;
        probe->viewHeight = _sScene::pCurrentSceneView->viewportHeight;
    }
    glGetBooleanv(GL_COLOR_WRITEMASK, probe->colorMask);
    probe->fog = gltest::isEnabled(GL_FOG);
    glGetFloatv(GL_FOG_COLOR, probe->fogColor);
    probe->dither = gltest::isEnabled(GL_DITHER);
    glGetIntegerv(GL_POLYGON_MODE, probe->polygonMode);
    glGetIntegerv(GL_SCISSOR_BOX, probe->scissorBox);
    probe->scissorTest = gltest::isEnabled(GL_SCISSOR_TEST);
    // Zero means that nothing is drawn, which lets the same probe serve as a pure observer.
    if (probe->quadColor) {
        // Culling may still be on from the pass; switching it off makes the quad appear regardless
        // of its winding.
        glDisable(GL_CULL_FACE);
        gltest::drawQuad(probe->x0, probe->y0, probe->x1, probe->y1, probe->quadColor);
    }
}

// Fixture for the drawing tests. It keeps the managers alive until TearDown, after the test body
// and its local probes are gone, so tests that attach local textures or frame buffers detach them
// before returning.
class SceneDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Several tests end by expecting GL_NO_ERROR. Clearing old errors here ties that result to
        // the test itself.
        gltest::clearGlErrors();
        camera.vEye = {0.0f, 0.0f, 10.0f};
        camera.vTarget = {0.0f, 0.0f, 0.0f};
        camera.setLookAt();
        camera.setPerspective(0.8f, 1.0f, 1.0f, 100.0f);
        // One test sets the transparent-pass flag by hand, so the flags are saved here and written
        // back in TearDown.
        savedFlags = _sSystem::ulFlags;
    }

    void TearDown() override
    {
        // The managers are terminated while they are still alive, and freed in a second step by
        // clear().
        for (auto& manager : managers)
            manager->terminate();
        managers.clear();
        _sSystem::ulFlags = savedFlags;
        // Passes set polygon mode, fog and dither from their manager, so the last one drawn leaves
        // its choice behind. These three lines return to GL's initial values: filled polygons, no
        // fog, dither on.
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glDisable(GL_FOG);
        glEnable(GL_DITHER);
        _sScene::executeEnd();
    }

    // A registered manager at index with the test camera, clearing to its background colour.
    _sSceneManager* addManager(uint32_t index, uint32_t background = kBlack)
    {
        // The vector may move its elements as it grows, but the managers are heap objects. The
        // pointers returned by earlier calls therefore stay valid until TearDown.
        managers.push_back(std::make_unique<_sSceneManager>());
        _sSceneManager* manager = managers.back().get();
        // EXPECT is needed here because the ASSERT macros return without a value, which does not
        // compile in a function that returns a pointer.
        EXPECT_TRUE(manager->initialize(index)) << "manager " << index << " did not register";
        manager->attachCamera(&camera);
        // The first flag clears colour and the second clears depth. Tests that must keep what an
        // earlier manager drew call this again with the first flag false.
        manager->setViewportClearMode(true, true, color8(background));
        return manager;
    }

    _sCamera camera;
    std::vector<std::unique_ptr<_sSceneManager>> managers;
    uint32_t savedFlags = 0;
};

// Covers the order of managers, the globals seen during a pass and the clean-up after it. A higher
// index draws earlier, so what a lower index draws lies on top.
TEST_F(SceneDrawTest, BegunManagersDrawFrom47DownTo0AndTheLastDrawnShows)
{
    std::vector<const Probe*> log;
    Probe top{"manager 47", &log, kRed};
    Probe idle{"manager 20", &log, kGreen};
    // The quad spans NDC -1 to 0 on both axes. In manager 3's viewport of 128 x 256 pixels that is
    // columns 0 to 63 and rows 0 to 127 from the bottom.
    Probe bottom{"manager 3", &log, kBlue, -1.0f, -1.0f, 0.0f, 0.0f};
    _sSceneManager* m47 = addManager(47);
    _sSceneManager* m20 = addManager(20);
    _sSceneManager* m3 = addManager(3);
    // With the colour clear off, manager 47's red survives wherever manager 3 draws no quad.
    m3->setViewportClearMode(false, true, color8(kBlack));

    m47->beginPacketList();
    m47->addCallBack(_sSceneManager::kCALLBACK_2D, &probeCallback, &top);
    // Queued but never begun: not drawn.
    m20->addCallBack(_sSceneManager::kCALLBACK_2D, &probeCallback, &idle);
    m3->setViewport(0, 0, kWindowWidth / 2, kWindowHeight);
    m3->beginPacketList();
    m3->addCallBack(_sSceneManager::kCALLBACK_2D, &probeCallback, &bottom);

    _sScene::execute();

    // An ASSERT, because the next lines index the log and would read past its end if fewer
    // callbacks had run.
    ASSERT_EQ(log.size(), 2u) << "only the two begun managers draw";
    EXPECT_EQ(log[0], &top);
    EXPECT_EQ(log[1], &bottom);
    EXPECT_EQ(idle.calls, 0);
    EXPECT_EQ(top.currentManager, m47);
    EXPECT_EQ(bottom.currentManager, m3);
    // The view the GL side reads follows the manager being drawn.
    EXPECT_TRUE(top.viewPresent);
    EXPECT_EQ(top.viewWidth, kWindowWidth);
    EXPECT_EQ(bottom.viewWidth, kWindowWidth / 2);

    // Manager 3 drew its blue quad into the bottom-left quarter of its half-window viewport
    // after manager 47 had filled the window red; it clears only depth.
    EXPECT_EQ(readPixel(10, 10), kBlue);
    // Column 200 lies outside manager 3's viewport, which ends at column 127.
    EXPECT_EQ(readPixel(200, 10), kRed);
    // This pixel is inside manager 3's viewport but above its quad. It would turn black if the
    // manager cleared colour.
    EXPECT_EQ(readPixel(10, 200), kRed);

    // The current manager and view are set for the duration of a pass. After the draw phase both
    // are null again, so later code cannot pick up a stale pointer.
    EXPECT_EQ(_sScene::pCurrentSceneManager, nullptr);
    EXPECT_EQ(_sScene::pCurrentSceneView, nullptr);
    EXPECT_FALSE(m47->isBeginPacketList());
    EXPECT_FALSE(m3->isBeginPacketList());
    EXPECT_EQ(scenePacket::getUsedNumber(), 0u) << "the packet pool is rewound";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Checks the sorted order of callback types, and that the pass clears a leftover transparent flag.
TEST_F(SceneDrawTest, PacketsRunInKeyOrderAfterTheOpaquePassBegins)
{
    std::vector<const Probe*> log;
    Probe first{"type 99, key 0", &log};
    Probe afterOpaque{"type 0x102", &log};
    Probe transparentStart{"type 0x101", &log};
    Probe twoD{"type 0", &log};
    Probe last{"type 4", &log};
    _sSceneManager* manager = addManager(7);
    manager->beginPacketList();
    // The callbacks are queued in exactly the reverse of the expected order, so running them as
    // queued would fail at the first position. The order is not simply numeric either: 99 comes
    // first, then 0x102, 0x101, 0 and 4.
    manager->addCallBack(4, &probeCallback, &last);
    manager->addCallBack(0, &probeCallback, &twoD);
    manager->addCallBack(0x101, &probeCallback, &transparentStart);
    manager->addCallBack(0x102, &probeCallback, &afterOpaque);
    manager->addCallBack(99, &probeCallback, &first);
    // Left over from an earlier pass: the pass's own opaque callback clears it.
    _sSystem::ulFlags |= _sSystem::kFLAG_TRANSPARENT_PASS;

    _sScene::execute();

    const std::vector<const Probe*> expected = {&first, &afterOpaque, &transparentStart, &twoD,
                                                &last};
    // The sizes must match before the loop, which uses the same index for both vectors.
    ASSERT_EQ(log.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(log[i], expected[i]) << "position " << i << " ran " << log[i]->name;
    EXPECT_EQ(afterOpaque.engineFlags & _sSystem::kFLAG_TRANSPARENT_PASS, 0u);
    EXPECT_EQ(twoD.engineFlags & _sSystem::kFLAG_TRANSPARENT_PASS, 0u);
    EXPECT_EQ(last.engineFlags & _sSystem::kFLAG_TRANSPARENT_PASS, 0u);
}

// Counterpart of the sorted test above, where type 99 runs before type 4. With sorting off, the
// same two types run as queued, 4 and then 99.
TEST_F(SceneDrawTest, UnsortedManagerRunsInQueueingOrder)
{
    std::vector<const Probe*> log;
    Probe late{"type 4", &log};
    Probe early{"type 99", &log};
    _sSceneManager* manager = addManager(7);
    manager->setEnableSortPacket(false);
    manager->beginPacketList();
    manager->addCallBack(4, &probeCallback, &late);
    manager->addCallBack(99, &probeCallback, &early);

    _sScene::execute();

    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], &late);
    EXPECT_EQ(log[1], &early);
}

TEST_F(SceneDrawTest, TransparentPrimitivesDrawAfterOpaqueOnesFromBackToFront)
{
    // The work buffer is set up for this test alone, before the first primitive is made, and is
    // taken down at its end.
    _sPrimitive::initializeWorkBuffer(4096, 16);
    _sSceneManager* manager = addManager(2, kBlack);
    manager->beginPacketList();
    // Queued nearest first and before the opaque quad: only the sort puts them in order. The
    // camera looks down -z from z = 10, so z = -0.1 is nearer than z = -0.5; both lie in front
    // of the opaque quad's GL depth.
    std::unique_ptr<_sPrimitive> nearGreen(
        makeQuad(-1.0f, -1.0f, 1.0f, 1.0f, -0.1f, 0x8000FF00u, true));
    // Depth in GL is (z + 1) / 2 here, so red lies at 0.25, green at 0.45 and blue at 0.5. The
    // camera sort draws red before green although red has the smaller GL depth. The expected
    // colour therefore also needs red not to hide green in the depth test.
    std::unique_ptr<_sPrimitive> farRed(
        makeQuad(-1.0f, -1.0f, 1.0f, 1.0f, -0.5f, 0x80FF0000u, true));
    std::unique_ptr<_sPrimitive> opaqueBlue(makeQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, kBlue, false));
    manager->addPrimitive(nearGreen.get());
    manager->addPrimitive(farRed.get());
    manager->addPrimitive(opaqueBlue.get());
    ASSERT_EQ(manager->getPacketNumber(), 3u);

    _sScene::execute();

    // Blue, then half red over it, then half green over that: about (64, 128, 64). Any other
    // order gives another colour (opaque last: pure blue; green before red: (128, 64, 64)).
    const uint32_t pixel = readPixel(100, 100);
    // With alpha 128 / 255, red over blue gives about (128, 0, 127), and green over that about
    // (64, 128, 63). The tolerance of 4 absorbs the rounding of the two blends.
    EXPECT_NEAR(channel(pixel, 16), 64, 4) << std::hex << pixel;
    EXPECT_NEAR(channel(pixel, 8), 128, 4) << std::hex << pixel;
    EXPECT_NEAR(channel(pixel, 0), 64, 4) << std::hex << pixel;
    EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 0u) << "the primitive buffer is reset";
    _sPrimitive::terminateWorkBuffer();
}

// Three shape headers of one shape each, flat quads over [-1, 1]^2 drawn with the lit program
// and no lights (so in their own colour): 0 opaque blue, 1 and 2 transparent red and green at
// half opacity.
scenegen::SceneSpec layeredQuads()
{
    // Header i takes look i, so a model made from header 0, 1 or 2 gets the blue, red or green
    // quad.
    scenegen::SceneSpec spec;
    spec.shapeHeaders = 3;
    spec.bones = 0;
    spec.stateShaderNames = {"s_L", "s_L", "s_L"};
    scenegen::ShapeLook look;
    look.quad = true;
    look.textured = false;
    look.cullMode = _sSceneState::kCULLMODE_NONE;
    look.color = kBlue;
    // push_back stores a copy, so later changes to look affect only the entries that follow. The
    // green look keeps the fill type and opacity set for red.
    spec.shapeLooks.push_back(look);
    look.fillType = 2;
    look.opacity = 128;
    look.color = kRed;
    spec.shapeLooks.push_back(look);
    look.color = kGreen;
    spec.shapeLooks.push_back(look);
    return spec;
}

// The same blending check as for primitives, but with models placed by world matrices and drawn
// through the shader programs, over two frames.
TEST_F(SceneDrawTest, GeneratedModelsDrawOpaqueFirstThenTransparentFromBackToFront)
{
    // Both scopes last until the end of the test, beyond db->destroy(), and are destroyed in
    // reverse order: the shaders first, then the tables.
    scenedbtest::SceneTableScope tables;
    ShaderScope shaders;
    ASSERT_TRUE(shaders.started) << "shipped programs under " << RC_SHADER_ROOT;
    _sSerial::_sSceneDatabase* db = renderdrawtest::loadScene(layeredQuads());
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->isInitialized());

    // Along the camera's view (down -z from z = 10): blue farthest, then red, green nearest.
    _sStandardModel blue, red, green;
    blue.initialize(db, 0);
    red.initialize(db, 1);
    green.initialize(db, 2);
    ASSERT_TRUE(blue.isAvailable() && red.isAvailable() && green.isAvailable());
    _sSerial::_sMatrix34 at = _sSerial::_sMatrix34::unit;
    // Seen from z = 10 the distances are 13 for blue, 11 for red and 9 for green, which makes back
    // to front blue, red, green. The loop below queues them the other way round.
    at.setTranslation({0.0f, 0.0f, -3.0f});
    blue.setWorldMatrix(at);
    at.setTranslation({0.0f, 0.0f, -1.0f});
    red.setWorldMatrix(at);
    at.setTranslation({0.0f, 0.0f, 1.0f});
    green.setWorldMatrix(at);

    _sSceneManager* back = addManager(30, kBlack);
    // Index 4 draws after index 30, so its red clear lands on top of the black one in its 32 x 32
    // viewport.
    _sSceneManager* corner = addManager(4, kRed);
    corner->setViewport(0, 0, 32, 32);
    // Two frames: what the update phase queues is drawn by the next draw phase.
    for (int frame = 0; frame < 2; ++frame) {
        // execute() ended the list of the previous frame, so each frame begins both managers anew.
        back->beginPacketList();
        back->addModel(&green);
        back->addModel(&red);
        back->addModel(&blue);
        ASSERT_EQ(back->getPacketNumber(), 3u);
        // The model is marked as queued by addModel, and the mark is gone after the draw. The
        // second frame depends on this, as it queues the same three models again.
        EXPECT_TRUE(green.getFlags() & _sModel::kFLAG_QUEUED);
        // Nothing is queued on this manager. Being begun is enough for its viewport to be cleared,
        // which the last check in the loop relies on.
        corner->beginPacketList();

        _sScene::execute();

        EXPECT_FALSE(green.getFlags() & _sModel::kFLAG_QUEUED) << "frame " << frame;
        // Blue, half red over it, half green over that; any other order gives another colour.
        const uint32_t pixel = readPixel(kWindowWidth / 2, kWindowHeight / 2);
        EXPECT_NEAR(channel(pixel, 16), 64, 4) << "frame " << frame << std::hex << " " << pixel;
        EXPECT_NEAR(channel(pixel, 8), 128, 4) << "frame " << frame << std::hex << " " << pixel;
        EXPECT_NEAR(channel(pixel, 0), 64, 4) << "frame " << frame << std::hex << " " << pixel;
        EXPECT_EQ(readPixel(5, 5), kBlack) << "outside the quads";
        // readPixel counts rows from the bottom while setViewport counts from the top, so y = 5
        // from the top edge is written as height - 5.
        EXPECT_EQ(readPixel(5, kWindowHeight - 5), kRed) << "the corner manager's viewport";
    }
    db->destroy();
}

// The UV animation constants a callback finds (sets 0 and 1).
struct UVProbe
{
    int calls = 0;
    _sSerial::_sVector4d scale[2] = {};
    _sSerial::_sVector4d offset[2] = {};
};

void uvProbeCallback(void* data)
{
    auto* probe = static_cast<UVProbe*>(data);
    ++probe->calls;
    for (int set = 0; set < 2; ++set) {
        // The constants are read without a null check, so a test that queues this callback has to
        // assert pShaderConstant first.
        probe->scale[set] = _sRender::pShaderConstant->vUVAnimScale[set];
        probe->offset[set] = _sRender::pShaderConstant->vUVAnimOffset[set];
    }
}

// A callback packet drawn after a UV-animated model starts from scale (1, 1) and offset (0, 0):
// direct drawing does not inherit the model's texture scroll. Without the reset hook it would.
TEST_F(SceneDrawTest, ACallbackAfterAUVAnimatedModelSeesTheUVAnimationReset)
{
    scenedbtest::SceneTableScope tables;
    ShaderScope shaders;
    ASSERT_TRUE(shaders.started) << "shipped programs under " << RC_SHADER_ROOT;
    _sSerial::_sSceneDatabase* db = renderdrawtest::loadScene(layeredQuads());
    ASSERT_NE(db, nullptr);
    _sStandardModel scrolled;
    scrolled.initialize(db, 0);
    ASSERT_TRUE(scrolled.isAvailable());
    // The scales and offsets all differ between sets and axes, so a swapped set or component
    // cannot pass unnoticed. The values are exact in binary, so they come back unchanged.
    scrolled.setUVScale({2.0f, 3.0f}, 0)->setUVOffset({0.5f, 0.25f}, 0);
    scrolled.setUVScale({4.0f, 5.0f}, 1)->setUVOffset({0.75f, 0.125f}, 1);
    ASSERT_NE(_sRender::pShaderConstant, nullptr);
    ASSERT_NE(g_engineHooks.pResetUVAnim, nullptr) << "the model renderer fills the hook";
    // The hook is a global shared with other tests. It is kept here so that the cases can switch
    // it off and on, and so that it can be put back after the loop.
    void (*const reset)() = g_engineHooks.pResetUVAnim;
    _sSceneManager* manager = addManager(9, kBlack);
    const struct
    {
        const char* name;
        bool hook;
        // One component stands for each set: x for set 0 and y for set 1. Without the hook, these
        // must be the model's own values 2, 5, 0.5 and 0.125.
        float scale0x, scale1y, offset0x, offset1y;
    } cases[] = {
        {"without the hook the model's constants leak", false, 2.0f, 5.0f, 0.5f, 0.125f},
        {"with the hook they are reset", true, 1.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_engineHooks.pResetUVAnim = c.hook ? reset : nullptr;
        // A new probe for each case, so that a call count of 1 belongs to this pass alone.
        UVProbe seen;
        manager->beginPacketList();
        manager->addModel(&scrolled);
        manager->addCallBack(_sSceneManager::kCALLBACK_2D, &uvProbeCallback, &seen);
        _sScene::execute();
        ASSERT_EQ(seen.calls, 1);
        EXPECT_FLOAT_EQ(seen.scale[0].x, c.scale0x);
        EXPECT_FLOAT_EQ(seen.scale[1].y, c.scale1y);
        EXPECT_FLOAT_EQ(seen.offset[0].x, c.offset0x);
        EXPECT_FLOAT_EQ(seen.offset[1].y, c.offset1y);
        // With the hook in place, all eight values are known to be the neutral ones, so both
        // components of both sets are checked.
        if (c.hook) {
            for (int set = 0; set < 2; ++set) {
                EXPECT_FLOAT_EQ(seen.scale[set].x, 1.0f) << set;
                EXPECT_FLOAT_EQ(seen.scale[set].y, 1.0f) << set;
                EXPECT_FLOAT_EQ(seen.offset[set].x, 0.0f) << set;
                EXPECT_FLOAT_EQ(seen.offset[set].y, 0.0f) << set;
            }
        }
    }
    g_engineHooks.pResetUVAnim = reset;
    db->destroy();
}

TEST_F(SceneDrawTest, ScreenShapesUsePixelsOfTheViewportAndIgnoreTheCamera)
{
    scenedbtest::SceneTableScope tables;
    ShaderScope shaders;
    ASSERT_TRUE(shaders.started) << "shipped programs under " << RC_SHADER_ROOT;
    // One opaque blue quad over window pixels 64 to 96 (top-left origin) of a screen shape
    // header, one over [-0.5, 0.5]^2 of a header that takes no view matrix.
    scenegen::SceneSpec spec = layeredQuads();
    // The shared scene is cut to two headers. Its green look is dropped, and its transparent red
    // one is overwritten a few lines below.
    spec.shapeHeaders = 2;
    spec.shapeLooks.resize(2);
    spec.shapeLooks[0].x0 = 64.0f;
    spec.shapeLooks[0].y0 = 64.0f;
    spec.shapeLooks[0].x1 = 96.0f;
    spec.shapeLooks[0].y1 = 96.0f;
    spec.shapeLooks[0].z = 0.5f;
    // Copying look 0 makes the second quad opaque as well, so no blending affects its colour. The
    // lines after this replace its colour, corners and height.
    spec.shapeLooks[1] = spec.shapeLooks[0];
    spec.shapeLooks[1].color = kGreen;
    spec.shapeLooks[1].x0 = -0.5f;
    spec.shapeLooks[1].y0 = -0.5f;
    spec.shapeLooks[1].x1 = 0.5f;
    spec.shapeLooks[1].y1 = 0.5f;
    spec.shapeLooks[1].z = 0.0f;
    // The flag is added to header 0 of the built scene with an OR, so its other flags stay. Header
    // 1 remains an ordinary shape, and its model drops the view matrix instead.
    _sSerial::_sSceneDatabase* db = renderdrawtest::loadScene(spec, [](auto* built) {
        built->getShapeHeader(0)->flag |= _sSerial::_sShapeHeader::kFLAG_SCREEN;
    });
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->isInitialized());
    _sStandardModel screen, unviewed;
    screen.initialize(db, 0);
    unviewed.initialize(db, 1);
    unviewed.enableUseViewMatrix(false);
    // Far along the view: only the projection places it, so it stays at the window's centre.
    _sSerial::_sMatrix34 at = _sSerial::_sMatrix34::unit;
    at.setTranslation({0.0f, 0.0f, -10.0f});
    unviewed.setWorldMatrix(at);

    _sSceneManager* manager = addManager(6, kBlack);
    // The viewport is deliberately not at the window's corner. If the shape's coordinates counted
    // from the viewport's corner, the blue quad would appear 64 pixels further right and down.
    manager->setViewport(64, 64, 128, 128);
    // A camera that looks away from everything: a screen shape does not read it.
    camera.vEye = {100.0f, 0.0f, 0.0f};
    camera.vTarget = {200.0f, 0.0f, 0.0f};
    camera.setLookAt();
    manager->beginPacketList();
    manager->addModel(&screen);
    manager->addModel(&unviewed);

    _sScene::execute();

    // The viewport's pixels keep the window's numbering: its top-left corner is (64, 64), so the
    // quad covers GL columns 64 to 95 and rows 160 to 191.
    EXPECT_EQ(readPixel(70, 185), kBlue);
    // Column 100 is inside the viewport but past the quad's right edge at 96, so it shows the
    // clear colour.
    EXPECT_EQ(readPixel(100, 185), kBlack);
    EXPECT_EQ(readPixel(70, 150), kBlack);
    // The viewport is centred on the window, so its own centre is this pixel too. The camera at x
    // = 100 looks along +x, away from the quad, so green here means that the view matrix was not
    // used.
    EXPECT_EQ(readPixel(kWindowWidth / 2, kWindowHeight / 2), kGreen);
    db->destroy();
}

TEST_F(SceneDrawTest, ClearsStayInsideTheViewportAndItsInset)
{
    // Window red; then a viewport of 128 x 128 at (64, 64) from the top with the inset
    // (10, 0, 10, 0), cleared green; then a 32 x 32 viewport at the top-left corner without an
    // inset, cleared blue.
    _sSceneManager* back = addManager(30, kRed);
    _sSceneManager* inset = addManager(20, kGreen);
    _sSceneManager* corner = addManager(10, kBlue);
    inset->setViewport(64, 64, 128, 128);
    inset->setScissor(10, 0, 10, 0);
    corner->setViewport(0, 0, 32, 32);
    // The start callback runs after the clear but before any packet, which makes it the place to
    // see the state that the clear left.
    Probe insetStart{"inset start"};
    inset->setExecutePacketListStartCallback(&probeCallback, &insetStart);
    back->beginPacketList();
    inset->beginPacketList();
    corner->beginPacketList();

    _sScene::execute();

    // GL rows from the bottom: the viewport covers rows 64 to 191 and columns 64 to 191; the
    // inset moves its left edge to 74 and keeps the width of 118.
    EXPECT_EQ(insetStart.scissorBox[0], 74);
    EXPECT_EQ(insetStart.scissorBox[1], 64);
    EXPECT_EQ(insetStart.scissorBox[2], 118);
    EXPECT_EQ(insetStart.scissorBox[3], 128);
    EXPECT_FALSE(insetStart.scissorTest) << "the scissor test is off again after the clear";
    EXPECT_EQ(readPixel(70, 100), kRed) << "left inset";
    EXPECT_EQ(readPixel(80, 100), kGreen);
    // The cleared box ends before column 74 + 118 = 192, so column 190 is still inside and 195 is
    // not.
    EXPECT_EQ(readPixel(190, 100), kGreen);
    EXPECT_EQ(readPixel(195, 100), kRed) << "right of the viewport";
    EXPECT_EQ(readPixel(100, 60), kRed) << "below the viewport";
    EXPECT_EQ(readPixel(100, 190), kGreen);
    EXPECT_EQ(readPixel(100, 195), kRed) << "above the viewport";
    // A partial viewport without an inset clears only itself.
    EXPECT_EQ(readPixel(10, kWindowHeight - 10), kBlue);
    EXPECT_EQ(readPixel(40, kWindowHeight - 10), kRed);
    EXPECT_EQ(readPixel(10, kWindowHeight - 40), kRed);
    EXPECT_FALSE(gltest::isEnabled(GL_SCISSOR_TEST));
}

// No viewport is set, so the inset applies to the whole window. The first value moves the left
// edge and the third shrinks the width, giving (10, 0, 246, 256).
TEST_F(SceneDrawTest, WholeWindowInsetGivesTheBoxOfTheInset)
{
    _sSceneManager* manager = addManager(5, kGreen);
    manager->setScissor(10, 0, 10, 0);
    Probe start{"start"};
    manager->setExecutePacketListStartCallback(&probeCallback, &start);
    manager->beginPacketList();

    _sScene::execute();

    EXPECT_EQ(start.scissorBox[0], 10);
    EXPECT_EQ(start.scissorBox[1], 0);
    EXPECT_EQ(start.scissorBox[2], int(kWindowWidth) - 10);
    EXPECT_EQ(start.scissorBox[3], int(kWindowHeight));
}

TEST_F(SceneDrawTest, InsetLargerThanTheViewportClearsNothing)
{
    _sSceneManager* back = addManager(9, kRed);
    _sSceneManager* manager = addManager(8, kGreen);
    manager->setViewport(0, 0, 16, 16);
    // Taking 100 from a size of 16 would give -84, and glScissor raises an error for a negative
    // size. The test therefore expects both that red survives and that no GL error was raised.
    manager->setScissor(0, 0, 100, 100);
    back->beginPacketList();
    manager->beginPacketList();

    _sScene::execute();

    EXPECT_EQ(readPixel(5, kWindowHeight - 5), kRed);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SceneDrawTest, PassSetsFogDitherAndPolygonModeFromItsManager)
{
    _sSceneManager* styled = addManager(12);
    // The blue value 51 is chosen because 51 / 255 is 0.2, which shows the conversion from bytes
    // to floats on a component that is neither 0 nor 1.
    styled->setFog(_sScene::kFOG_LINEAR, 0.0f, 10.0f, 100.0f, _sSerial::_sColor8(255, 0, 51, 255));
    styled->enableDither(true);
    styled->enableWireFrame(true);
    // Index 11 draws right after index 12, so this manager's checks show that fog, dither and line
    // mode do not carry over from one pass to the next.
    _sSceneManager* plain = addManager(11);
    Probe styledStart{"styled"};
    Probe plainStart{"plain"};
    styled->setExecutePacketListStartCallback(&probeCallback, &styledStart);
    plain->setExecutePacketListStartCallback(&probeCallback, &plainStart);
    styled->beginPacketList();
    plain->beginPacketList();

    _sScene::execute();

    EXPECT_TRUE(styledStart.fog);
    EXPECT_FLOAT_EQ(styledStart.fogColor[0], 1.0f);
    EXPECT_FLOAT_EQ(styledStart.fogColor[1], 0.0f);
    EXPECT_FLOAT_EQ(styledStart.fogColor[2], 0.2f);
    EXPECT_FLOAT_EQ(styledStart.fogColor[3], 1.0f);
    EXPECT_TRUE(styledStart.dither);
    EXPECT_EQ(styledStart.polygonMode[0], GL_LINE);
    EXPECT_FALSE(plainStart.fog);
    EXPECT_FALSE(plainStart.dither);
    EXPECT_EQ(plainStart.polygonMode[0], GL_FILL);
}

TEST_F(SceneDrawTest, DepthOnlyPassWritesNoColourAndRestoresTheMask)
{
    _sSceneManager* back = addManager(14, kRed);
    // Index 13 draws after the red manager 14, even though it is begun first below: the index
    // decides the order, not the order of the begin calls. Any colour it wrote would replace the
    // red.
    _sSceneManager* depthOnly = addManager(13, kGreen);
    _sSerial::_sTexture* depth = _sSerial::_sTexture::_create();
    ASSERT_NE(depth, nullptr);
    _sScene::createRenderTexture(depth, 64, 64, _sScene::kTEXFORMAT_DEPTH24);
    depthOnly->attachDepthBuffer(depth, true);
    // The clears come before the mask is switched off: a depth-only pass clears depth alone.
    depthOnly->setViewportClearMode(false, true, color8(kGreen));
    Probe quad{"depth-only quad", nullptr, kBlue};
    depthOnly->beginPacketList();
    depthOnly->addCallBack(_sSceneManager::kCALLBACK_2D, &probeCallback, &quad);
    back->beginPacketList();

    _sScene::execute();

    EXPECT_EQ(quad.calls, 1);
    // The mask was recorded inside the pass, so this shows it was off for all four channels while
    // the quad was drawn.
    EXPECT_FALSE(quad.colorMask[0] || quad.colorMask[1] || quad.colorMask[2] || quad.colorMask[3]);
    EXPECT_EQ(readPixel(100, 100), kRed) << "neither the clear nor the quad wrote colour";
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    // The mask is on again after the pass. If it stayed off, the next pass could neither clear nor
    // draw colour.
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    // The manager lives on until TearDown, so the texture is detached from it before it is
    // destroyed and released.
    depthOnly->attachDepthBuffer(nullptr, false);
    _sScene::destroyRenderTexture(depth);
    depth->unlink();
}

TEST_F(SceneDrawTest, OffScreenPassIsCopiedIntoTheAttachedColourTexture)
{
    // Declared before the frame buffer that refers to them, so the two textures outlive it when
    // the test returns early.
    _sTextureGL targetColour;
    _sTextureGL targetDepth;
    _sScene::createRenderTexture(&targetColour, 64, 64, _sScene::kTEXFORMAT_ARGB8);
    _sScene::createRenderTexture(&targetDepth, 64, 64, _sScene::kTEXFORMAT_DEPTH24_STENCIL8);
    _sSceneFrameBuffer target;
    _sSceneFrameBuffer::Param param;
    param.ulWidth = 64;
    param.ulHeight = 64;
    param.format = _sScene::kTEXFORMAT_ARGB8;
    param.depthBits = 24;
    param.stencilBits = 8;
    param.isUseFBO = true;
    param.pColorTexture = &targetColour;
    param.pZBufferTexture = &targetDepth;
    ASSERT_TRUE(target.initialize(&param));
    // A texture separate from the frame buffer's own colour texture. Finding the drawn image in it
    // proves that the pass copied the result.
    _sSerial::_sTexture* copy = _sSerial::_sTexture::_create();
    ASSERT_NE(copy, nullptr);
    _sScene::createRenderTexture(copy, 64, 64, _sScene::kTEXFORMAT_ARGB8);

    _sSceneManager* window = addManager(3, kBlue);
    // Index 9 draws before index 3, so the window pass runs straight after the off-screen one and
    // shows whether the render target was switched back.
    _sSceneManager* offScreen = addManager(9, kGreen);
    // Attaching the frame buffer gives the viewport the target's size; a later setViewport would
    // put it back to the window's.
    offScreen->setViewport(0, 0, 64, 64);
    offScreen->attachFrameBuffer(&target);
    offScreen->attachColorBuffer(copy);
    // Covers NDC x from -1 to 0, which is columns 0 to 31 of the 64-wide target. Texel (10, 10) is
    // thus red, and (50, 50) keeps the green clear.
    Probe leftHalf{"left half", nullptr, kRed, -1.0f, -1.0f, 0.0f, 1.0f};
    offScreen->beginPacketList();
    offScreen->addCallBack(_sSceneManager::kCALLBACK_2D, &probeCallback, &leftHalf);
    window->beginPacketList();

    _sScene::execute();

    EXPECT_EQ(leftHalf.calls, 1);
    EXPECT_EQ(texel(*copy, 10, 10), kRed);
    EXPECT_EQ(texel(*copy, 50, 50), kGreen);
    EXPECT_EQ(readPixel(10, 10), kBlue) << "the window manager drew after, into the window";
    EXPECT_EQ(_sRender::getCurrentFrameBuffer(), _sScene::_pPrimaryFrameBuffer);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The frame buffer and its textures are locals, while the manager lasts until TearDown. Both
    // attachments are removed first, and the frame buffer is terminated before the textures it
    // draws into are destroyed.
    offScreen->attachFrameBuffer(nullptr);
    offScreen->attachColorBuffer(nullptr);
    _sScene::destroyRenderTexture(copy);
    copy->unlink();
    target.terminate();
    _sScene::destroyRenderTexture(&targetColour);
    _sScene::destroyRenderTexture(&targetDepth);
}

TEST_F(SceneDrawTest, OcclusionQueryCountsTheSamplesOfThePass)
{
    _sSceneManager* manager = addManager(6);
    manager->setOcclusionQuery(true);
    ASSERT_NE(manager->getOcclusionQuery(), 0u);
    // 32 x 32 pixels of the 256 x 256 window.
    Probe quad{"quad", nullptr, kGreen, -1.0f, -1.0f, -0.75f, -0.75f};
    manager->beginPacketList();
    manager->addCallBack(_sSceneManager::kCALLBACK_2D, &probeCallback, &quad);

    _sScene::execute();

    EXPECT_EQ(manager->getOcclusionResult(), 32u * 32u);
    EXPECT_EQ(readPixel(5, 5), kGreen);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A pass may skip its packets and still has to close the query it opened. Starting a query while
// one of the same target is active is a GL error, so the second pass would reveal one left open.
TEST_F(SceneDrawTest, PassWithoutExecutionStillEndsItsQuery)
{
    _sSceneManager* manager = addManager(6);
    manager->setOcclusionQuery(true);
    manager->setEnableExecutePacket(false);
    Probe quad{"quad", nullptr, kGreen};
    manager->beginPacketList();
    manager->addCallBack(_sSceneManager::kCALLBACK_2D, &probeCallback, &quad);

    _sScene::execute();
    // A second pass may start the query again.
    manager->setEnableExecutePacket(true);
    // This begins a new, empty list. The callback queued for the first pass is not carried over,
    // which is why its count is still 0 at the end.
    manager->beginPacketList();
    _sScene::execute();

    EXPECT_EQ(quad.calls, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SceneDrawTest, UserExecuteCallbackReplacesThePass)
{
    _sSceneManager* back = addManager(40, kRed);
    // Each thing that should not happen would leave its own colour: green from this manager's
    // clear, blue from the queued packet. Red from manager 40 means that neither ran.
    _sSceneManager* manager = addManager(4, kGreen);
    Probe user{"user"};
    Probe start{"start"};
    Probe end{"end"};
    Probe queued{"queued", nullptr, kBlue};
    manager->setUserExecutePacketList(&probeCallback, &user);
    manager->setExecutePacketListStartCallback(&probeCallback, &start);
    manager->setExecutePacketListEndCallback(&probeCallback, &end);
    back->beginPacketList();
    manager->beginPacketList();
    manager->addCallBack(_sSceneManager::kCALLBACK_2D, &probeCallback, &queued);

    _sScene::execute();

    EXPECT_EQ(user.calls, 1);
    // Although the pass itself is replaced, the current manager is set before the user callback,
    // which can therefore find out for whom it was called.
    EXPECT_EQ(user.currentManager, manager);
    EXPECT_EQ(start.calls, 0);
    EXPECT_EQ(end.calls, 0);
    EXPECT_EQ(queued.calls, 0);
    EXPECT_EQ(readPixel(100, 100), kRed) << "the manager did not clear its own viewport";
}

// With no manager begun, the draw phase still has to run its scene callbacks, clear the overflow
// flag and return to the primary frame buffer with a full-window viewport.
TEST_F(SceneDrawTest, DrawPhaseWithoutManagersResetsTargetAndViewport)
{
    Probe pre{"pre"};
    Probe post{"post"};
    _sScene::setPreSceneCallBack(&probeCallback, &pre);
    _sScene::setPostSceneCallBack(&probeCallback, &post);
    // An odd viewport and a raised overflow flag are set up on purpose, so that the checks cannot
    // pass just because nothing was touched.
    _sRender::setViewport(5, 5, 20, 20);
    _sScene::bPacketOverflow = true;

    _sScene::execute();

    // The scene keeps the callbacks beyond this execute(), and the probes are locals, so both are
    // unregistered before the checks and before the probes go out of scope.
    _sScene::setPreSceneCallBack(nullptr, nullptr);
    _sScene::setPostSceneCallBack(nullptr, nullptr);
    EXPECT_EQ(pre.calls, 1);
    EXPECT_EQ(post.calls, 1);
    EXPECT_FALSE(_sScene::bPacketOverflow);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], int(kWindowWidth));
    EXPECT_EQ(viewport[3], int(kWindowHeight));
    EXPECT_EQ(_sRender::getCurrentFrameBuffer(), _sScene::_pPrimaryFrameBuffer);
    EXPECT_EQ(scenePacket::getUsedNumber(), 0u);
}

// The scene looks the drawing tests rely on, checked on the built objects (no GL needed).
scenegen::SceneSpec lookedScene()
{
    // Three shapes but two looks, so the third shape shows what the generator does without one.
    // The second look does not ask for a quad and keeps the six-vertex fan.
    scenegen::SceneSpec spec;
    spec.shapesPerHeader = 3;
    spec.verticesPerShape = 6;
    scenegen::ShapeLook opaque;
    opaque.quad = true;
    opaque.x0 = -2.0f;
    opaque.y0 = -3.0f;
    opaque.x1 = 4.0f;
    opaque.y1 = 5.0f;
    opaque.z = 0.25f;
    opaque.color = 0xFF0000FFu;
    opaque.textured = false;
    scenegen::ShapeLook punched;
    punched.fillType = 1;
    punched.alphaRef = 128;
    punched.cullMode = 2;
    punched.color = 0x80FF0000u;
    spec.shapeLooks = {opaque, punched};
    return spec;
}

TEST(SceneGenLook, StatesTakeTheLookAndShapesWithoutOneKeepTheDefaults)
{
    auto db = morvanetest::own(scenegen::buildScene(lookedScene()));
    ASSERT_NE(db, nullptr);
    // An ASSERT guards the lookups by index that follow.
    ASSERT_EQ(db->state.getSize(), 3);

    const _sSerial::_sState& opaque = *db->state[0];
    EXPECT_EQ(opaque.fillType, 0);
    // A look has a single colour, and the generator writes it to the ambient, diffuse and constant
    // colours alike.
    EXPECT_EQ(opaque.ambient.color, 0xFF0000FFu);
    EXPECT_EQ(opaque.diffuse.color, 0xFF0000FFu);
    EXPECT_EQ(opaque.constant.color, 0xFF0000FFu);
    EXPECT_EQ(opaque.texture.getSize(), 0) << "untextured";

    const _sSerial::_sState& punched = *db->state[1];
    EXPECT_EQ(punched.fillType, 1);
    EXPECT_EQ(punched.alphaRef, 128);
    EXPECT_EQ(punched.cullMode, 2);
    EXPECT_EQ(punched.texture.getSize(), 1);

    // The third shape has no look: the basic scene's state and a fan of six vertices.
    const _sSerial::_sState& plain = *db->state[2];
    EXPECT_EQ(plain.fillType, 0);
    EXPECT_EQ(plain.cullMode, 1);
    EXPECT_EQ(plain.texture.getSize(), 1);
    EXPECT_EQ(db->geometry[2]->vertexNumber, 6u);
    // A fan of six vertices has 6 - 2 = 4 triangles, which makes 12 indices. The quad in the next
    // test has two triangles and 6 indices.
    EXPECT_EQ(db->displayList[2]->index.getSize(), 12);
}

TEST(SceneGenLook, QuadLookGivesFourCornersFacingPlusZ)
{
    auto db = morvanetest::own(scenegen::buildScene(lookedScene()));
    ASSERT_NE(db, nullptr);
    const _sSerial::_sGeometry& quad = *db->geometry[0];
    ASSERT_EQ(quad.vertexNumber, 4u);
    EXPECT_EQ(db->displayList[0]->index.getSize(), 6);
    // The cast is not checked at run time. It relies on the generator building its vertex arrays
    // in this format, so a change of format there has to be followed here.
    auto* array = static_cast<_sSerial::_sVertexArrayPnCT*>(quad.vertexArray);
    ASSERT_NE(array, nullptr);
    const _sSerial::_sVertexPnCT* v = array->getRecords();
    ASSERT_NE(v, nullptr);
    // The corners run counter-clockwise when seen from +z: the edges (6, 0) and (0, 8) have a
    // positive cross product. The quad thus faces the same way as its normals.
    const float corner[4][2] = {{-2.0f, -3.0f}, {4.0f, -3.0f}, {4.0f, 5.0f}, {-2.0f, 5.0f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].position.x, corner[i][0]) << "corner " << i;
        EXPECT_FLOAT_EQ(v[i].position.y, corner[i][1]) << "corner " << i;
        EXPECT_FLOAT_EQ(v[i].position.z, 0.25f) << "corner " << i;
        // The largest signed 16-bit value, so the normal points fully along +z.
        EXPECT_EQ(v[i].normal.z, 32767) << "corner " << i;
        EXPECT_EQ(v[i].color, 0xFF0000FFu) << "corner " << i;
    }
    // A look without a quad colours the fan it keeps.
    auto* fan = static_cast<_sSerial::_sVertexArrayPnCT*>(db->geometry[1]->vertexArray);
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(db->geometry[1]->vertexNumber, 6u);
    // Record 5 is the last of the six, so the colour reached the end of the fan.
    EXPECT_EQ(fan->getRecords()[5].color, 0x80FF0000u);
}

// The texture-pool parameter of render textures. GL_TEXTURE_BASE_LEVEL stands in for the pool
// parameter of a driver with volatile textures: a parameter this GL has whose default (0) differs
// from the 1 the pool step writes.
struct PoolRow
{
    const char* name;
    // Used as the GL parameter name itself; 0 means that no parameter is to be set.
    uint32_t poolMode;
    bool volatileTextures;
    GLint baseLevel; // read back afterwards
};

// Does not use the SceneDrawTest fixture, so the test body saves and restores the globals it
// changes.
class RenderTexturePool : public ::testing::TestWithParam<PoolRow>
{};

TEST_P(RenderTexturePool, IsSetOnlyWithAPoolModeAndVolatileTextures)
{
    const PoolRow& row = GetParam();
    // Both settings are process-wide and read when a render texture is created. They are changed
    // just before that and put back ahead of the checks.
    const uint32_t savedMode = _sSerial::_sSceneDatabase::poolModeTexture;
    const bool savedVolatile = ko::g_glh_helper.bVolatileTexture;
    _sSerial::_sSceneDatabase::poolModeTexture = row.poolMode;
    ko::g_glh_helper.bVolatileTexture = row.volatileTextures;
    gltest::clearGlErrors();
    _sTextureGL texture;
    _sScene::createRenderTexture(&texture, 16, 16, _sScene::kTEXFORMAT_ARGB8);
    // An unknown parameter name would raise an error: it is never sent without the capability.
    const GLenum error = glGetError();
    // A base level is never negative, so -1 would show that the query wrote nothing.
    GLint baseLevel = -1;
    glBindTexture(GL_TEXTURE_2D, texture.glTextureName);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &baseLevel);
    _sSerial::_sSceneDatabase::poolModeTexture = savedMode;
    ko::g_glh_helper.bVolatileTexture = savedVolatile;
    _sScene::destroyRenderTexture(&texture);
    // The texture that was bound has just been destroyed, so the binding that _sRender has on
    // record is made current again.
    glBindTexture(GL_TEXTURE_2D, _sRender::bk_texture[0]);
    EXPECT_EQ(error, GLenum(GL_NO_ERROR));
    EXPECT_EQ(baseLevel, row.baseLevel);
}

// The first three rows show that the pool mode and the capability are both needed before the 1 is
// written. The last row relies on the error check: its base level would be 0 in any case, but
// sending its parameter name would raise a GL error. Row names become part of the test names, so
// they must be unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    SceneDraw, RenderTexturePool,
    ::testing::Values(PoolRow{"no_pool_mode", 0, true, 0},
                      PoolRow{"pool_mode_without_volatile_textures", GL_TEXTURE_BASE_LEVEL, false,
                              0},
                      PoolRow{"pool_mode_with_volatile_textures", GL_TEXTURE_BASE_LEVEL, true, 1},
                      PoolRow{"unknown_parameter_without_volatile_textures", 0x1234, false, 0}),
    [](const ::testing::TestParamInfo<PoolRow>& param) { return std::string(param.param.name); });

} // namespace
