// Course objects on generated courses: one block per skeleton with the sphere of its models,
// the block test (inside, behind, the view cone, the 50-unit margin, the culling distance), the
// sphere merge, a course of 32 blocks drawn by camera and by path position, lap courses, draw
// modes by material prefix, "roadShadow" shapes out of the course and only road shapes in the
// shadow course.
#include "tests/render/gl/RenderGlSupport.h"

#include <cmath>

#include "render/objects/cCourseObject.h"

namespace {

using rendergl::RenderGlTest;
using rendergl::Scene;
using Block = cCourseObject::cBlock;
using V = _sSerial::_sVector3d;

// n blocks along -z, block i carrying header (i mod headers) at z = -spacing * i.
scenegen::SceneSpec courseScene(uint32_t blocks, float spacing,
                                const std::vector<std::string>& shaders = {"carSF"},
                                const std::vector<std::string>& materials = {})
{
    // The spec starts as a single white-textured quad, then the fields below widen it: one shape
    // per entry of `shaders`, all under one header. With an empty `materials` the states get no
    // chosen names.
    std::vector<rendergl::QuadSpec> quads(1);
    quads[0].shader = shaders[0];
    scenegen::SceneSpec spec = rendergl::quadScene(quads, {0xFFFFFFFFu});
    spec.shapesPerHeader = uint32_t(shaders.size());
    spec.stateShaderNames = shaders;
    spec.stateNames = materials;
    spec.shapeLooks.assign(shaders.size(), scenegen::flatQuad(-1, -1, 1, 1, true));
    spec.stateTextures.clear(); // every material on texture 0
    spec.bones = 1;
    // The first skeleton is the spec's own bone, so the loop that adds the others starts at 1: 32
    // blocks are this one plus 31 more, the last at z = -20 * 31 = -620 with a spacing of 20. The
    // leading number of a bone is its shape header, and -1 means a bone without a model.
    spec.boneLooks = {{0, 0.0f, 0.0f, 0.0f}};
    for (uint32_t i = 1; i < blocks; ++i)
        spec.moreSkeletons.push_back({{0, 0.0f, 0.0f, -spacing * float(i)}});
    return spec;
}

TEST(CourseBlock, SpheresMerge)
{
    // p and r are the sphere already held, q and s the one merged into it. In the overlapping row
    // the two span y from -2 to 5, hence centre 1.5 and radius 3.5. The enclosing rows expect the
    // larger sphere back unchanged, not a grown one.
    struct Case
    {
        V p;
        float r;
        V q;
        float s;
        V centre;
        float radius;
    } const cases[] = {
        {{0, 0, 0}, 1, {0, 0, 0}, 1, {0, 0, 0}, 1},        // identical
        {{0, 0, 0}, 1, {1, 0, 0}, 5, {1, 0, 0}, 5},        // the new one encloses
        {{0, 0, 0}, 5, {1, 0, 0}, 1, {0, 0, 0}, 5},        // the block's encloses
        {{0, 0, 0}, 1, {10, 0, 0}, 1, {5, 0, 0}, 6},       // apart: far points -1 and 11
        {{0, 0, 0}, 2, {0, 4, 0}, 1, {0, 1.5f, 0}, 3.5f},  // overlapping
    };
    for (const Case& c : cases) {
        // mergeSphere writes its result into its first two arguments, so it works on copies of the
        // constant case.
        V centre = c.p;
        float radius = c.r;
        Block::mergeSphere(centre, radius, c.q, c.s);
        EXPECT_NEAR(centre.x, c.centre.x, 1e-5f);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-5f);
        EXPECT_NEAR(centre.z, c.centre.z, 1e-5f);
        EXPECT_NEAR(radius, c.radius, 1e-5f);
    }
}

class CourseObjectTest : public RenderGlTest
{
protected:
    void SetUp() override
    {
        RenderGlTest::SetUp();
        // The courses draw with "carSF" materials, so the car group needs a shadow map bound. Its
        // texture comes from a scene of its own that outlives every scene a test body creates.
        holder = std::make_unique<Scene>(rendergl::quadScene({{"carSF", {}, {}, 0xFFFFFFFFu}}, {0xFFFFFFFFu}));
        s_groups->car->setShadowMap(0, holder->texture(0));
    }
    void TearDown() override
    {
        // The car group lets go of the texture before the scene that owns it is released.
        s_groups->car->setShadowMap(0, nullptr);
        holder.reset();
        RenderGlTest::TearDown();
    }
    // The camera at eye looking at target, 60 degrees high, square.
    void look(V eye, V target)
    {
        camera.vEye = eye;
        camera.vTarget = target;
        camera.vUp = {0.0f, 1.0f, 0.0f};
        camera.setLookAt();
        // The far plane at 1000 lies well beyond the 200 units the culling cases count with, so a
        // missing block is the block test's doing and not the projection's.
        camera.setPerspective(1.0471976f, 1.0f, 0.5f, 1000.0f);
    }
    template <class F>
    uint32_t queue(F&& drawing)
    {
        frame.beginPacketList();
        drawing();
        const uint32_t packets = frame.getPacketNumber();
        gltest::drawPhase();
        return packets;
    }
    std::unique_ptr<Scene> holder;
};

TEST_F(CourseObjectTest, BlocksAreVisibleInsideAheadAndNearButNotBehind)
{
    Scene scene(courseScene(1, 0.0f));
    ASSERT_NE(scene.db, nullptr);
    cCourseObject course(1, 0);
    ASSERT_TRUE(course.load(scene.db, nullptr, nullptr));
    ASSERT_EQ(course.getBlocks().size(), 1u);
    Block& block = *course.getBlocks()[0];
    EXPECT_NEAR(block.getRadius(), 1.5f, 1e-5f) << "the header's sphere";
    const V dir{0, 0, -1}, side{1, 0, 0};
    // tan and atan cancel at 60 degrees with a square view, which leaves 0.6 * 60 = 36 degrees as
    // the cone's half angle, a cosine of about 0.809.
    const float cosLimit = std::cos(0.6f * std::atan(std::tan(1.0471976f)));
    // Distances run to the sphere's surface. At (40, 0, -20) the centre is 44.7 away, less radius
    // 2 gives 42.7, inside the 50-unit margin that admits a block off the cone. The margin helps
    // neither a block behind the eye, as in the last row, nor one past `range`: 18 units against a
    // range of 10 fails.
    struct Case
    {
        const char* what;
        V centre;
        float radius;
        V eye;
        V direction;
        float range;
        bool visible;
    } const cases[] = {
        {"eye inside, facing away", {0, 0, 0}, 5, {0, 0, 1}, {0, 0, 1}, 200, true},
        {"ahead in the cone", {0, 0, -20}, 2, {0, 0, 0}, dir, 200, true},
        {"behind", {0, 0, 20}, 2, {0, 0, 0}, dir, 200, false},
        {"beyond the culling distance", {0, 0, -300}, 2, {0, 0, 0}, dir, 200, false},
        {"within a short distance", {0, 0, -20}, 2, {0, 0, 0}, dir, 10, false},
        // Side points at 62 and 64 degrees, outside the 36-degree cone.
        {"ahead, off the cone, 42.7 units from its surface", {40, 0, -20}, 2, {0, 0, 0}, dir,
         200, true},
        {"ahead, off the cone, 61.2 units from its surface", {60, 0, -20}, 2, {0, 0, 0}, dir,
         200, false},
        {"behind and near", {0, 0, 10}, 2, {0, 0, 0}, dir, 200, false},
    };
    for (const Case& c : cases) {
        // Overwriting the loaded sphere lets one block stand in for every case.
        block.setSphere(c.centre, c.radius);
        EXPECT_EQ(block.isVisible(c.eye, c.direction, side, c.range, cosLimit), c.visible)
            << c.what;
    }
}

TEST_F(CourseObjectTest, ThirtyTwoBlocksDrawnByCameraAndByPath)
{
    Scene scene(courseScene(32, 20.0f));
    ASSERT_NE(scene.db, nullptr);
    cCourseObject course(1, 0);
    ASSERT_TRUE(course.load(scene.db, nullptr, nullptr));
    ASSERT_EQ(course.getBlocks().size(), 32u);
    EXPECT_NEAR(course.getBlocks()[5]->getCentre().z, -100.0f, 1e-4f);
    EXPECT_EQ(course.getModels().size(), 32u);

    // Culling off: every model, no block counted.
    look({0, 0, 5}, {0, 0, -10});
    // The block counter moves only when blocks are tested, so with culling off it stays 0 while
    // the model counter shows all 32.
    EXPECT_EQ(queue([&] { course.draw(nullptr); }), 32u);
    EXPECT_EQ(course.getDrawBlockNumber(), 0u);
    EXPECT_EQ(course.getDrawModelNumber(), 32u);

    course.m_bCulling = true;
    // From z = 5 block i is 20 * i + 5 away, less the radius of 1.5: block 9 at 183.5 passes the
    // 200 limit and block 10 at 203.5 does not. In the last row block 0 is only 5 units away, yet
    // a centre at a right angle does not count as ahead, so the near margin does not admit it.
    struct Case
    {
        V eye, target;
        uint32_t blocks;
    } const cases[] = {
        {{0, 0, 5}, {0, 0, -10}, 10},   // blocks 0 to 9 lie within 200 units
        {{0, 0, -95}, {0, 0, -200}, 10}, // blocks 5 to 14; block 4 lies behind
        {{0, 0, 5}, {0, 0, 20}, 0},     // facing away
        {{0, 0, 5}, {10, 0, 5}, 0},     // to the side: every centre at a right angle
    };
    for (const Case& c : cases) {
        look(c.eye, c.target);
        EXPECT_EQ(queue([&] { course.draw(nullptr); }), c.blocks);
        EXPECT_EQ(course.getDrawBlockNumber(), c.blocks);
    }
    // The hook is static and so applies to every course; it is cleared again below, or later tests
    // would cull at 50. Block 2 is 43.5 away and passes, block 3 at 63.5 does not.
    cCourseObject::s_pCullingDistanceHook = [] { return 50.0f; };
    look({0, 0, 5}, {0, 0, -10});
    EXPECT_EQ(queue([&] { course.draw(nullptr); }), 3u) << "blocks 0, 1 and 2 within 50";
    cCourseObject::s_pCullingDistanceHook = nullptr;

    // By path: the block under the camera, and its neighbour when it passes the block test.
    look({0, 0, -95}, {0, 0, -200});
    // The second argument is the position within the block: 0.7 picks the following block as
    // neighbour, 0.3 the preceding one. Block 6 at z = -120 lies ahead of the eye at -95, block 4
    // at -80 behind it.
    EXPECT_EQ(queue([&] { course.draw(5, 0.7f); }), 2u);
    EXPECT_EQ(queue([&] { course.draw(5, 0.3f); }), 1u) << "block 4 lies behind the camera";
    EXPECT_EQ(queue([&] { course.draw(31, 0.7f); }), 1u) << "no block 32 on an open course";
    EXPECT_EQ(queue([&] { course.draw(40, 0.3f); }), 0u) << "block 39 does not exist either";
    look({0, 0, 5}, {0, 0, 20});
    // Block 20 is 405 units behind the eye and is still drawn, because the block under the path
    // position skips the test that its neighbour must pass.
    EXPECT_EQ(queue([&] { course.draw(20, 0.7f); }), 1u) << "drawn unconditionally; 21 behind";
    EXPECT_EQ(course.getDrawBlockNumber(), 1u);
    // The index helper wraps even on this open course; it is draw() that leaves out the neighbour
    // past either end.
    EXPECT_EQ(course.getLoopedBlockIndex(-1), 31u);
    EXPECT_EQ(course.getLoopedBlockIndex(32), 0u);
}

TEST_F(CourseObjectTest, LapCoursesWrapTheNeighbour)
{
    Scene scene(courseScene(10, 20.0f));
    ASSERT_NE(scene.db, nullptr);
    cCourseObject lap(1, cCourseObject::kCOURSE_TYPE_LAP);
    cCourseObject open(2, 0);
    ASSERT_TRUE(lap.load(scene.db, nullptr, nullptr));
    ASSERT_TRUE(open.load(scene.db, nullptr, nullptr));
    // Both ends of the course must pass the block test from here, block 0 at 5 units and block 9
    // at 185. The difference between the lap and the open course then comes from the wrap alone.
    look({0, 0, 5}, {0, 0, -10}); // sees blocks 0 to 9
    EXPECT_EQ(queue([&] { lap.draw(9, 0.7f); }), 2u) << "block 9 and block 0";
    EXPECT_EQ(queue([&] { lap.draw(0, 0.3f); }), 2u) << "block 0 and block 9";
    EXPECT_EQ(queue([&] { open.draw(0, 0.3f); }), 1u) << "block 0 only";
    EXPECT_EQ(queue([&] { open.draw(9, 0.7f); }), 1u);
}

TEST_F(CourseObjectTest, ABlockWithoutModelsIsNeverDrawnAndBlocksFollowTheCamera)
{
    scenegen::SceneSpec spec = courseScene(2, 20.0f);
    spec.moreSkeletons.push_back({{-1, 0.0f, 0.0f, 0.0f}}); // block 2: no model node
    Scene scene(spec);
    ASSERT_NE(scene.db, nullptr);
    cCourseObject course(1, 0);
    ASSERT_TRUE(course.load(scene.db, nullptr, nullptr));
    ASSERT_EQ(course.getBlocks().size(), 3u);
    // A sphere comes only from models, so a block without any reports none instead of a zero-sized
    // one at its origin.
    EXPECT_FALSE(course.getBlocks()[2]->hasSphere());
    course.m_bCulling = true;
    look({0, 0, 0.5f}, {0, 0, -10}); // inside block 0's sphere and at the empty block's origin
    EXPECT_EQ(queue([&] { course.draw(nullptr); }), 2u);
    // Index 3 would be the neighbour, but the course has three blocks and is open.
    EXPECT_EQ(queue([&] { course.draw(2, 0.7f); }), 0u) << "nothing to draw, no neighbour";

    // Tracking the camera: the blocks move to the eye and all of them hold it inside.
    course.setEnableTrackCamera(true);
    look({500, 0, 0}, {500, 0, -10});
    EXPECT_EQ(queue([&] { course.draw(nullptr); }), 2u);
    EXPECT_NEAR(course.getBlocks()[1]->getCentre().x, 500.0f, 1e-3f);
}

TEST_F(CourseObjectTest, DrawModesHideShapesByMaterialPrefix)
{
    Scene scene(courseScene(1, 0.0f, {"carSF", "carSF", "carSF", "carSF"},
                            {"plain", "makersign_a", "downhill_a", "hillclimb_a"}));
    ASSERT_NE(scene.db, nullptr);
    cCourseObject course(1, 0);
    ASSERT_TRUE(course.load(scene.db, nullptr, nullptr));
    course.createRemovalShapeTable();
    _sModel* model = course.getModels().at(0);
    // Kept to compare after the loop: changing the mode gives the model another shape header, and
    // kDRAW_ALL, last in the list for this reason, must bring back this very one.
    _sSerial::_sShapeHeader* arranged = model->getShapeHeader();
    // kDRAW_NO_SIGN hides all three prefixed materials, 4 - 3 = 1 shape left, while the other two
    // modes hide one prefix each and leave 3.
    struct Case
    {
        cCourseObject::DRAW_MODE mode;
        int shapes;
    } const cases[] = {{cCourseObject::kDRAW_NO_SIGN, 1},
                       {cCourseObject::kDRAW_NO_DOWNHILL, 3},
                       {cCourseObject::kDRAW_NO_HILLCLIMB, 3},
                       {cCourseObject::kDRAW_ALL, 4}};
    for (const Case& c : cases) {
        course.setDrawMode(c.mode);
        EXPECT_EQ(model->getShapeHeader()->shape.getSize(), c.shapes) << int(c.mode);
        EXPECT_EQ(queue([&] { course.draw(nullptr); }), 1u) << "one packet per model";
    }
    EXPECT_EQ(model->getShapeHeader(), arranged);
    // A value outside the enumerated modes shows no shape.
    EXPECT_FALSE(course.isVisibleShape(arranged->shape[0], cCourseObject::DRAW_MODE(7)));
}

TEST_F(CourseObjectTest, RoadShadowShapesLeaveTheCourseAndOnlyRoadsDrawInTheShadowCourse)
{
    // Block 0: a road, a road shadow and a car shape; block 1 (header 1): only a road shadow.
    scenegen::SceneSpec spec = courseScene(2, 20.0f, {"road", "roadShadow", "carSF"});
    spec.shapeHeaders = 2;
    // Two headers of three shapes need six states: 0 to 2 belong to header 0, 3 to 5 to header 1.
    spec.stateShaderNames = {"road", "roadShadow", "carSF", "roadShadow", "roadShadow",
                             "roadShadow"};
    spec.shapeLooks.assign(6, scenegen::flatQuad(-1, -1, 1, 1, true));
    spec.moreSkeletons = {{{1, 0.0f, 0.0f, -20.0f}}};
    spec.textureTypes = {6};
    Scene scene(spec);
    ASSERT_NE(scene.db, nullptr);
    look({0, 0, 5}, {0, 0, -10});

    cCourseObject course(1, 0);
    ASSERT_TRUE(course.load(scene.db, nullptr, nullptr));
    ASSERT_EQ(course.getModels().size(), 1u) << "the all-shadow model is dropped";
    EXPECT_EQ(course.getModels()[0]->getShapeHeader()->shape.getSize(), 2);
    EXPECT_EQ(queue([&] { course.draw(nullptr); }), 1u);
    course.destroy();

    cShadowCourseObject shadow(1, 0);
    ASSERT_TRUE(shadow.load(scene.db, nullptr, nullptr));
    ASSERT_EQ(shadow.getModels().size(), 2u);
    // States 0, 1, 3, 4 and 5 are road materials; state 2, the car's, gets no copy. The model with
    // nothing but road shadows, dropped from the course above, stays in this one.
    EXPECT_EQ(shadow.getShadowMaterials().size(), 5u) << "one copy per road material";
    EXPECT_TRUE(cShadowCourseObject::isShadowState(scene.state(0)));
    EXPECT_TRUE(cShadowCourseObject::isShadowState(scene.state(1)));
    EXPECT_FALSE(cShadowCourseObject::isShadowState(scene.state(2)));
    for (const auto& [road, copy] : shadow.getShadowMaterials()) {
        const bool isShadow = std::strcmp(road->shaderName.getText(), "roadShadow") == 0;
        EXPECT_STREQ(copy->shaderName.getText(), isShadow ? "shadowMapOT" : "shadowMapOT2");
        ASSERT_EQ(copy->texture.getSize(), 1);
        EXPECT_EQ(copy->texture[0], scene.texture(0)) << "the type-6 texture";
    }
    _sSerial::_sShapeHeader* first = shadow.getModels()[0]->getShapeHeader();
    EXPECT_EQ(first->shape.getSize(), 2) << "road and road shadow, not the car shape";
    EXPECT_EQ(queue([&] { shadow.draw(nullptr); }), 2u);
    shadow.destroy();
}

TEST_F(CourseObjectTest, ClonedMaterialsLetOneDatabaseBeDrawnTwiceDifferently)
{
    Scene scene(courseScene(2, 20.0f));
    ASSERT_NE(scene.db, nullptr);
    cCourseObject sky(1, 0), mirror(2, 0);
    ASSERT_TRUE(sky.load(scene.db, nullptr, nullptr));
    ASSERT_TRUE(mirror.load(scene.db, nullptr, nullptr));
    // Both courses start out on the database's own headers and states. Cloning moves only `mirror`
    // to copies, which is what keeps the culling flip below away from `sky`.
    mirror.cloneMaterial(nullptr);
    _sSerial::_sShapeHeader* own = mirror.getModels()[0]->getShapeHeader();
    EXPECT_NE(own, scene.db->getShapeHeader(0));
    EXPECT_NE(own->shape[0]->state, scene.db->getState(0));
    EXPECT_EQ(mirror.getModels()[1]->getShapeHeader(), own) << "one copy per header";
    const uint8_t before = scene.db->getState(0)->cullMode;
    mirror.inverseBackFaceCulling();
    EXPECT_EQ(scene.db->getState(0)->cullMode, before) << "the database's material is not touched";
    EXPECT_EQ(sky.getModels()[0]->getShapeHeader(), scene.db->getShapeHeader(0));
    look({0, 0, 5}, {0, 0, -10});
    // Two blocks from each course in a single packet list: sharing a database does not merge their
    // packets.
    EXPECT_EQ(queue([&] {
                  sky.draw(nullptr);
                  mirror.draw(nullptr);
              }),
              4u);
    mirror.destroy();
    sky.destroy();
}

// This test takes a model and a range but no cone. An eye at the sphere's centre has distance 0,
// so the inside check has to come before any division by distance.
TEST_F(CourseObjectTest, ThePerModelTestDecidesInsideBeforeItDivides)
{
    Scene scene(courseScene(1, 0.0f)); // the header's sphere: centre 0, radius 1.5
    ASSERT_NE(scene.db, nullptr);
    cCourseObject course(1, 0);
    ASSERT_TRUE(course.load(scene.db, nullptr, nullptr));
    const _sModel* model = course.getModels().at(0);
    const V dir{0, 0, -1};
    // Range alone does not reject a model. From z = 5 the surface is 3.5 away, past the range of
    // 1, but a radius of 1.5 at distance 5 is a ratio of 0.3 and still counts as near. From z =
    // 100 the ratio is 0.015 and the model is dropped.
    struct Case
    {
        const char* what;
        V eye;
        float range;
        bool visible;
    } const cases[] = {
        {"eye at the centre", {0, 0, 0}, 200, true},
        {"eye inside, facing away", {0, 0, -1}, 200, true},
        {"behind, outside", {0, 0, -10}, 200, false},
        {"ahead within range", {0, 0, 10}, 200, true},
        {"ahead beyond range, near relative to its size", {0, 0, 5}, 1, true},
        {"ahead beyond range and far", {0, 0, 100}, 10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(course.isVisible(model, c.eye, dir, c.range), c.visible) << c.what;
}

} // namespace
