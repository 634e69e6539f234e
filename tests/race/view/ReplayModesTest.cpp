// The director's shots one by one on the camera course, the director's fields set by hand where
// a shot reads them: the fixed cameras' entries and rise, the orbit's resumed angle, the bird's
// eye's rise and restart, the path shots' interest between two cars, path points held near the
// path's ends, the corner shots' rules, the sphere fit's bounds and both rolls.
#include "race/view/cSuperPlayCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/scene/math/sRandom.h"
#include "tests/race/camera/CameraTestSupport.h"
#include "tests/race/view/ViewTestSupport.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;
using cameratest::expectVectorNear;
using Director = cSuperPlayCamera;
using viewtest::RaceRig;

namespace {

constexpr float kTILT = 0.34906584f;

class ReplayModesTest : public ::testing::Test
{
protected:
    void start(RaceRig::Options options = {})
    {
        director.reset();
        rig.reset();
        rig = std::make_unique<RaceRig>(options);
        rig->place(0, 500.5f);
        rig->place(1, 520.5f);
        director = std::make_unique<Director>();
        director->initialize(rig->race->getCourse(), rig->actors[0], rig->actors[1]);
        director->pathPositions[0] = 500.5f;
        director->pathPositions[1] = 520.5f;
        // The main view as the channel last left it: from behind the first car.
        look(rig->state(0).position + _sVector3d{0, 3, -12}, rig->state(0).position);
    }
    void look(const _sVector3d& eye, const _sVector3d& at)
    {
        engine.camera.vEye = eye;
        engine.camera.vTarget = at;
        engine.camera.vUp = {0, 1, 0};
        engine.camera.setLookAt();
        engine.camera.setPerspective(1.0f, 4.0f / 3.0f, 0.1f, 1000.0f);
    }
    const _sMatrix34& m0() { return rig->state(0).bodyMatrix; }

    cameratest::GameClock clock;
    cameratest::EngineView engine{12};
    std::unique_ptr<RaceRig> rig;
    std::unique_ptr<Director> director;
};

TEST_F(ReplayModesTest, FixedCamerasTakeANewEntryAtOnceAndEvery481Frames)
{
    start();
    _sRandom::initRandMT(11);
    Director::cFixMode& mode = director->fixMode;
    mode.init();
    EXPECT_EQ(mode.life, 480);
    const Director::cFixMode::FIX_DEF& def = Director::cFixMode::defTbl[mode.tableIndex];
    expectVectorNear(director->position, m0().transformPoint(def.position));
    expectVectorNear(director->interest, m0().transformPoint(def.interest));
    EXPECT_FLOAT_EQ(director->fov, def.fovY);
    EXPECT_FLOAT_EQ(director->roll, def.roll);
    for (int i = 0; i < 480; ++i)
        mode.update();
    EXPECT_EQ(mode.life, 0);
    mode.update();
    EXPECT_EQ(mode.life, 480) << "a new entry on the 481st frame";

    Director::cFixLinearMode& rising = director->fixLinearMode;
    rising.init();
    const Director::cFixMode::FIX_DEF& entry = Director::cFixMode::defTbl[rising.tableIndex];
    expectVectorNear(director->position, m0().transformPoint(entry.position));
    for (int i = 0; i < 10; ++i)
        rising.update();
    expectVectorNear(director->position,
                     m0().transformPoint(entry.position) + _sVector3d{0, 0.025f, 0}, 1e-4f);
    expectVectorNear(director->interest,
                     m0().transformPoint(entry.interest) + _sVector3d{0, 0.025f, 0}, 1e-4f);
}

TEST_F(ReplayModesTest, TheOrbitResumesWhereItStopped)
{
    start();
    Director::cFixAroundCarMode& mode = director->fixAroundCarMode;
    mode.init();
    for (int i = 0; i < 100; ++i)
        mode.update();
    EXPECT_NEAR(mode.angle, 100 * 0.0034906585f, 1e-5f);
    director->fixMode.init();
    mode.init();
    EXPECT_NEAR(mode.angle, 100 * 0.0034906585f, 1e-5f);
    mode.update();
    const float a = 100 * 0.0034906585f;
    const _sVector3d local{4.0f * std::sin(a), 1.5f, 4.0f * std::cos(a)};
    expectVectorNear(director->position, m0().transformPoint(local), 1e-4f);
    EXPECT_FLOAT_EQ(director->fov, 0.87266463f);
}

TEST_F(ReplayModesTest, TheBirdsEyeRisesToTwentyAndStartsAgainAfter202Updates)
{
    start();
    Director::cPathBirdviewMode& mode = director->pathBirdviewMode;
    mode.init();
    EXPECT_FLOAT_EQ(mode.height, 8.0f);
    for (int i = 0; i < 150; ++i)
        mode.update();
    EXPECT_NEAR(mode.height, 20.0f, 1e-3f);
    for (int i = 150; i < 201; ++i)
        mode.update();
    EXPECT_FLOAT_EQ(mode.height, 20.0f);
    mode.update(); // the 202nd
    EXPECT_FLOAT_EQ(mode.height, 8.0f);
    EXPECT_EQ(mode.frameCounter, 0);
    _sVector3d expected;
    director->getPathPoint(director->pathPositions[0], -4.0f, 0.0f, 8.0f, 0.0f, expected);
    expectVectorNear(director->position, expected, 1e-3f);
}

TEST_F(ReplayModesTest, PathShotsLookBetweenNearCarsAndAtTheFirstOfFarOnes)
{
    struct Case
    {
        const char* name;
        float gap;     // metres the second car stands beside the first
        float weight3; // of the front shot (reach 16)
        float weight4; // of the rear shot (reach 10)
    };
    const Case cases[] = {
        {"far_apart", 20.0f, 0.0f, 0.0f},
        {"near", 2.0f, 14.0f / 32.0f, 8.0f / 20.0f},
        {"between_the_reaches", 12.0f, 4.0f / 32.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        cCarState& second = rig->state(1);
        const _sVector3d side{m0().m[0][0], m0().m[1][0], m0().m[2][0]};
        viewtest::pose(second, rig->state(0).position + side * c.gap, rig->state(0).yaw);
        for (int mode = 3; mode <= 4; ++mode) {
            const float localZ = mode == 3 ? 1.5f : 2.0f;
            const float w = mode == 3 ? c.weight3 : c.weight4;
            const _sVector3d p0 = m0().transformPoint({0, 0.3f, localZ});
            const _sVector3d p1 = second.bodyMatrix.transformPoint({0, 0.3f, localZ});
            director->modes[mode]->init();
            expectVectorNear(director->interest, p0 + (p1 - p0) * w, 1e-4f);
        }
    }
}

TEST_F(ReplayModesTest, PathPointsNearTheEndsAreHeldInsideThePath)
{
    RaceRig::Options options;
    options.laps = false;
    start(options);
    const cPathUtil& path = rig->centre();
    const int n = path.pointCount;
    _sVector3d out;
    director->getPathPoint(0.0f, -4.0f, 0.0f, 0.0f, 0.0f, out);
    expectVectorNear(out, path.getPointEx(1.0f));
    director->getPathPoint(float(n - 1), 5.0f, 0.0f, 0.0f, 0.0f, out);
    expectVectorNear(out, path.getPointEx(float(n - 2)));
    director->getPathPoint(std::nanf(""), 0.0f, 0.0f, 0.0f, 0.0f, out);
    expectVectorNear(out, path.getPointEx(1.0f));
    // Side, up and along in the path's frame.
    director->getPathPoint(100.0f, 0.0f, 2.0f, 3.0f, 1.0f, out);
    const _sVector3d p0 = path.getPointEx(100.0f);
    const _sVector3d d = (path.getPointEx(101.0f) - p0).normalized();
    expectVectorNear(out, p0 + _sVector3d{d.z, 0, -d.x} * 2.0f + _sVector3d{0, 3, 0} + d, 1e-4f);
}

TEST_F(ReplayModesTest, InToOutStartsAtTheApexInReverse)
{
    RaceRig::Options options;
    options.direction = 1;
    start(options);
    cCornerSegment::CORNER corner = {1, 1000, 1064, 1032};
    director->currentCorner = &corner;
    director->cornerChanged = true;
    Director::cCornerIn2OutMode& mode = director->cornerIn2OutMode;
    mode.init();
    director->pathPositions[0] = 1050.5f;
    mode.update();
    EXPECT_TRUE(director->cutFlag);
    director->cornerChanged = false;
    director->cutFlag = false;
    mode.updatePosition();
    EXPECT_EQ(mode.travel, 0.0f) << "before the apex in reverse";
    director->pathPositions[0] = 1033.5f;
    mode.updatePosition();
    EXPECT_EQ(mode.travel, 0.0f);
    // At the apex the move begins.
    director->pathPositions[0] = 1032.5f;
    mode.updatePosition();
    EXPECT_NEAR(mode.travel, 1.0f / 120.0f, 1e-7f);
    for (int i = 0; i < 200; ++i)
        mode.updatePosition();
    EXPECT_EQ(mode.travel, 1.0f);
    expectVectorNear(director->position, mode.endPoint);
    EXPECT_NEAR(mode.endPoint.y - mode.startPoint.y, 5.0f - 1.8f, 0.5f);
}

TEST_F(ReplayModesTest, FixedCornerCamerasChooseTheirPointByCornerLength)
{
    // "Wenrozaka": short limit 28, long limit 48.
    struct Case
    {
        const char* name;
        cCornerSegment::CORNER corner;
        float positions[3];
        int32_t selections[3];
    };
    const Case cases[] = {
        {"short_apex_only", {0, 1000, 1028, 1014}, {1001.5f, 1014.5f, 1027.5f}, {0, 0, 0}},
        {"medium_start_then_end", {0, 1000, 1029, 1014}, {1001.5f, 1014.5f, 1027.5f}, {1, 2, 2}},
        {"long_start_apex_end", {0, 1000, 1064, 1032}, {1001.5f, 1032.5f, 1060.5f}, {1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        cCornerSegment::CORNER corner = c.corner;
        director->currentCorner = &corner;
        for (int which = 0; which < 2; ++which) {
            Director::cCornerFixBaseMode& mode =
                which == 0 ? static_cast<Director::cCornerFixBaseMode&>(director->cornerFixInMode)
                           : director->cornerFixOutMode;
            director->cornerChanged = true;
            director->pathPositions[0] = c.positions[0];
            mode.init();
            mode.updatePosition();
            director->cornerChanged = false;
            for (int k = 0; k < 3; ++k) {
                director->pathPositions[0] = c.positions[k];
                director->cutFlag = false;
                mode.updatePosition();
                const _sVector3d& point = c.selections[k] == 0   ? mode.apexPoint
                                          : c.selections[k] == 1 ? mode.startPoint
                                                                 : mode.endPoint;
                expectVectorNear(director->position, point);
            }
        }
        // The inner camera stands inside, the outer one outside: 2 * (5.5 - 0.5) apart.
        const _sVector3d in = director->cornerFixInMode.apexPoint;
        const _sVector3d out = director->cornerFixOutMode.apexPoint;
        EXPECT_NEAR((in - out).length(), 10.0f, 0.05f);
    }
}

TEST_F(ReplayModesTest, SphereFitStaysBetweenOneAndOneHundredSeventyDegrees)
{
    start();
    look({0, 0, 10}, {0, 0, 0});
    Director::cMode& mode = *director->modes[Director::MODE_CORNER_FIX_IN];
    EXPECT_NEAR(mode.getSphereFitFov({0, 0, 0}, 1000.0f), 2.9670596f, 1e-6f);
    EXPECT_NEAR(mode.getSphereFitFov({0, 0, 0}, 1e-5f), 0.017453292f, 1e-7f);
    // A sphere of radius 1 at 10 in a 1-radian view: a narrower lens, wider than 1 degree.
    const float f = mode.getSphereFitFov({0, 0, 0}, 1.0f);
    EXPECT_GT(f, 0.017453292f);
    EXPECT_LT(f, 1.0f);
}

TEST_F(ReplayModesTest, RollsTiltTowardWhereTheCarStands)
{
    start();
    // The corner roll: from the director's own view; a car left of the axis tilts by 20 degrees,
    // negative above or level with the axis, positive below.
    const _sVector3d car = rig->state(0).position;
    struct Case
    {
        const char* name;
        _sVector3d eyeOffset; // from the car, looking down +z past it
        float roll;
    };
    const Case cases[] = {
        // Looking down +z the view's right is world -x: an eye at -4 sees the car on its left.
        {"left_above", {-4, -2, -10}, -kTILT},
        {"left_level", {-4, 0, -10}, -kTILT},
        {"left_below", {-4, 3, -10}, kTILT},
        {"right_above", {4, -2, -10}, kTILT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        director->position = car + c.eyeOffset;
        director->interest = director->position + _sVector3d{0, 0, 10};
        director->roll = 0.0f;
        director->cPellCamera::update(false);
        EXPECT_NEAR(director->modes[Director::MODE_CORNER_ON_PATH]->createRoll(), c.roll, 1e-6f);
    }
    // The screen roll: a car at the picture's right edge or beyond tilts by -20 degrees, one in
    // the middle not at all.
    look(car + _sVector3d{0, 0, -10}, car);
    EXPECT_NEAR(director->modes[Director::MODE_PATH_FRONT]->createRoll(), 0.0f, 1e-5f);
    look(car + _sVector3d{20, 0, -10}, car + _sVector3d{20, 0, 0});
    EXPECT_NEAR(director->modes[Director::MODE_PATH_FRONT]->createRoll(), -kTILT, 1e-6f);
}

TEST_F(ReplayModesTest, OnPathCameraRidesAheadAndCutsOnlyWhenFresh)
{
    start();
    cCornerSegment::CORNER corner = {0, 1000, 1064, 1032};
    director->currentCorner = &corner;
    director->cornerChanged = true;
    Director::cCornerOnPathMode& mode = director->cornerOnPathMode;
    director->pathPositions[0] = 990.5f;
    mode.init();
    EXPECT_TRUE(mode.fresh);
    director->cutFlag = false;
    mode.updatePosition();
    EXPECT_TRUE(director->cutFlag) << "the first placement jumps";
    EXPECT_FLOAT_EQ(mode.pathPosition, 1000.5f); // 10 ahead of a standing car
    director->cornerChanged = false;
    director->cutFlag = false;
    director->pathPositions[0] = 1050.5f;
    rig->state(0).speed = 100.0f;
    mode.updatePosition();
    EXPECT_FALSE(director->cutFlag);
    EXPECT_FLOAT_EQ(mode.pathPosition, 1056.0f) << "held at end - 8";
}

} // namespace
