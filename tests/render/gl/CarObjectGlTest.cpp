// Shadowing and car objects on a generated car: the shadow-shape rule, the shadow model over
// the casting shapes (one shadow material per source material, one clipper per casting model),
// the draw and clip switches, the dynamic lamp groups by suffix with their opacity, the
// back-mirror copy with mirrored culling in its own pass, locators and the sort-group offset.
// The clippers go through the hook table to a recorder here (CarShadowGlTest.cpp casts through
// the real renderer), and the shadow and mirror passes are frame managers of those ids set up by
// the test, whose queues are counted.
#include "tests/render/gl/RenderGlSupport.h"

#include <set>

#include "render/objects/cCarObject.h"
#include "render/objects/cPartsTexture.h"
#include "render/objects/cResourceDuplicator.h"

namespace {

using rendergl::RenderGlTest;
using rendergl::Scene;

// What the hooks saw.
struct Clippers
{
    int made = 0;
    int released = 0;
    std::vector<std::pair<uint32_t, cShadowClipper*>> appended;
};
Clippers g_clippers;

struct ShapeDef
{
    const char* shape;
    const char* material;
    const char* shader;
    uint8_t fillType;
};

// One header per shape, each its own material.
scenegen::SceneSpec carScene(const std::vector<ShapeDef>& shapes)
{
    std::vector<rendergl::QuadSpec> quads;
    for (const ShapeDef& s : shapes) {
        rendergl::QuadSpec q;
        q.shader = s.shader;
        q.parameters = {{"nuvoSA_color", 1, 0, 0, 1}};
        q.fillType = s.fillType;
        quads.push_back(q);
    }
    scenegen::SceneSpec spec = rendergl::quadScene(quads, {0xFFFFFFFFu});
    spec.stateTextures.clear();
    for (const ShapeDef& s : shapes) {
        spec.shapeNames.push_back(s.shape);
        spec.stateNames.push_back(s.material);
    }
    return spec;
}

class CarObjectTest : public RenderGlTest
{
protected:
    void SetUp() override
    {
        RenderGlTest::SetUp();
        holder = std::make_unique<Scene>(carScene({{"s", "m", "carSF", 0}}));
        s_groups->car->setShadowMap(0, holder->texture(0));
        static _sSerial::_sTexture* spare = nullptr;
        spare = holder->texture(0);
        cResourceDuplicator::s_pSpareTextureHook = [] { return spare; };
        g_clippers = Clippers();
        static int token = 0;
        cShadowingObject::s_hooks.create = [](_sSerial::_sShapeHeader*, _sSerial::_sMatrix34*) {
            ++g_clippers.made;
            return reinterpret_cast<cShadowClipper*>(&token + g_clippers.made);
        };
        cShadowingObject::s_hooks.release = [](cShadowClipper*) { ++g_clippers.released; };
        cShadowingObject::s_hooks.append = [](uint32_t map, cShadowClipper* c) {
            g_clippers.appended.push_back({map, c});
            return true;
        };
        ASSERT_TRUE(shadowPass.initialize(16));
        shadowPass.attachCamera(&camera);
        ASSERT_TRUE(mirrorPass.initialize(5));
        mirrorPass.attachCamera(&camera);
    }
    void TearDown() override
    {
        shadowPass.terminate();
        mirrorPass.terminate();
        cShadowingObject::s_hooks = sShadowClipperHooks();
        cResourceDuplicator::s_pSpareTextureHook = nullptr;
        s_groups->car->setShadowMap(0, nullptr);
        holder.reset();
        RenderGlTest::TearDown();
    }
    struct Packets
    {
        uint32_t frame, shadow, mirror;
    };
    Packets queue(cCarObject& car)
    {
        frame.beginPacketList();
        shadowPass.beginPacketList();
        mirrorPass.beginPacketList();
        car.draw(nullptr);
        car.drawBackMirrorModel(nullptr);
        Packets p{frame.getPacketNumber(), shadowPass.getPacketNumber(), mirrorPass.getPacketNumber()};
        gltest::drawPhase();
        return p;
    }
    std::unique_ptr<Scene> holder;
    cFrameSceneManager shadowPass;
    cFrameSceneManager mirrorPass;
};

TEST_F(CarObjectTest, TheShadowShapeRuleTakesNamesThenShaders)
{
    Scene scene(carScene({{"noshadow_body", "a", "carDSF", 0},
                          {"shadow_glass", "b", "add", 2},
                          {"lens", "c", "lamp", 2},
                          {"body", "d", "carDSF", 1},
                          {"body", "e", "carDSF", 0},
                          {"body", "f", "carDSFX", 0},
                          {"body", "g", "constant2", 0},
                          {"body", "h", "add", 0}}));
    ASSERT_NE(scene.db, nullptr);
    const bool expected[] = {false, true, true, false, true, false, true, false};
    for (int h = 0; h < 8; ++h)
        EXPECT_EQ(cCarObject::_isShadowShape(scene.db->getShapeHeader(h)->shape[0]), expected[h])
            << h;
}

TEST_F(CarObjectTest, DynamicGroupsGoBySuffixOfAdditiveMaterials)
{
    Scene scene(carScene({{"a", "tail_on", "carAddV", 0},
                          {"b", "tail_brake", "carAddVT", 0},
                          {"c", "exhaust_hole", "add", 0},
                          {"d", "disc_heat", "addGg", 0},
                          {"e", "rear_on_Rr", "addGgA", 0},
                          {"f", "plain", "carAddV", 0},
                          {"g", "body_on", "carSF", 0}}));
    ASSERT_NE(scene.db, nullptr);
    const int32_t expected[] = {1, 0, 2, 3, 4, -1, -1};
    for (int s = 0; s < 7; ++s)
        EXPECT_EQ(cCarObject::getDynamicGroup(scene.state(s)), expected[s]) << s;
}

TEST_F(CarObjectTest, PartsCastShadowsIntoTheShadowPassLightTheirLampsAndShowInTheMirror)
{
    Scene scene(carScene({{"body", "paint", "carSF", 0},
                          {"shadow_under", "under", "carSF", 0},
                          {"noshadow_badge", "badge", "carSF", 0},
                          {"lamp", "tail_on", "carAddV", 0}}));
    ASSERT_NE(scene.db, nullptr);
    cCarObject car;
    ASSERT_TRUE(car.load(scene.db, nullptr, nullptr));
    EXPECT_EQ(car.getSortGroup(), 10);
    car.createShadowModel(1);
    ASSERT_NE(car.getShadowModel(), nullptr);
    EXPECT_EQ(car.getShadowModel()->getShapeHeader()->shape.getSize(), 2) << "body and underside";
    EXPECT_EQ(car.getShadowMaterials().size(), 2u);
    for (const auto& [source, shadow] : car.getShadowMaterials())
        EXPECT_STREQ(shadow->shaderName.getText(), "shadowMap");
    EXPECT_EQ(g_clippers.made, 2) << "one clipper per casting model";

    Packets p = queue(car);
    EXPECT_EQ(p.frame, 4u);
    EXPECT_EQ(p.shadow, 1u) << "the shadow model in the shadow pass";
    EXPECT_EQ(p.mirror, 0u) << "no mirror copy yet";
    ASSERT_EQ(g_clippers.appended.size(), 2u);
    EXPECT_EQ(g_clippers.appended[0].first, 1u);

    // Clip only: clippers reach the light camera, nothing is drawn into the map.
    g_clippers.appended.clear();
    car.setEnableDrawShadow(false);
    p = queue(car);
    EXPECT_EQ(p.shadow, 0u);
    EXPECT_EQ(g_clippers.appended.size(), 2u);
    car.setEnableClipShadow(false);
    g_clippers.appended.clear();
    queue(car);
    EXPECT_TRUE(g_clippers.appended.empty());

    // The lamp group takes its opacity in update, additively blended.
    cCarObject::DynamicGroup& lamps = car.getDynamicGroupRef(1);
    ASSERT_TRUE(lamps.active);
    ASSERT_EQ(lamps.materials.size(), 1u);
    EXPECT_EQ(lamps.materials[0]->blendSrc, 4);
    EXPECT_EQ(lamps.materials[0]->blendDst, 1);
    car.setDynamicOpacity(1, 200);
    car.update(nullptr);
    EXPECT_EQ(lamps.materials[0]->opacity, 200);
    EXPECT_FALSE(car.getDynamicGroupRef(0).active);

    // The mirror copy: its own pass, mirrored culling, its lamp clone in the same group.
    car.updateAttachedMaterial(nullptr);
    ASSERT_TRUE(car.hasBackMirrorModel());
    EXPECT_EQ(lamps.materials.size(), 2u);
    for (const auto& [source, clone] : car.getBackMirrorModel()->getMaterialMap())
        EXPECT_EQ(int(clone->cullMode), source->cullMode == 2 ? 2 : 1 - source->cullMode);
    p = queue(car);
    EXPECT_EQ(p.mirror, 4u);
    car.setDynamicOpacity(1, 90);
    car.update(nullptr);
    EXPECT_EQ(lamps.materials[1]->opacity, 90) << "the mirror's lamp follows";

    // The offset raises the queued sort group only.
    car.setSortGroupOffset(5);
    queue(car);
    EXPECT_EQ(car.getSortGroup(), 10);

    std::set<_sSerial::_sShape*> shapes;
    car.enumCurrentShape(shapes);
    EXPECT_EQ(shapes.size(), 8u) << "the object's and the mirror's";
    std::map<_sSerial::_sState*, _sSerial::_sState*> map;
    car.getMaterialMap(map);
    ASSERT_EQ(map.size(), 4u);
    EXPECT_EQ(map[scene.state(0)], car.getModels()[0]->getShapeHeader()->shape[0]->state);

    car.destroy();
    EXPECT_EQ(g_clippers.released, 2);
    EXPECT_FALSE(car.hasBackMirrorModel());
}

// A mirror's camera turns x over, which reverses the winding of every face. The mirror copy
// shows the parts in the mirror pass on the other side of the picture, and its culling is the
// reverse of the object's: through the mirror's camera, the copy draws a one-sided part exactly
// when the object's own models cull it, which is when the ordinary view shows it. The fixture's
// spare texture is also the car shader's shadow map, so making the copy (which pads the empty
// slots of the shared materials with it) must leave that slot of the ordinary materials alone.
TEST_F(CarObjectTest, TheBackMirrorShowsThePartsTurnedOverWithReversedCulling)
{
    constexpr uint32_t kRed = 0xFFFF0000u;
    constexpr uint32_t kBlack = 0xFF000000u;
    _sCamera mirrored = camera;
    mirrored.mProjection.m[0][0] = -mirrored.mProjection.m[0][0];
    mirrorPass.attachCamera(&mirrored);
    // One pass clears and draws at a time: the other one runs in the same frame, into the same
    // window.
    const auto clear = [&](cFrameSceneManager& on, cFrameSceneManager& off) {
        on.setViewportClearMode(true, true, _sSerial::_sColor8(kBlack));
        off.setViewportClearMode(false, false, _sSerial::_sColor8(kBlack));
    };
    // Right of the centre in the ordinary view, left of it in the mirror.
    const int right = 200, left = 56;
    int oneSidedShown = 0;
    for (uint8_t cull : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
        SCOPED_TRACE(testing::Message() << "cull mode " << int(cull));
        scenegen::SceneSpec spec = carScene({{"body", "paint", "carSF", 0}});
        spec.shapeLooks.assign(1, scenegen::flatQuad(0.5f, -1.0f, 2.5f, 1.0f, true, 0xFFFFFFFFu));
        spec.shapeLooks[0].cullMode = cull;
        Scene scene(spec);
        ASSERT_NE(scene.db, nullptr);
        cCarObject car;
        ASSERT_TRUE(car.load(scene.db, nullptr, nullptr));
        car.updateAttachedMaterial(nullptr);
        ASSERT_TRUE(car.hasBackMirrorModel());

        clear(frame, mirrorPass);
        frame.beginPacketList();
        mirrorPass.beginPacketList();
        car.draw(nullptr);
        gltest::drawPhase();
        const uint32_t ordinary = gltest::readPixel(right, 128);
        EXPECT_EQ(gltest::readPixel(left, 128), kBlack);
        if (ordinary != kBlack || cull == 2) {
            EXPECT_TRUE(gltest::colourNear(ordinary, kRed, 2));
        }

        clear(mirrorPass, frame);
        frame.beginPacketList();
        mirrorPass.beginPacketList();
        car.drawBackMirrorModel(nullptr);
        EXPECT_EQ(frame.getPacketNumber(), 0u) << "nothing in the ordinary pass";
        EXPECT_EQ(mirrorPass.getPacketNumber(), 1u);
        gltest::drawPhase();
        const uint32_t copy = gltest::readPixel(left, 128);
        EXPECT_EQ(gltest::readPixel(right, 128), kBlack) << "nothing where the part is unmirrored";
        if (copy != kBlack) {
            EXPECT_TRUE(gltest::colourNear(copy, kRed, 2));
        }
        EXPECT_EQ(copy != kBlack, ordinary != kBlack) << "the mirror shows what the view shows";

        frame.beginPacketList();
        mirrorPass.beginPacketList();
        for (_sModel* model : car.getModels())
            mirrorPass.addModel(model);
        gltest::drawPhase();
        const uint32_t own = gltest::readPixel(left, 128);
        if (cull == 2) {
            EXPECT_TRUE(gltest::colourNear(copy, kRed, 2)) << "the copy of a two-sided part";
            EXPECT_TRUE(gltest::colourNear(own, kRed, 2));
        } else {
            EXPECT_NE(copy != kBlack, own != kBlack) << "the copy culls the other face";
            oneSidedShown += copy != kBlack;
        }
    }
    EXPECT_EQ(oneSidedShown, 1) << "one of the two one-sided modes faces the mirror";
}

TEST_F(CarObjectTest, LocatorsFollowTheParentAndTexturesAreReplaced)
{
    Scene scene(carScene({{"body", "paint", "carSF", 0}}));
    ASSERT_NE(scene.db, nullptr);
    cCarObject body, wheel, loose;
    ASSERT_TRUE(body.load(scene.db, nullptr, nullptr));
    ASSERT_TRUE(wheel.load(scene.db, nullptr, nullptr));
    ASSERT_TRUE(loose.load(scene.db, nullptr, nullptr));
    body.getWorldMatrix().setTranslation({10, 0, 0});
    _sSerial::_sMatrix34 offset = _sSerial::_sMatrix34::unit;
    offset.setTranslation({0, 2, 0});
    wheel.setLocator(&body, offset);
    wheel.update(nullptr);
    EXPECT_FLOAT_EQ(wheel.getWorldMatrix().getTranslation().x, 10.0f);
    EXPECT_FLOAT_EQ(wheel.getWorldMatrix().getTranslation().y, 2.0f);
    loose.getWorldMatrix().setTranslation({3, 0, 0});
    loose.update(nullptr);
    EXPECT_FLOAT_EQ(loose.getWorldMatrix().getTranslation().x, 3.0f) << "no locator";

    // A plate texture standing for the scene's texture 0.
    struct Plate : cPartsTexture
    {
        const _sSerial::_sTexture* source = nullptr;
        bool isReplacedTexture(const _sSerial::_sTexture* t) const override
        {
            return t && t == source;
        }
        void use(_sSerial::_sTexture* t) { m_pTexture = t; }
    } plate;
    Scene other(carScene({{"x", "y", "carSF", 0}}));
    // The bound material's textures are those the group placed on its samplers.
    const _sSerial::_sState* state = body.getModels()[0]->getShapeHeader()->shape[0]->state;
    for (int32_t i = 0; i < state->texture.getSize() && !plate.source; ++i)
        plate.source = state->texture[i];
    ASSERT_NE(plate.source, nullptr);
    plate.use(other.texture(0));
    body.replaceTexture(&plate);
    bool replaced = false;
    for (int32_t i = 0; i < state->texture.getSize(); ++i) {
        EXPECT_NE(state->texture[i], plate.source);
        replaced = replaced || state->texture[i] == other.texture(0);
    }
    EXPECT_TRUE(replaced);
    const _sSerial::_sState* wheelState = wheel.getModels()[0]->getShapeHeader()->shape[0]->state;
    bool untouched = false;
    for (int32_t i = 0; i < wheelState->texture.getSize(); ++i)
        untouched = untouched || wheelState->texture[i] == plate.source;
    EXPECT_TRUE(untouched) << "another object over the same file keeps its texture";
}

TEST_F(CarObjectTest, LocatedPartsFollowTheWorldMatrixTheirParentIsDrawnWith)
{
    Scene scene(carScene({{"body", "paint", "carSF", 0}}));
    ASSERT_NE(scene.db, nullptr);
    cCarObject body, wheel, cap;
    for (cCarObject* object : {&body, &wheel, &cap})
        ASSERT_TRUE(object->load(scene.db, nullptr, nullptr));
    // The body draws through the car's pose; its own stored matrix is never written here.
    _sSerial::_sMatrix34 pose = _sSerial::_sMatrix34::unit;
    body.entryWorldMatrix(&pose);
    _sSerial::_sMatrix34 wheelOffset = _sSerial::_sMatrix34::unit;
    wheelOffset.setTranslation({1, 0, 2});
    wheel.setLocator(&body, wheelOffset);
    _sSerial::_sMatrix34 capOffset = _sSerial::_sMatrix34::unit;
    capOffset.setTranslation({0, 1, 0});
    cap.setLocator(&wheel, capOffset);

    // Over several frames the pose turns a quarter about y and moves; each frame only updates.
    struct Frame
    {
        float x, z;
        bool quarterTurn;
        _sSerial::_sVector3d wheel, cap;
    };
    const Frame frames[] = {
        {0, 0, false, {1, 0, 2}, {1, 1, 2}},
        {5, -3, false, {6, 0, -1}, {6, 1, -1}},
        // Rows (0 0 1) (0 1 0) (-1 0 0): the offset (1, 0, 2) turns to (2, 0, -1).
        {5, -3, true, {7, 0, -4}, {7, 1, -4}},
        {-8, 4, true, {-6, 0, 3}, {-6, 1, 3}},
    };
    for (const Frame& f : frames) {
        pose = _sSerial::_sMatrix34::unit;
        if (f.quarterTurn) {
            pose.m[0][0] = 0;
            pose.m[0][2] = 1;
            pose.m[2][0] = -1;
            pose.m[2][2] = 0;
        }
        pose.setTranslation({f.x, 0, f.z});
        for (cCarObject* object : {&body, &wheel, &cap})
            object->update(nullptr);
        const _sSerial::_sVector3d w = wheel.getWorldMatrix().getTranslation();
        const _sSerial::_sVector3d c = cap.getWorldMatrix().getTranslation();
        SCOPED_TRACE(testing::Message() << "pose at " << f.x << ", " << f.z);
        EXPECT_FLOAT_EQ(w.x, f.wheel.x);
        EXPECT_FLOAT_EQ(w.y, f.wheel.y);
        EXPECT_FLOAT_EQ(w.z, f.wheel.z);
        EXPECT_FLOAT_EQ(c.x, f.cap.x) << "a part on a located part follows the chain";
        EXPECT_FLOAT_EQ(c.y, f.cap.y);
        EXPECT_FLOAT_EQ(c.z, f.cap.z);
        EXPECT_FLOAT_EQ(wheel.getWorldMatrix().m[0][2], pose.m[0][2]) << "the turn is taken";
    }
    EXPECT_TRUE(body.getWorldMatrix() == _sSerial::_sMatrix34::unit) << "never written";
    // The wheel's models draw with the matrix the locator computed.
    ASSERT_FALSE(wheel.getModels().empty());
    EXPECT_EQ(wheel.getModels()[0]->getWorldMatrix(), wheel.getWorldMatrixPtr());

    // Detached again, the body is drawn with its own matrix, and the wheel follows that one.
    body.entryWorldMatrix(nullptr);
    body.getWorldMatrix().setTranslation({0, 0, 10});
    wheel.update(nullptr);
    EXPECT_FLOAT_EQ(wheel.getWorldMatrix().getTranslation().x, 1.0f);
    EXPECT_FLOAT_EQ(wheel.getWorldMatrix().getTranslation().z, 12.0f);
}

} // namespace

namespace {

TEST_F(CarObjectTest, AShadowModelObjectClipsEveryModelAndFollowsItsMatrix)
{
    Scene scene(carScene({{"a", "m0", "shadowMap", 0}, {"b", "m1", "shadowMap", 0}}));
    ASSERT_NE(scene.db, nullptr);
    static int moved = 0;
    moved = 0;
    cShadowingObject::s_hooks.entryWorldMatrix = [](cShadowClipper*, _sSerial::_sMatrix34*) {
        ++moved;
    };
    cShadowModelObject combined;
    combined.m_ulSceneManagerID = 16;
    combined.setShadowMapIndex(2);
    ASSERT_TRUE(combined.load(scene.db, nullptr, nullptr));
    ASSERT_EQ(combined.getModels().size(), 2u);
    EXPECT_EQ(g_clippers.made, 2) << "one clipper per model";
    combined.clip();
    ASSERT_EQ(g_clippers.appended.size(), 2u);
    EXPECT_EQ(g_clippers.appended[1].first, 2u);
    _sSerial::_sMatrix34 carPose = _sSerial::_sMatrix34::unit;
    combined.entryWorldMatrix(&carPose);
    EXPECT_EQ(combined.getModels()[1]->getWorldMatrix(), &carPose);
    EXPECT_EQ(moved, 2);
    combined.entryWorldMatrix(nullptr);
    EXPECT_EQ(combined.getModels()[0]->getWorldMatrix(), &combined.getWorldMatrix());
    frame.beginPacketList();
    shadowPass.beginPacketList();
    mirrorPass.beginPacketList();
    combined.draw(nullptr);
    EXPECT_EQ(shadowPass.getPacketNumber(), 2u) << "its models into its own pass";
    EXPECT_EQ(frame.getPacketNumber(), 0u);
    gltest::drawPhase();
    combined.destroy();
    EXPECT_EQ(g_clippers.released, 2);
}

} // namespace
