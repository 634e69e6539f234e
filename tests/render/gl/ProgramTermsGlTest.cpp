// The lighting terms of the generated programs, drawn through a frame scene manager and read back
// against the colour each row's terms give: car specular, fresnel and shadow colour; the course
// shadow's depth compare and the light maps; the toon camera light, rim and shadow; the shadow
// map's depth; the saturation and shimmer effects.
#include "tests/render/gl/RenderGlSupport.h"

#include <algorithm>

#include "engine/database/opengl/sDisplayList.h"
#include "engine/render/gl/sShader.h"
#include "render/shaders/cShaderUtility.h"

namespace {

using rendergl::argb;
using rendergl::QuadSpec;
using rendergl::RenderGlTest;
using rendergl::Scene;

// A colour in linear steps from 0 to 1 per channel, so that a test can add and scale terms before
// argbOf packs the result for comparison.
struct Rgb
{
    float r, g, b;
};

uint32_t argbOf(const Rgb& c)
{
    return argb(c.r, c.g, c.b);
}

// One channel of a packed colour as 0 to 1: shift 16 gives red, 8 green, 0 blue. For 0xFF806040
// and shift 16 this is 0x80 / 255 = 0.502.
float byteOf(uint32_t colour, int shift)
{
    return float((colour >> shift) & 0xFF) / 255.0f;
}

constexpr float kTurn = 1.0471976f; // 60 degrees: the surface faces the viewer by cos = 0.5

// Draws one quad facing the viewer, turned, and turned in shadow, and holds the centre pixel
// against the sum of the terms. Facing leaves the fresnel term at zero, so the turned cases are
// the ones that show it.
TEST_F(RenderGlTest, CarPaintAddsSpecularAndFresnelAndTakesTheShadowColour)
{
    // The quad's own colour 0xFF404040 as a fraction; the two must change together.
    const float grey = 64.0f / 255.0f;
    Scene scene(rendergl::quadScene({{"carDSF",
                                      {{"nuvoSA_color", 1, 1, 1, 1},
                                       {"nuvoSA_spec", 0.2f, 0.4f, 0.1f, 2.0f},
                                       {"nuvoSA_fresnel", 0.5f, 0.125f, 0.0f, 1.0f},
                                       {"nuvoSA_shadowColor", 0.5f, 0.25f, 1.0f, 1.0f}},
                                      {},
                                      0xFF404040u}},
                                    {0xFFFFFFFFu, 0xFF000000u}));
    // A failed ASSERT leaves the test at once, which is needed here because the lines below go
    // through the database.
    ASSERT_NE(scene.db, nullptr);
    // Only green is scaled by something other than 1, so a scale applied to the wrong channel or
    // left out shows: 0.125 x 2 gives the 0.25 used below.
    s_groups->car->setFresnelScale({1.0f, 2.0f, 1.0f});
    s_groups->car->setShadowMap(0, scene.texture(0));
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    ASSERT_STREQ(scene.state(0)->shader->getName(), "carDSF");
    s_groups->manager.detachShaderGroup(scene.db);
    struct Case
    {
        const char* name;
        float yaw;
        bool shadowed;
    };
    for (const Case& c : {Case{"facing", 0.0f, false}, Case{"turned", kTurn, false},
                          Case{"turned in shadow", kTurn, true}}) {
        SCOPED_TRACE(c.name);
        // Texture 0 is white and lights the quad, texture 1 is black and shadows it. The map is
        // set before the state is attached again, the order used for the shadow and light maps
        // throughout these tests.
        s_groups->car->setShadowMap(0, scene.texture(c.shadowed ? 1 : 0));
        s_groups->manager.attachShaderGroup(scene.state(0), nullptr);
        const float d = std::cos(c.yaw);
        // grey x shadow (the shadow colour where the map is black), + spec x d^2,
        // + fresnel (its green scaled by 2) x (1 - d).
        const Rgb shadow = c.shadowed ? Rgb{0.5f, 0.25f, 1.0f} : Rgb{1, 1, 1};
        // Turned, d = 0.5 gives red 0.251 + 0.05 + 0.25 = 0.551. In shadow only the grey part
        // shrinks, to 0.125, and red is 0.425: specular and fresnel are not darkened. Blue is the
        // same in both, as its shadow colour is 1 and its fresnel 0.
        const Rgb expected = {grey * shadow.r + 0.2f * d * d + 0.5f * (1 - d),
                              grey * shadow.g + 0.4f * d * d + 0.25f * (1 - d),
                              grey * shadow.b + 0.1f * d * d};
        draw({scene.model(0, 0, 0, 0, c.yaw)});
        EXPECT_TRUE(gltest::colourNear(centre(), argbOf(expected), 2));
    }
    // The shader groups are reached through s_groups by the other tests too, so the scale goes
    // back to ones.
    s_groups->car->setFresnelScale({1.0f, 1.0f, 1.0f});
    s_groups->manager.detachShaderGroup(scene.db);
}

// Draws a white road under three stored depths. With white maps the pixel is the shadow factor
// itself: white when lit, the material's shadow colour otherwise.
TEST_F(RenderGlTest, TheCourseShadowComparesDepthWithTheMap)
{
    // Base and second map white, then shadow maps storing depths 0.25, 0.498 and 0.75 in red.
    Scene scene(rendergl::quadScene({{"road", {{"nuvoSA_shadowColor", 0.25f, 0.5f, 0.75f, 1}}, {0, 1}}},
                                    {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF400000u, 0xFF7F0000u, 0xFFC00000u},
                                    {1, 5, 0, 0, 0}));
    ASSERT_NE(scene.db, nullptr);
    // Every point of the road lies at depth 0.5 from the light.
    _sSerial::_sMatrix44 toShadow = _sSerial::_sMatrix44::unit;
    // The quad stands at z = 0, so the third row yields 0 + 0.5 whatever x and y are.
    toShadow.m[2][3] = 0.5f;
    s_groups->course->setWorld2ShadowMapMatrix(0, &toShadow);
    struct Case
    {
        int map;
        bool lit;
    };
    // Against the road's 0.5, map 2 stores 0x40 / 255 = 0.251 and shadows, map 4 stores 0.753 and
    // lights. Map 3 stores 0x7F / 255 = 0.498, nearer than the road by only 0.002, so it is lit by
    // the bias alone.
    for (const Case& c : {Case{2, false}, Case{3, true}, Case{4, true}}) {
        SCOPED_TRACE(c.map);
        // Both slots take the same map, so the result does not hang on which of them the program
        // reads.
        s_groups->course->setShadowMap(0, scene.texture(c.map));
        s_groups->course->setShadowMap(1, scene.texture(c.map));
        s_groups->manager.attachShaderGroup(scene.state(0), nullptr);
        ASSERT_STREQ(scene.state(0)->shader->getName(), "road");
        draw({scene.model(0)});
        EXPECT_TRUE(gltest::colourNear(centre(), c.lit ? 0xFFFFFFFFu : argb(0.25f, 0.5f, 0.75f), 2))
            << (c.lit ? "nearer than the stored depth (within the bias): lit" : "in shadow");
    }
    s_groups->course->setWorld2ShadowMapMatrix(0, &toMap);
    s_groups->manager.detachShaderGroup(scene.db);
}

// A course material without a shadow colour shadows with zero, the value of a program parameter
// nothing wrote, whichever material was drawn before it.
TEST_F(RenderGlTest, ACourseMaterialWithoutAShadowColourDoesNotTakeThePreviousOnes)
{
    // Base and second map white, then a shadow map storing depth 0.25: every road point, at
    // depth 0.5 from the light, is in shadow.
    Scene scene(rendergl::quadScene({{"road", {{"nuvoSA_shadowColor", 0.25f, 0.5f, 0.75f, 1}}, {0, 1}},
                                     {"road", {}, {0, 1}}},
                                    {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF400000u}, {1, 5, 0}));
    ASSERT_NE(scene.db, nullptr);
    _sSerial::_sMatrix44 toShadow = _sSerial::_sMatrix44::unit;
    toShadow.m[2][3] = 0.5f;
    s_groups->course->setWorld2ShadowMapMatrix(0, &toShadow);
    s_groups->course->setShadowMap(0, scene.texture(2));
    s_groups->course->setShadowMap(1, scene.texture(2));
    // Both states are attached once, before the loop: the draws then follow each other with no
    // attach between them, which is where a colour left by the previous material would show.
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    ASSERT_STREQ(scene.state(0)->shader->getName(), "road");
    ASSERT_STREQ(scene.state(1)->shader->getName(), "road");
    // The first round draws the road without a colour after the one that has it; the second also
    // checks that the first road gets its own colour back after the zero.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        draw({scene.model(0)});
        EXPECT_TRUE(gltest::colourNear(centre(), argb(0.25f, 0.5f, 0.75f), 2)) << "its own colour";
        draw({scene.model(1)});
        EXPECT_TRUE(gltest::colourNear(centre(), 0xFF000000u, 2))
            << std::hex << centre() << ": not the colour of the road drawn before";
    }
    s_groups->course->setWorld2ShadowMapMatrix(0, &toMap);
    s_groups->manager.detachShaderGroup(scene.db);
}

// Draws the same background under two pairs of light maps, one whose sum stays below full light
// and one whose sum passes it.
TEST_F(RenderGlTest, LightMapsLightTheMultiTexturedBackground)
{
    Scene scene(rendergl::quadScene({{"bgMulti", {}, {0, 1}, 0xFFFFFFFFu}},
                                    {0xFFFFC080u, 0xFFFFFFFFu, 0xFF404040u, 0xFF602010u,
                                     0xFFC0C0C0u, 0xFF808080u},
                                    {1, 5, 0, 0, 0, 0}));
    ASSERT_NE(scene.db, nullptr);
    // White is the largest depth a map can store, so shadow plays no part in the expected colour.
    s_groups->course->setShadowMap(0, scene.texture(1));
    s_groups->course->setShadowMap(1, scene.texture(1));
    const float savedScale = s_groups->course->getDistanceScale();
    // The expected colour has no term for distance, so its scale is zero while the test runs.
    s_groups->course->setDistanceScale(0.0f);
    struct Case
    {
        int first, second;
    };
    for (const Case& c : {Case{2, 3}, Case{4, 5}}) {
        SCOPED_TRACE(c.first);
        s_groups->course->setLightMap(0, scene.texture(c.first));
        s_groups->course->setLightMap(1, scene.texture(c.second));
        s_groups->manager.attachShaderGroup(scene.state(0), nullptr);
        ASSERT_STREQ(scene.state(0)->shader->getName(), "bgMulti");
        draw({scene.model(0)});
        const uint32_t a = 0xFF404040u, b = 0xFF602010u;
        // These repeat the texels of textures 2 to 5 in the scene above and must be kept in step
        // with them.
        const uint32_t first = c.first == 2 ? a : 0xFFC0C0C0u, second = c.first == 2 ? b : 0xFF808080u;
        // Maps 2 and 3 give red (0x40 + 0x60) / 255 = 0.627. Maps 4 and 5 give (0xC0 + 0x80) / 255
        // = 1.255, cut to 1, so the base map comes out unchanged.
        const auto light = [&](int shift) {
            return std::min(1.0f, byteOf(first, shift) + byteOf(second, shift));
        };
        // Red has no base factor because the base map's red is 0xFF; green is 0.753 and blue 0.502
        // of the light.
        EXPECT_TRUE(gltest::colourNear(
            centre(), argb(light(16), byteOf(0xFFFFC080u, 8) * light(8), byteOf(0xFFFFC080u, 0) * light(0)),
            2))
            << "the base map lit by the sum of the light maps, at most full light";
    }
    s_groups->course->setDistanceScale(savedScale);
    s_groups->course->setLightMap(0, nullptr);
    s_groups->course->setLightMap(1, nullptr);
    s_groups->manager.detachShaderGroup(scene.db);
}

// Checks the toon terms together in three cases, then the ramp between shadow and light by itself.
// Only the centre pixel is read, and it stays at z = 0 when the quad turns, so its depth in the
// shadow map is 0.5 in all of them.
TEST_F(RenderGlTest, ToonCameraLightRimAndShadow)
{
    // Base map, then shadow maps: far (lit) and near (in shadow).
    Scene scene(rendergl::quadScene({{"sorvelS", {}, {0}, 0xFFFFFFFFu}},
                                    {0xFF806040u, 0xFFFFFFFFu, 0xFF400000u}, {1, 0, 0}));
    ASSERT_NE(scene.db, nullptr);
    s_groups->toon->setShadowMap(scene.texture(1));
    _sSerial::_sMatrix44 toShadow = _sSerial::_sMatrix44::unit;
    toShadow.m[2][3] = 0.5f;
    s_groups->toon->setWorld2ShadowMapMatrix(&toShadow);
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    ASSERT_STREQ(scene.state(0)->shader->getName(), "sorvelS");
    s_groups->manager.detachShaderGroup(scene.db);
    cSorvelShader& toon = *s_groups->toon;
    // The toon shader is shared through s_groups, so what the test changes is read here first and
    // written back at the end.
    const float savedCamera = toon.getCameraLightIntensity(), savedScale = toon.getFresnelScale(),
                savedBias = toon.getFresnelBias(), savedThreshold = toon.getBinarizeDiffuseThreshold();
    _sSerial::_sVector3d savedFresnel;
    toon.getFresnelColor(savedFresnel);
    s_groups->toon->setAmbientLightVector({0.0f, 0.0f, -1.0f});
    s_groups->toon->setCameraLightIntensity(0.25f);
    s_groups->toon->setFresnelColor({0.2f, 0.1f, 0.4f});
    s_groups->toon->setFresnelScale(0.5f);
    s_groups->toon->setFresnelBias(0.125f);
    s_groups->toon->setBinarizeDiffuseThreshold(0.25f);
    struct Case
    {
        const char* name;
        float yaw;
        bool shadowed;
    };
    const float width = toon.getBoundaryWidth();
    for (const Case& c : {Case{"facing", 0.0f, false}, Case{"turned", kTurn, false},
                          Case{"in the map's shadow", 0.0f, true}}) {
        SCOPED_TRACE(c.name);
        s_groups->toon->setShadowMap(scene.texture(c.shadowed ? 2 : 1));
        s_groups->manager.attachShaderGroup(scene.state(0), nullptr);
        // n.v with the camera on +z; the light along -z lights both (cos 60 is 0.25 above the
        // threshold, past the default ramp of 1 - 0.994792).
        const float nv = std::cos(c.yaw);
        // Shadow halves the main light but leaves the camera light: facing gives 1 + 0.25 = 1.25,
        // turned 1 + 0.125 = 1.125, in shadow 0.5 + 0.25 = 0.75.
        const float tone = (c.shadowed ? 0.5f : 1.0f) + 0.25f * nv;
        // The rim grows as the surface turns away: 0.125 facing, 0.125 + 0.5 x 0.5 = 0.375 turned.
        const float rim = std::min(1.0f, 0.125f + 0.5f * (1.0f - nv));
        draw({scene.model(0, 0, 0, 0, c.yaw)});
        EXPECT_TRUE(gltest::colourNear(
            centre(),
            argb(byteOf(0xFF806040u, 16) * tone + 0.2f * rim, byteOf(0xFF806040u, 8) * tone + 0.1f * rim,
                 byteOf(0xFF806040u, 0) * tone + 0.4f * rim),
            2));
    }
    // A wide boundary: N . -light = 0.5 lies halfway up a ramp of 0.5 from the threshold 0.25.
    toon.setBoundaryWidth(0.5f);
    // Without camera light and bias, the tone is the ramp's alone: (0.5 - 0.25) / 0.5 = 0.5 of the
    // way from the shadow tone 0.5 to 1, which is the 0.75 expected below.
    toon.setCameraLightIntensity(0.0f);
    toon.setFresnelBias(0.0f);
    s_groups->toon->setShadowMap(scene.texture(1));
    s_groups->manager.attachShaderGroup(scene.state(0), nullptr);
    draw({scene.model(0, 0, 0, 0, kTurn)});
    const float rim = std::min(1.0f, 0.5f * (1.0f - 0.5f));
    EXPECT_TRUE(gltest::colourNear(centre(),
                                   argb(byteOf(0xFF806040u, 16) * 0.75f + 0.2f * rim,
                                        byteOf(0xFF806040u, 8) * 0.75f + 0.1f * rim,
                                        byteOf(0xFF806040u, 0) * 0.75f + 0.4f * rim),
                                   2))
        << "the tone ramp";
    toon.setBoundaryWidth(width);
    toon.setCameraLightIntensity(savedCamera);
    toon.setFresnelColor(savedFresnel);
    toon.setFresnelScale(savedScale);
    toon.setFresnelBias(savedBias);
    toon.setBinarizeDiffuseThreshold(savedThreshold);
    // The light vector has no saved copy; this literal is the value it is left with for later
    // tests.
    s_groups->toon->setAmbientLightVector({0.0f, -1.0f, 0.0f});
    s_groups->toon->setWorld2ShadowMapMatrix(nullptr);
    s_groups->toon->setShadowMap(nullptr);
    s_groups->manager.detachShaderGroup(scene.db);
}

// Draws the quad at two distances and checks the depth buffer against the projection, then the
// colour against the depth buffer.
TEST_F(RenderGlTest, TheShadowMapKeepsDepthInItsColour)
{
    Scene scene(rendergl::quadScene({{"shadowMap", {}, {}, 0xFFFFFFFFu}}, {0xFFFFFFFFu}));
    ASSERT_NE(scene.db, nullptr);
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    ASSERT_STREQ(scene.state(0)->shader->getName(), "shadowMap");
    for (float d : {2.0f, 8.0f}) {
        SCOPED_TRACE(d);
        lookFrom(d);
        draw({scene.model(0)});
        float depth = 0.0f;
        glReadPixels(128, 128, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        // Window depth of the perspective above (near 0.5, far 100) at distance d.
        const float n = 0.5f, f = 100.0f;
        // Depth is not linear in d: at 2 ndc is 1.01005 - 0.50251 = 0.5075 and the window depth
        // 0.754; at 8 they are 0.884 and 0.942.
        const float ndc = (f + n) / (f - n) - 2.0f * f * n / ((f - n) * d);
        EXPECT_NEAR(depth, 0.5f * (ndc + 1.0f), 1e-3f);
        // The colour is compared with the depth read back, not the computed one, so this check
        // holds the two outputs of the same draw together.
        EXPECT_TRUE(gltest::colourNear(centre(), argb(depth, depth, depth), 2));
    }
    s_groups->manager.detachShaderGroup(scene.db);
}

TEST_F(RenderGlTest, SaturationBlendsTowardsGreyAndShimmerReadsTheBentPreviousFrame)
{
    // Texture 0 blue; texture 1, the previous frame, red in its left half and green in its right.
    std::vector<uint32_t> halves(16);
    // Four texels a row: columns 0 and 1 are red, 2 and 3 green. Their centres lie at u = 0.125,
    // 0.375, 0.625 and 0.875.
    for (int i = 0; i < 16; ++i)
        halves[std::size_t(i)] = i % 4 < 2 ? 0xFFFF0000u : 0xFF00FF00u;
    // Quads of 4.583 at distance 4 put the pixel centres of columns 64 and 191 on texel
    // centres u = 0.375 and 0.625.
    const float size = 2.3094011f * (64.5f - 128.0f) / -128.0f / 0.25f;
    scenegen::SceneSpec spec = rendergl::quadScene(
        {{"saturation", {}, {0}}, {"shimmer", {}, {0}, 0xFFFF8080u, 0, size},
         {"shimmer", {}, {0}, 0xFF008080u, 0, size}},
        {0xFF0000FFu, 0xFFFFFFFFu});
    // The white given for texture 1 only holds its place; the halves must replace it before the
    // scene is built from the spec.
    spec.textureTexels[1] = halves;
    Scene scene(spec);
    ASSERT_NE(scene.db, nullptr);
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    // Saturation has a callback of its own, while shimmer goes through the effect shader's common
    // one.
    ASSERT_EQ(scene.state(0)->preDrawCallback, &cEffectShader::_onRenderShape_Saturation);
    ASSERT_EQ(scene.state(1)->preDrawCallback, &cEffectShader::_onRenderShape);

    _sModel* tinted = scene.model(0);
    tinted->setEffectColor(_sSerial::_sColor8(0xFFFFFFFFu));
    for (float chrome : {1.0f, 0.5f, 0.0f}) {
        SCOPED_TRACE(chrome);
        // The model's transparency carries the blend: 1 keeps the colour, 0 leaves only its luma.
        tinted->setTransparency(chrome);
        // Nothing of this diffuse enters the expected colour, so a program that multiplied by it
        // would fail here.
        scene.state(0)->diffuse = _sSerial::_sColor8(0xFF3399FFu);
        draw({tinted});
        // The base map (blue) x the effect colour (white), from its luma to itself.
        const float luma = 0.114f;
        // Blue weighs 0.114 in the luma. At a blend of 0.5 red and green are 0.057 and blue is
        // 0.114 + 0.443 = 0.557; at 0 all three are 0.114.
        EXPECT_TRUE(gltest::colourNear(centre(), argb(luma * (1 - chrome), luma * (1 - chrome),
                                                      luma + (1 - luma) * chrome),
                                       2));
    }

    scene.state(1)->diffuse = _sSerial::_sColor8(0xFFFFFFFFu);
    scene.state(2)->diffuse = _sSerial::_sColor8(0xFFFFFFFFu);
    cEffectShader::setPreviousFrameBuffer(scene.texture(1));
    draw({scene.model(1)});
    // Pixel 64 lies at u = 0.375, itself in the red half. Bent by 0.25 it reads 0.625, a green
    // texel's centre, so green proves that the lookup moved.
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(64, 128), 0xFF00FF00u, 2))
        << "a red colour bends the lookup a quarter to the right, into the green half";
    draw({scene.model(2)});
    // The mirror case: pixel 191 lies at u = 0.625 in the green half and reads 0.375, which is
    // red.
    EXPECT_TRUE(gltest::colourNear(gltest::readPixel(191, 128), 0xFFFF0000u, 2))
        << "no red bends it a quarter to the left, into the red half";
    // The setter is static, so the texture would stay set after this test's scene is gone.
    cEffectShader::setPreviousFrameBuffer(nullptr);
    s_groups->manager.detachShaderGroup(scene.db);
}

} // namespace

namespace {

// Turns a quad's triangles into points and checks that a sprite stands at each corner with nothing
// between them.
TEST_F(RenderGlTest, DustDrawsItsVerticesAsPointSprites)
{
    Scene scene(rendergl::quadScene({{"spDust", {}, {}, 0xFF30A0E0u, 0, 1.0f}}, {0xFFFFFFFFu}));
    ASSERT_NE(scene.db, nullptr);
    ASSERT_TRUE(s_groups->manager.isUseForPointSprite("spDust"));
    _sSerial::_sDisplayList* list = scene.db->getShapeHeader(0)->shape[0]->displayList;
    // The display list is converted before the shader is attached and drawn, so the draw finds
    // points in it.
    cShaderUtility::convertTriangles2Points(list, false);
    s_groups->manager.attachShaderGroup(scene.db, nullptr);
    ASSERT_STREQ(scene.state(0)->shader->getName(), "spDust");
    // Some other geometry's buffer bound last: the sprites must bind their own.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    draw({scene.model(0)});
    // The corners (+-1, +-1) at distance 4 fall 55.4 pixels from the centre; the programs' points
    // are 8 pixels wide.
    const float off = 128.0f / (4.0f * std::tan(0.5235988f));
    for (int sx : {-1, 1}) {
        for (int sy : {-1, 1}) {
            SCOPED_TRACE(sx * 10 + sy);
            // With off = 55.4 the corners fall on pixels 72 and 183 in both directions.
            const int x = int(128.0f + float(sx) * off), y = int(128.0f + float(sy) * off);
            EXPECT_TRUE(gltest::colourNear(gltest::readPixel(x, y), 0xFF30A0E0u, 2)) << "a sprite";
            // A sprite reaches 4 pixels to either side of its corner, so 6 pixels outwards, at 66
            // or 189, the background must show.
            EXPECT_TRUE(gltest::colourNear(gltest::readPixel(x + 6 * sx, y), 0xFF000000u, 2))
                << "beyond its 8 pixels";
        }
    }
    // The centre lies inside the quad and would take its colour if the triangles were still drawn.
    EXPECT_TRUE(gltest::colourNear(centre(), 0xFF000000u, 2)) << "no triangles";
    EXPECT_TRUE(glIsEnabled(GL_POINT_SPRITE_ARB)) << "sprites stay on";
    s_groups->manager.detachShaderGroup(scene.db);
}

} // namespace
