// The race cameras against views the test builds from their formulas: the chase camera on a
// straight, behind a turning car (its lag, headings across plus and minus pi) and after a tilt
// (both smoothing rates); the on-board camera on a generated ramp; the start sweep at its two
// ends; and the chase camera through the main channel into scene manager 12's engine camera.
#include "race/view/cBackViewCamera.h"
#include "race/view/cOnboardCamera.h"
#include "race/view/cStartCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "course/cCourseCollision.h"
#include "race/camera/cCameraChannel.h"
#include "tests/race/camera/CameraTestSupport.h"
#include "tests/race/view/ViewTestSupport.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;
using cameratest::expectMatrixNear;
using cameratest::expectVectorNear;
using cameratest::referenceLookAt;

namespace {

constexpr double kPI = 3.141592653589793;

// The chase view for a car at p with delayed heading d on a level road: 5 behind the interest
// along d, 0.2 above it, looking at 1.25 above the car.
_sMatrix34 chaseView(const _sVector3d& p, double delayed, _sVector3d* eye = nullptr)
{
    const _sVector3d at = p + _sVector3d{0, 1.25f, 0};
    const _sVector3d from =
        at + _sVector3d{float(-5.0 * std::sin(delayed)), 0.2f, float(-5.0 * std::cos(delayed))};
    if (eye)
        *eye = from;
    return referenceLookAt(from, at);
}

class RaceCameraTest : public ::testing::Test
{
protected:
    RaceCameraTest() { car.init(); }

    // One frame of 16 game ms, then the camera's update.
    void frame(cCamera& camera)
    {
        clock.step(16);
        camera.update(false);
    }

    cameratest::GameClock clock;
    cCarState car;
    cCarState* carRef = &car;
};

TEST_F(RaceCameraTest, ChaseSitsBehindAndAboveACarOnAStraight)
{
    cBackViewCamera camera;
    EXPECT_FLOAT_EQ(camera.fov, 1.0035644f);
    camera.target = &carRef;
    const _sVector3d p{10, 2, 30};
    viewtest::pose(car, p, 0.3f);
    for (int i = 0; i < 20; ++i)
        frame(camera);
    _sVector3d eye;
    expectMatrixNear(camera.view, chaseView(p, 0.3, &eye));
    expectVectorNear(camera.position, eye);
    EXPECT_NEAR(camera.position.y - p.y, 1.45f, 1e-5f);
    expectVectorNear(camera.interest, p + _sVector3d{0, 1.25f, 0});
}

TEST_F(RaceCameraTest, ChaseTrailsATurningCarByTwoHundredMillisecondsAndAFrame)
{
    struct Case
    {
        const char* name;
        double start;   // heading at game time 0, radians
        double perMs;   // turn rate
    };
    const Case cases[] = {
        {"left", 0.2, 0.001},
        {"right", -0.5, -0.0015},
        {"across_plus_pi", 2.6, 0.002},
        {"across_minus_pi", -2.7, -0.002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cameratest::GameClock caseClock;
        cBackViewCamera camera;
        camera.target = &carRef;
        const _sVector3d p{-4, 0, 7};
        for (int frameNo = 1; frameNo <= 60; ++frameNo) {
            caseClock.step(16);
            const double heading = c.start + c.perMs * 16.0 * frameNo;
            // The car's heading as a controller keeps it, within plus and minus pi.
            viewtest::pose(car, p, float(std::remainder(heading, 2 * kPI)));
            camera.update(false);
            if (frameNo < 20)
                continue;
            // 16 ms samples: the recent sample 192 ms back, its predecessor 208 ms back, the
            // fraction -0.5 between them: 216 ms behind.
            const double delayed = c.start + c.perMs * (16.0 * frameNo - 216.0);
            expectMatrixNear(camera.view, chaseView(p, delayed), 2e-5f);
        }
    }
}

TEST_F(RaceCameraTest, TwoUpdatesInOneGameMillisecondKeepAFiniteView)
{
    cBackViewCamera camera;
    camera.target = &carRef;
    viewtest::pose(car, {1, 0, 1}, 0.4f);
    for (int i = 0; i < 20; ++i) {
        camera.update(false); // no time passes: every sample has the same time
        for (const auto& row : camera.view.m)
            for (float f : row)
                ASSERT_TRUE(std::isfinite(f));
    }
    expectMatrixNear(camera.view, chaseView({1, 0, 1}, 0.4));
}

TEST_F(RaceCameraTest, ChaseUpFollowsATiltAtItsRatesAndComesBack)
{
    cBackViewCamera camera;
    camera.target = &carRef;
    const _sVector3d p{0, 0, 0};
    viewtest::pose(car, p, 0.0f);
    for (int i = 0; i < 20; ++i)
        frame(camera);
    // Rolled by 10 degrees against the level road: tilted past the threshold.
    viewtest::pose(car, p, 0.0f, 0.0f, 0.17453292f);
    const _sVector3d bodyUp{car.bodyMatrix.m[0][1], car.bodyMatrix.m[1][1], car.bodyMatrix.m[2][1]};
    _sVector3d up{0, 1, 0};
    for (int i = 0; i < 30; ++i) {
        frame(camera);
        up = (bodyUp * 0.007f + up * 0.993f).normalized();
        expectVectorNear(camera.viewUp, up);
        expectVectorNear(camera.offsetNormal, up);
        EXPECT_NEAR(camera.smoothingRate, 0.017f, 1e-6f);
    }
    // Level again: the rate rises by 0.01 every update from the last tilted rate.
    viewtest::pose(car, p, 0.0f);
    float rate = 0.017f;
    _sVector3d normal = up;
    for (int i = 0; i < 20; ++i) {
        frame(camera);
        up = (_sVector3d{0, 1, 0} * rate + up * (1 - rate)).normalized();
        normal = (_sVector3d{0, 1, 0} * rate + normal * (1 - rate)).normalized();
        expectVectorNear(camera.viewUp, up);
        rate = std::fmin(rate + 0.01f, 1.0f);
        EXPECT_NEAR(camera.smoothingRate, rate, 1e-5f);
    }
    const _sVector3d at = p + _sVector3d{0, 1.25f, 0};
    // The side vector the formula crosses with the offset normal: (-cos d, 0, sin d).
    const _sVector3d heading{-1, 0, 0};
    const _sVector3d eye = at + normal.cross(heading) * -5.0f + normal * 0.2f;
    expectMatrixNear(camera.view, referenceLookAt(eye, at, up));
}

TEST_F(RaceCameraTest, ChaseTakesATiltFromACosineBelowPoint9973)
{
    // The threshold is on the cosine between the road normal and the body's up: 0.9973 (about
    // 4.2 degrees). A roll whose cosine is just above keeps the full rate; just below, the view
    // turns to the body at the tilt rate, the rate recovering by 0.01 from it.
    struct Case
    {
        float cosine;
        float rate;
    };
    const Case cases[] = {{0.9974f, 1.0f}, {0.9972f, 0.017f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cosine);
        cBackViewCamera camera;
        camera.target = &carRef;
        const _sVector3d p{0, 0, 0};
        viewtest::pose(car, p, 0.0f);
        for (int i = 0; i < 20; ++i)
            frame(camera);
        viewtest::pose(car, p, 0.0f, 0.0f, std::acos(c.cosine));
        frame(camera);
        EXPECT_NEAR(camera.smoothingRate, c.rate, 1e-6f);
    }
}

TEST_F(RaceCameraTest, WithoutATargetNeitherCameraMoves)
{
    cBackViewCamera chase;
    cOnboardCamera onboard;
    const _sMatrix34 chaseBefore = chase.view, onboardBefore = onboard.view;
    frame(chase);
    frame(onboard);
    cameratest::expectMatrixEq(chase.view, chaseBefore);
    cameratest::expectMatrixEq(onboard.view, onboardBefore);
    // A car whose pose is not finite counts as none.
    viewtest::pose(car, {1, 2, 3}, 0.5f);
    car.position.x = std::nanf("");
    chase.target = onboard.target = &carRef;
    frame(chase);
    frame(onboard);
    cameratest::expectMatrixEq(chase.view, chaseBefore);
    cameratest::expectMatrixEq(onboard.view, onboardBefore);
}

class OnboardRamp : public RaceCameraTest
{
protected:
    void SetUp() override
    {
        coursegen::CourseDescription d = coursegen::mountainRoad(200);
        d.plan = {{0.0f, 0.0f}};
        d.climb = 24.0f; // 6 in 100
        d.clearance = 0.0f;
        d.attributes.clear();
        d.guardRailLeft.clear();
        d.guardRailRight.clear();
        ramp = coursegen::buildCourse(d, {});
        file = db.writeBytes(coursegen::writeRoadFile(ramp.road), "ramp");
        ASSERT_FALSE(file.empty());
        collision.load(file.c_str(), "", "");
    }

    // The height of p above the road, as a probe of its own finds it.
    bool clearance(const _sVector3d& p, float* out)
    {
        cCrsColliResult result;
        if (!probe.check(&result, p))
            return false;
        *out = result.fDistance;
        return true;
    }

    course_records::TestCourseDB db;
    coursegen::Course ramp;
    std::string file;
    cCourseCollision collision;
    cCourseCollision& probe = collision;
};

TEST_F(OnboardRamp, LooksUpTheSlopeOfTheRoadAhead)
{
    cOnboardCamera camera;
    EXPECT_FLOAT_EQ(camera.fov, 0.8726646f);
    camera.target = &carRef;
    camera.collision = &collision;
    const PATH_POINT& a = ramp.centre[80];
    const PATH_POINT& b = ramp.centre[81];
    const float yaw = std::atan2(b.x - a.x, b.z - a.z);
    viewtest::pose(car, {a.x, a.y, a.z}, yaw);
    const float s = std::sin(yaw), c = std::cos(yaw), h = a.y + 0.7f;
    const _sVector3d eye{a.x + s * 0.7f, h, a.z + c * 0.7f};
    const _sVector3d at0{a.x + s * 1.0f, h, a.z + c * 1.0f};
    float r = 0, t = 0;
    ASSERT_TRUE(clearance(eye, &r));
    ASSERT_TRUE(clearance(at0, &t));
    EXPECT_GT(r - t, 0.005f) << "the road rises ahead";
    float slope = 0.0f;
    for (int i = 0; i < 12; ++i) {
        frame(camera);
        slope = (r - t + slope) * 0.5f;
        EXPECT_NEAR(camera.slopeValue, slope, 1e-6f);
        const _sVector3d at{at0.x, h + 0.2f * slope, at0.z};
        expectVectorNear(camera.position, eye);
        expectMatrixNear(camera.view, referenceLookAt(eye, at));
    }
    EXPECT_NEAR(camera.slopeValue, r - t, 1e-3f);
}

TEST_F(OnboardRamp, TheChaseSetsItselfInThePlaneOfTheRoad)
{
    cBackViewCamera camera;
    camera.target = &carRef;
    camera.collision = &collision;
    const PATH_POINT& a = ramp.centre[100];
    const PATH_POINT& b = ramp.centre[101];
    const float yaw = std::atan2(b.x - a.x, b.z - a.z);
    viewtest::pose(car, {a.x, a.y, a.z}, yaw);
    for (int i = 0; i < 20; ++i)
        frame(camera);
    const _sVector3d at{a.x, a.y + 1.25f, a.z};
    cCrsColliResult result;
    ASSERT_TRUE(probe.check(&result, at));
    // The solver's normal is not of unit length: the camera takes its direction.
    const _sVector3d n = result.vNormal.normalized();
    EXPECT_LT(n.y, 0.9995f) << "the ramp tilts the road's normal";
    const _sVector3d side{-std::cos(yaw), 0.0f, std::sin(yaw)};
    const _sVector3d eye = at + n.cross(side) * -5.0f + n * 0.2f;
    expectVectorNear(camera.offsetNormal, n);
    expectMatrixNear(camera.view, referenceLookAt(eye, at));
}

TEST_F(OnboardRamp, WithoutRoadCollisionItLooksLevel)
{
    cOnboardCamera camera;
    camera.target = &carRef;
    viewtest::pose(car, {3, 1, 4}, 1.0f);
    frame(camera);
    EXPECT_EQ(camera.slopeValue, 0.0f);
    const _sVector3d eye{3 + std::sin(1.0f) * 0.7f, 1.7f, 4 + std::cos(1.0f) * 0.7f};
    const _sVector3d at{3 + std::sin(1.0f), 1.7f, 4 + std::cos(1.0f)};
    expectMatrixNear(camera.view, referenceLookAt(eye, at));
}

class StartSweep : public RaceCameraTest
{
protected:
    cCourse& makeCourse(uint32_t direction)
    {
        const int32_t index =
            db.add("SWEEP", course_records::straight(50), {5.5f, 40.5f});
        course = std::make_unique<cCourse>();
        course->create(course_records::code(index, direction), false);
        return *course;
    }
    course_records::TestCourseDB db;
    std::unique_ptr<cCourse> course;
};

TEST_F(StartSweep, StartsTenAwayAtThreeQuartersOfATurnAndEndsFiveBehind)
{
    struct Case
    {
        const char* name;
        uint32_t direction;
        float back; // the back direction's x: against the race direction
    };
    for (const Case& c : {Case{"forward", 0, -1.0f}, Case{"reverse", 1, 1.0f}}) {
        SCOPED_TRACE(c.name);
        cStartCamera camera(&makeCourse(c.direction), 10.7f, 3000);
        const _sVector3d start{20, 0, 0}; // point 10 of the straight along +x
        expectVectorNear(camera.startPoint, start);
        expectVectorNear(camera.backDirection, {c.back, 0, 0});
        camera.update(false); // rem 1
        EXPECT_NEAR(camera.sweepAngle, 1.5f * 3.14159265f, 1e-5f);
        const float a = camera.sweepAngle;
        const _sVector3d eye{start.x + 10 * std::cos(a) * c.back, 1.0f,
                             start.z + 10 * -std::sin(a) * c.back};
        expectVectorNear(camera.position, eye, 1e-4f);
        expectMatrixNear(camera.view, referenceLookAt(eye, {20, 3.0f, 0}));
        clock.step(3000); // rem 0
        camera.update(false);
        EXPECT_NEAR(camera.sweepAngle, 0.0f, 1e-6f);
        expectVectorNear(camera.position, {start.x + 5 * c.back, 0.5f, 0}, 1e-5f);
        expectMatrixNear(camera.view, referenceLookAt(camera.position, {20, 2.5f, 0}));
    }
}

TEST_F(StartSweep, ASweepOfNoLengthStandsAtItsEndPose)
{
    for (long duration : {0L, -500L}) {
        cStartCamera camera(&makeCourse(0), 10.0f, duration);
        camera.update(false);
        expectVectorNear(camera.position, {15, 0.5f, 0});
        expectVectorNear(camera.interest, {20, 2.5f, 0});
    }
}

TEST_F(RaceCameraTest, TheMainChannelHandsTheChaseViewToSceneManager12)
{
    cameratest::EngineView engine(12);
    ASSERT_TRUE(engine.registered);
    cCameraChannel channel(12, 0.0f);
    channel.initialize();
    auto* chase = new cBackViewCamera;
    chase->target = &carRef;
    auto* onboard = new cOnboardCamera;
    onboard->target = &carRef;
    const long chaseSlot = channel.add(chase);
    ASSERT_GE(chaseSlot, 0);
    ASSERT_GE(channel.add(onboard), 0);
    channel.setCurrent(chaseSlot);
    const _sVector3d p{5, 1, -8};
    viewtest::pose(car, p, -0.8f);
    for (int i = 0; i < 20; ++i) {
        clock.step(16);
        channel.update(false);
    }
    _sVector3d eye;
    const _sMatrix34 expected = chaseView(p, -0.8, &eye);
    expectMatrixNear(engine.camera.mView, expected);
    expectVectorNear(engine.camera.vEye, eye);
    expectVectorNear(engine.camera.vTarget, p + _sVector3d{0, 1.25f, 0});
    EXPECT_NEAR(engine.camera.fFovY, 1.0035644f, 1e-6f);
}

} // namespace
