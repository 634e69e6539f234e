// A generated car's parts cast shadows through a real renderer frame: the car object's clippers
// reach light 0 through the renderer's clipper hooks, and its shadow model, drawn into pass 16,
// lands in shadow map 0 where the fit puts it. Only "shadow_" parts are cast: a "noshadow_" part
// between the caster and the light leaves the map as the caster alone made it. A shadow course
// object in pass 18 draws its road shapes only into the same map. A ground in pass 12 takes the
// shadow through the car group and through the course group, and through the course group keeps
// its colour beyond the light's fitted depth range where the map holds no caster. One renderer
// for the suite.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/database/opengl/sTexture.h"
#include "engine/render/gl/sRender.h"
#include "engine/render/gl/sShader.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "render/cRenderer.h"
#include "render/objects/cCarObject.h"
#include "render/objects/cCourseObject.h"
#include "render/objects/cResourceDuplicator.h"
#include "render/shaders/cCarShader.h"
#include "render/shaders/cShaderGroupManager.h"
#include "render/shadow/cShadowCamera.h"
#include "tests/engine/gl/GlTestSupport.h"
#include "tests/engine/gl/PixelCheck.h"
#include "tests/render/gl/RenderGlSupport.h"

namespace {

rendergl::RendererSuite* s_carShadow = nullptr;
_sSerial::_sTexture* s_carShadowSpare = nullptr;

class CarShadowGl : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_carShadow = new rendergl::RendererSuite({0, 2, 10}, {0, 0, 0}, 0.8f, 962.0f / 768.0f,
                                                  1.0f, 200.0f);
    }
    static void TearDownTestSuite()
    {
        delete s_carShadow;
        s_carShadow = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_carShadow->made);
        cShadowingObject::s_hooks = cShadowingObject::rendererHooks();
    }
    void TearDown() override
    {
        cShadowingObject::s_hooks = sShadowClipperHooks();
        cResourceDuplicator::s_pSpareTextureHook = nullptr;
    }

public:
    cRenderer& r() { return s_carShadow->rig.renderer; }

    // One frame as the sequence manager runs it, the car drawn between beginDraw and endDraw.
    void frame(cCarObject& car)
    {
        r().beginUpdate();
        r().setShadowCasterPosition(0, {0, 0, 0});
        r().endUpdate();
        r().beginDraw();
        car.draw(nullptr);
        r().endDraw();
        _sScene::execute();
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
    }

    // Shadow map 0 as RGBA bytes.
    std::vector<uint8_t> shadowMap()
    {
        std::vector<uint8_t> pixels(512 * 512 * 4);
        _sRender::setTexture(0, GL_TEXTURE_2D,
                             r().getColorTexture(cRenderer::kFB_SHADOWMAP_0)->glTextureName);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        _sRender::setTexture(0, GL_TEXTURE_2D, 0);
        return pixels;
    }

    // One channel of shadow map 0: byte 0 red (pass 16 writes there), 1 green (pass 18).
    std::vector<uint8_t> mapChannel(size_t byte)
    {
        const std::vector<uint8_t> pixels = shadowMap();
        std::vector<uint8_t> channel(512 * 512);
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] = pixels[i * 4 + byte];
        return channel;
    }

    // A texel of shadow map 0 as 0xAARRGGBB.
    uint32_t texel(int x, int y)
    {
        const std::vector<uint8_t> pixels = shadowMap();
        const uint8_t* p = &pixels[(size_t(y) * 512 + size_t(x)) * 4];
        return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

struct CarPart
{
    const char* shape;
    float size;
    float z;
};

// One header per part, each its own "ef" material. Culling off: the light's warp may turn the
// winding.
scenegen::SceneSpec carShadowScene(const std::vector<CarPart>& parts)
{
    std::vector<rendergl::QuadSpec> quads(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        quads[i].shader = "ef";
        quads[i].size = parts[i].size;
        quads[i].color = 0xFF204060u;
    }
    scenegen::SceneSpec spec = rendergl::quadScene(quads, {0xFFFFFFFFu});
    spec.stateTextures.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
        spec.shapeNames.push_back(parts[i].shape);
        spec.stateNames.push_back(std::string("m") + char('0' + i));
        spec.shapeLooks[i].cullMode = 2;
        spec.shapeLooks[i].z = parts[i].z;
    }
    return spec;
}

// A body (not cast: its shader is no caster's) and a "shadow_" underside.
const CarPart kBody{"body", 1.0f, 0.0f};
const CarPart kUnder{"shadow_under", 4.0f, 0.0f};

struct CarShadowGlCar
{
    explicit CarShadowGlCar(const std::vector<CarPart>& parts) : scene(carShadowScene(parts)) {}
    rendergl::Scene scene;
    cCarObject car;
};

// Shadow map 0's red channel (pass 16 writes window depth there) after two frames of the car.
std::vector<uint8_t> castMap(CarShadowGl& test, const std::vector<CarPart>& parts, size_t clippers)
{
    std::vector<uint8_t> red;
    CarShadowGlCar c(parts);
    EXPECT_NE(c.scene.db, nullptr);
    if (!c.scene.db)
        return red;
    s_carShadowSpare = c.scene.texture(0);
    cResourceDuplicator::s_pSpareTextureHook = [] { return s_carShadowSpare; };
    EXPECT_TRUE(c.car.load(c.scene.db, nullptr, nullptr));
    c.car.createShadowModel(cRenderer::kSHADOW_CLIPPER_SHADOWMAP_0);
    EXPECT_EQ(c.car.getClippers().size(), clippers);
    for (int round = 0; round < 2; ++round)
        test.frame(c.car);
    red = test.mapChannel(0);
    c.car.destroy();
    return red;
}

} // namespace

TEST_F(CarShadowGl, ShadowPartsLandInShadowMapZeroThroughTheRendererClippers)
{
    rendergl::Scene scene(carShadowScene({kBody, kUnder}));
    ASSERT_NE(scene.db, nullptr);
    s_carShadowSpare = scene.texture(0);
    cResourceDuplicator::s_pSpareTextureHook = [] { return s_carShadowSpare; };
    cCarObject car;
    ASSERT_TRUE(car.load(scene.db, nullptr, nullptr));
    car.createShadowModel(cRenderer::kSHADOW_CLIPPER_SHADOWMAP_0);
    ASSERT_NE(car.getShadowModel(), nullptr);
    ASSERT_EQ(car.getClippers().size(), 1u) << "the underside's model only";
    ASSERT_EQ(car.getShadowModel()->getShapeHeader()->shape.getSize(), 1);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        frame(car);
        EXPECT_EQ(r().getShadowCamera(0)->getAppendedClipperNumber(), 0u)
            << "the fit empties the list";
        // The fit spreads the underside over the map; pass 16 writes its window depth into red
        // only, green and blue keep pass 18's white.
        const uint32_t centre = texel(256, 256);
        EXPECT_LT(gltest::channel(centre, 16), 0xF0u) << std::hex << centre;
        EXPECT_EQ(gltest::channel(centre, 8), 0xFFu);
        EXPECT_EQ(gltest::channel(centre, 0), 0xFFu);
    }

    // Clip only: the light still fits, nothing reaches the map.
    car.setEnableDrawShadow(false);
    frame(car);
    EXPECT_TRUE(gltest::colourNear(texel(256, 256), 0xFFFFFFFFu, 3, true));
    car.destroy();
    EXPECT_TRUE(car.getClippers().empty());
}

// A part between the underside and the light changes the map when it is a "shadow_" part and
// leaves it as the underside alone made it when it is a "noshadow_" part.
TEST_F(CarShadowGl, NoshadowPartsLeaveTheMapAsTheCastersMadeIt)
{
    const std::vector<uint8_t> alone = castMap(*this, {kBody, kUnder}, 1);
    const std::vector<uint8_t> hidden =
        castMap(*this, {kBody, kUnder, {"noshadow_badge", 2.0f, 0.5f}}, 1);
    const std::vector<uint8_t> cast =
        castMap(*this, {kBody, kUnder, {"shadow_badge", 2.0f, 0.5f}}, 2);
    ASSERT_EQ(alone.size(), size_t(512 * 512));
    ASSERT_EQ(hidden.size(), alone.size());
    ASSERT_EQ(cast.size(), alone.size());
    EXPECT_LT(alone[256 * 512 + 256], 0xF0u);
    EXPECT_TRUE(hidden == alone) << "the noshadow_ badge reached the map";
    size_t differ = 0;
    for (size_t i = 0; i < alone.size(); ++i)
        differ += cast[i] != alone[i];
    EXPECT_GT(differ, size_t(512 * 16)) << "a shadow_ badge shows in the map";
}

namespace {

// A one-block course whose header holds the given shapes (road shapes by shader), with the
// type-6 texture the road copies take.
scenegen::SceneSpec shadowCourseScene(const std::vector<CarPart>& parts,
                                      const std::vector<std::string>& shaders)
{
    std::vector<rendergl::QuadSpec> quads(1);
    quads[0].shader = shaders[0];
    scenegen::SceneSpec spec = rendergl::quadScene(quads, {0xFFFFFFFFu}, {6});
    spec.shapesPerHeader = uint32_t(shaders.size());
    spec.stateShaderNames = shaders;
    spec.shapeLooks.clear();
    for (const CarPart& part : parts) {
        scenegen::ShapeLook look =
            scenegen::flatQuad(-part.size, -part.size, part.size, part.size, true);
        look.cullMode = 2;
        look.z = part.z;
        spec.shapeLooks.push_back(look);
    }
    spec.stateTextures.clear();
    spec.bones = 1;
    spec.boneLooks = {{0, 0.0f, 0.0f, 0.0f}};
    return spec;
}

// Shadow map 0's green channel (pass 18 writes window depth there) after two frames of a shadow
// course drawn into pass 18, light 0 fitted around a box over the road.
std::vector<uint8_t> courseMap(CarShadowGl& test, const std::vector<CarPart>& parts,
                               const std::vector<std::string>& shaders)
{
    std::vector<uint8_t> green;
    rendergl::Scene scene(shadowCourseScene(parts, shaders));
    EXPECT_NE(scene.db, nullptr);
    if (!scene.db)
        return green;
    s_carShadowSpare = scene.texture(0);
    cResourceDuplicator::s_pSpareTextureHook = [] { return s_carShadowSpare; };
    cShadowCourseObject course(1, 0);
    course.m_ulSceneManagerID = cRenderer::kSCENE_MANAGER_PROJECTIVESHADOWMAP_0;
    EXPECT_TRUE(course.load(scene.db, nullptr, nullptr));
    cShadowClipper clipper;
    _sSerial::_sMatrix34 world = _sSerial::_sMatrix34::unit;
    clipper.initialize({0, 0, 0}, {8, 8, 0.5f}, &world);
    for (int round = 0; round < 2; ++round) {
        cRenderer& r = test.r();
        r.beginUpdate();
        r.setShadowCasterPosition(0, {0, 0, 0});
        EXPECT_TRUE(r.appendShadowClipper(cRenderer::kSHADOW_CLIPPER_SHADOWMAP_0, &clipper));
        r.endUpdate();
        r.beginDraw();
        course.draw(nullptr);
        r.endDraw();
        _sScene::execute();
        glFinish();
        _sRender::setRenderTarget(nullptr, true, true);
    }
    green = test.mapChannel(1);
    clipper.destroy();
    course.destroy();
    return green;
}

} // namespace

// The shadow course draws its road shapes into pass 18 with the shadow copies; a shape of
// another shader between the road and the light leaves the map as the road alone made it.
TEST_F(CarShadowGl, TheShadowCourseDrawsOnlyRoadShapesIntoPassEighteen)
{
    const CarPart road{"road", 4.0f, 0.0f};
    const CarPart over{"over", 2.0f, 0.5f};
    const std::vector<uint8_t> alone = courseMap(*this, {road}, {"road"});
    const std::vector<uint8_t> hidden = courseMap(*this, {road, over}, {"road", "carSF"});
    const std::vector<uint8_t> cast = courseMap(*this, {road, over}, {"road", "road"});
    ASSERT_EQ(alone.size(), size_t(512 * 512));
    ASSERT_EQ(hidden.size(), alone.size());
    ASSERT_EQ(cast.size(), alone.size());
    EXPECT_LT(alone[256 * 512 + 256], 0xF0u) << "the road's depth";
    EXPECT_TRUE(hidden == alone) << "a shape that is no road reached the map";
    size_t differ = 0;
    for (size_t i = 0; i < alone.size(); ++i)
        differ += cast[i] != alone[i];
    EXPECT_GT(differ, size_t(512 * 16)) << "a second road shape shows in the map";
}

namespace {

// A ground quad of the given shader lying in y = 0 (the scene's quads stand in z = 0: the model
// turns them about x), with white base and second maps for the course group's samplers.
struct Ground
{
    explicit Ground(const char* shader)
        : scene(rendergl::quadScene(
              {{shader,
                {{"nuvoSA_color", 1, 1, 1, 1},
                 {"nuvoSA_shadowColor", kShadow, kShadow, kShadow, 1},
                 {"nuvoSA_spec", 0, 0, 0, 0},
                 {"nuvoSA_fresnel", 0, 0, 0, 0}},
                {0, 1},
                kColour}},
              {0xFFFFFFFFu, 0xFFFFFFFFu}, {1, 5}))
    {
        world = _sSerial::_sMatrix34::unit;
        world.m[1][1] = 0.0f;
        world.m[1][2] = 1.0f;
        world.m[2][1] = -1.0f;
        world.m[2][2] = 0.0f;
        if (!scene.db)
            return;
        scene.state(0)->cullMode = 2;
        cRenderer::shaderGroupManager()->attachShaderGroup(scene.db, nullptr);
        model.initialize(scene.db->getShapeHeader(0));
        model.entryWorldMatrix(&world);
    }
    ~Ground()
    {
        if (scene.db)
            cRenderer::shaderGroupManager()->detachShaderGroup(scene.db);
    }
    static constexpr float kShadow = 0.25f;
    static constexpr uint32_t kColour = 0xFFC0C0C0u;
    rendergl::Scene scene;
    _sSerial::_sMatrix34 world;
    _sModel model;
};

// Where a world point lands in the window, through the suite camera and the final stretch.
std::pair<int, int> windowPixel(const _sCamera& camera, const _sSerial::_sVector3d& p)
{
    _sSerial::_sMatrix44 viewProjection;
    viewProjection.setMul(camera.mProjection, camera.mView);
    const _sSerial::_sVector4d clip = viewProjection.transform({p.x, p.y, p.z, 1.0f});
    return {int((clip.x / clip.w + 1.0f) * 0.5f * float(gltest::kWindowWidth)),
            int((clip.y / clip.w + 1.0f) * 0.5f * float(gltest::kWindowHeight))};
}

} // namespace

// A car's "shadow_" underside one unit over the ground casts, with the light coming down at 45
// degrees from behind the camera, a shadow one unit farther off. Through the car group the
// ground takes the shadow colour by the map's colour where its point projects (pass 16 leaves the
// caster's depth in red, pass 18's white in green and blue); through the course group by the
// depth compare with the map's depth. Beside the shadow the ground keeps its colour. The caster is
// drawn into the frame too, out of the way (it hides ground far behind what the camera sees).
TEST_F(CarShadowGl, TheGroundTakesTheCarsShadowThroughTheCarAndTheCourseGroup)
{
    // The plain combiners: the frame reaches the window as it was drawn.
    r().setCombinerFlag(0);
    r().setStretchCombinerFlag(0);
    const float savedFog = r().getCarShader()->getFogScale();
    r().getCarShader()->setFogScale(0.0f);
    CarShadowGlCar c({{"shadow_under", 0.5f, 0.0f}});
    ASSERT_NE(c.scene.db, nullptr);
    s_carShadowSpare = c.scene.texture(0);
    cResourceDuplicator::s_pSpareTextureHook = [] { return s_carShadowSpare; };
    ASSERT_TRUE(c.car.load(c.scene.db, nullptr, nullptr));
    c.car.createShadowModel(cRenderer::kSHADOW_CLIPPER_SHADOWMAP_0);
    _sSerial::_sMatrix34& pose = c.car.getWorldMatrix();
    pose = _sSerial::_sMatrix34::unit;
    pose.m[1][1] = 0.0f;
    pose.m[1][2] = 1.0f;
    pose.m[2][1] = -1.0f;
    pose.m[2][2] = 0.0f;
    pose.setTranslation({0.0f, 1.0f, 0.0f});
    // The fit covers the ground around the car as well, so that the ground lies within the
    // light's depth range.
    cShadowClipper around;
    _sSerial::_sMatrix34 identity = _sSerial::_sMatrix34::unit;
    around.initialize({0.0f, 0.5f, 0.0f}, {8.0f, 1.2f, 8.0f}, &identity);
    const _sSerial::_sVector3d inShadow(0.0f, 0.0f, -1.0f), beside(2.5f, 0.0f, -1.0f);
    const auto [sx, sy] = windowPixel(s_carShadow->rig.camera, inShadow);
    const auto [lx, ly] = windowPixel(s_carShadow->rig.camera, beside);

    for (const char* shader : {"carSF", "road"}) {
        SCOPED_TRACE(shader);
        Ground ground(shader);
        ASSERT_NE(ground.scene.db, nullptr);
        ASSERT_STREQ(ground.scene.state(0)->shader->getName(), shader);
        const auto frame = [&] {
            r().beginUpdate();
            r().setShadowCasterPosition(0, {0, 0, 0});
            ASSERT_TRUE(r().appendShadowClipper(cRenderer::kSHADOW_CLIPPER_SHADOWMAP_0, &around));
            r().endUpdate();
            r().beginDraw();
            c.car.draw(nullptr);
            r().getPass(cRenderer::kSCENE_MANAGER_FRAME)->addModel(&ground.model);
            r().endDraw();
            _sScene::execute();
            glFinish();
            _sRender::setRenderTarget(nullptr, true, true);
        };
        frame();
        frame();
        const uint32_t lit = gltest::readPixel(lx, ly);
        const uint32_t shaded = gltest::readPixel(sx, sy);
        EXPECT_TRUE(gltest::colourNear(lit, Ground::kColour, 2)) << std::hex << lit;
        const float g = float(gltest::channel(Ground::kColour, 16)) / 255.0f;
        uint32_t expected = 0;
        if (std::string(shader) == "road") {
            expected = rendergl::argb(g * Ground::kShadow, g * Ground::kShadow, g * Ground::kShadow);
        } else {
            // The map's red where the shadowed point projects, as the car group reads it.
            const _sSerial::_sVector4d uv =
                r().getShadowCamera(0)->getWorld2ShadowMapMatrix(false)->transform(
                    {inShadow.x, inShadow.y, inShadow.z, 1.0f});
            const int tx = int(uv.x / uv.w * 512.0f), ty = int(uv.y / uv.w * 512.0f);
            ASSERT_TRUE(tx >= 0 && tx < 512 && ty >= 0 && ty < 512) << tx << ", " << ty;
            const float m = float(gltest::channel(texel(tx, ty), 16)) / 255.0f;
            EXPECT_LT(m, 0.9f) << "the caster's depth in red";
            expected = rendergl::argb(g * (Ground::kShadow + (1.0f - Ground::kShadow) * m), g, g);
        }
        EXPECT_TRUE(gltest::colourNear(shaded, expected, 3))
            << std::hex << shaded << " against " << expected;
        // Without the caster in the map the same point is lit.
        c.car.setEnableDrawShadow(false);
        frame();
        EXPECT_TRUE(gltest::colourNear(gltest::readPixel(sx, sy), Ground::kColour, 2))
            << std::hex << gltest::readPixel(sx, sy);
        c.car.setEnableDrawShadow(true);
    }
    r().getCarShader()->setFogScale(savedFog);
    r().setCombinerFlag(10);
    r().setStretchCombinerFlag(20);
    EXPECT_TRUE(r().removeShadowClipper(cRenderer::kSHADOW_CLIPPER_SHADOWMAP_0));
    around.destroy();
    c.car.destroy();
}

// Light 0 fitted to the car alone, as in a race: the depth range ends with the car's clipper
// box (two units high, its floor half a unit over the ground), and the ground under the car's
// front and between it and the viewer, where the light-space warp stretches depth, lies beyond the
// map's far end. Shadow map 0's depth holds the caster under its shadow and the clear elsewhere.
// Through the course group the ground takes the shadow colour under the caster only; beyond the
// far end it keeps its colour inside the map where no caster is stored and outside the map. The
// car group, which weighs the shadow by the map's colour without a depth compare, agrees.
TEST_F(CarShadowGl, TheCourseGroupLightsTheGroundBeyondTheFitWhereTheMapHoldsNoCaster)
{
    r().setCombinerFlag(0);
    r().setStretchCombinerFlag(0);
    CarShadowGlCar c({{"shadow_under", 0.5f, 0.0f}});
    ASSERT_NE(c.scene.db, nullptr);
    s_carShadowSpare = c.scene.texture(0);
    cResourceDuplicator::s_pSpareTextureHook = [] { return s_carShadowSpare; };
    ASSERT_TRUE(c.car.load(c.scene.db, nullptr, nullptr));
    c.car.createShadowModel(cRenderer::kSHADOW_CLIPPER_SHADOWMAP_0);
    ASSERT_EQ(c.car.getClippers().size(), 1u);
    _sSerial::_sMatrix34& pose = c.car.getWorldMatrix();
    pose = _sSerial::_sMatrix34::unit;
    pose.m[1][1] = 0.0f;
    pose.m[1][2] = 1.0f;
    pose.m[2][1] = -1.0f;
    pose.m[2][2] = 0.0f;
    pose.setTranslation({0.0f, 1.5f, 0.0f});
    // Shadow map 0: its depth, which the course group compares with, and its red, which the car
    // group takes as the shadow's weight.
    std::vector<float> depth(512 * 512);
    const auto readDepth = [&] {
        _sRender::setTexture(0, GL_TEXTURE_2D,
                             r().getDepthTexture(cRenderer::kFB_SHADOWMAP_0)->glTextureName);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        _sRender::setTexture(0, GL_TEXTURE_2D, 0);
    };
    const float g = float(gltest::channel(Ground::kColour, 16)) / 255.0f;
    struct Case
    {
        const char* name;
        _sSerial::_sVector3d point;
        bool inMap;
        bool beyond;
        bool underCaster;
    };
    // The underside's shadow on the ground spans x -0.5 to 0.5, z -2 to -1.
    const Case cases[] = {
        {"under the caster", {0.0f, 0.0f, -1.5f}, true, false, true},
        {"behind the caster's shadow", {0.0f, 0.0f, -3.0f}, true, false, false},
        {"under the car's front", {0.0f, 0.0f, 0.5f}, true, true, false},
        {"between the car and the viewer", {0.0f, 0.0f, 1.0f}, false, true, false},
        {"beside the car", {2.5f, 0.0f, 1.0f}, false, true, false}};
    const float savedFog = r().getCarShader()->getFogScale();
    r().getCarShader()->setFogScale(0.0f);
    for (const char* shader : {"road", "carSF"}) {
        SCOPED_TRACE(shader);
        const bool course = std::string(shader) == "road";
        Ground ground(shader);
        ASSERT_NE(ground.scene.db, nullptr);
        ASSERT_STREQ(ground.scene.state(0)->shader->getName(), shader);
        for (int round = 0; round < 2; ++round) {
            r().beginUpdate();
            r().setShadowCasterPosition(0, {0, 0, 0});
            r().endUpdate();
            r().beginDraw();
            c.car.draw(nullptr);
            r().getPass(cRenderer::kSCENE_MANAGER_FRAME)->addModel(&ground.model);
            r().endDraw();
            _sScene::execute();
            glFinish();
            _sRender::setRenderTarget(nullptr, true, true);
        }
        EXPECT_EQ(r().getShadowCamera(0)->getCasterPointNumber(), 8u) << "the car's box alone";
        readDepth();
        const std::vector<uint8_t> red = mapChannel(0);
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name);
            const _sSerial::_sVector4d q =
                r().getShadowCamera(0)->getWorld2ShadowMapMatrix(true)->transform(
                    {k.point.x, k.point.y, k.point.z, 1.0f});
            const float u = q.x / q.w, v = q.y / q.w, d = q.z / q.w;
            if (k.beyond)
                EXPECT_GT(d, 1.01f) << "beyond the far end by more than the bias";
            else
                EXPECT_LT(d, 0.99f) << "within the fitted range";
            const bool inMap = u > 0.0f && u < 1.0f && v > 0.0f && v < 1.0f;
            ASSERT_EQ(inMap, k.inMap) << u << ", " << v;
            float weight = 1.0f;
            if (inMap) {
                const size_t at = size_t(v * 512.0f) * 512 + size_t(u * 512.0f);
                if (k.underCaster) {
                    EXPECT_LT(depth[at], 0.9f) << "the caster's depth";
                    weight = float(red[at]) / 255.0f;
                } else {
                    EXPECT_EQ(depth[at], 1.0f) << "the clear: no caster";
                    EXPECT_EQ(red[at], 0xFFu) << "the clear: no caster";
                }
            }
            // The course group: the shadow colour under the caster; the car group: the shadow
            // colour weighted by the map's red, whose green and blue stay white.
            uint32_t expected = Ground::kColour;
            if (k.underCaster && course)
                expected =
                    rendergl::argb(g * Ground::kShadow, g * Ground::kShadow, g * Ground::kShadow);
            else if (k.underCaster)
                expected =
                    rendergl::argb(g * (Ground::kShadow + (1.0f - Ground::kShadow) * weight), g, g);
            const auto [x, y] = windowPixel(s_carShadow->rig.camera, k.point);
            ASSERT_TRUE(x >= 0 && x < int(gltest::kWindowWidth) && y >= 0
                        && y < int(gltest::kWindowHeight))
                << x << ", " << y;
            const uint32_t got = gltest::readPixel(x, y);
            EXPECT_TRUE(gltest::colourNear(got, expected, 3))
                << std::hex << got << " against " << expected;
        }
    }
    r().getCarShader()->setFogScale(savedFog);
    r().setCombinerFlag(10);
    r().setStretchCombinerFlag(20);
    c.car.destroy();
}
