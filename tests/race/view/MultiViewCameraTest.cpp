// The multi-view camera in each of its modes: still, steered, both chases, on board, operators
// and a recorded clip held at its last frame; moving along the centre path; a mode out of range.
#include "race/view/cMultiViewCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/cActionParam.h"
#include "tests/race/camera/CameraTestSupport.h"
#include "tests/race/view/ClipFiles.h"
#include "tests/race/view/ViewTestSupport.h"

using _sSerial::_sMatrix34;
using _sSerial::_sVector3d;
using cameratest::expectMatrixNear;
using cameratest::expectVectorNear;
using cameratest::referenceLookAt;

namespace {

class MultiViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RaceRig::Options options;
        options.cars = 1;
        rig = std::make_unique<RaceRig>(options);
        car.init();
        viewtest::pose(car, {30, 2, -40}, 0.6f);
        camera.course = rig->race->getCourse();
        camera.carState = &car;
    }
    using RaceRig = viewtest::RaceRig;

    cameratest::GameClock clock;
    std::unique_ptr<RaceRig> rig;
    cCarState car;
    cMultiViewCamera camera;
};

TEST_F(MultiViewTest, HasItsModeNames)
{
    EXPECT_STREQ(cMultiViewCamera::modeName[0], "STILL");
    EXPECT_STREQ(cMultiViewCamera::modeName[4], "GAME_ONBARD");
    EXPECT_STREQ(cMultiViewCamera::modeName[6], "ANIMATION");
    EXPECT_EQ(camera.kind, cCamera::KIND_FREE);
}

TEST_F(MultiViewTest, StillAndOutOfRangeModesLookWithoutRoll)
{
    for (int32_t mode : {0, 7, -3}) {
        camera.mode = mode;
        camera.position = {1, 2, 3};
        camera.interest = {4, 0, -1};
        camera.roll = 1.0f;
        camera.update(false);
        expectMatrixNear(camera.view, referenceLookAt({1, 2, 3}, {4, 0, -1}));
    }
}

TEST_F(MultiViewTest, ChaseBehindTheBodyStartsAtItsTargetThenFollowsFiveBehind)
{
    const _sMatrix34& m = car.bodyMatrix;
    camera.mode = cMultiViewCamera::MODE_BACKVIEW;
    camera.update(false);
    expectVectorNear(camera.position, m.transformPoint({0, 1.3f, -5.0f}));
    expectVectorNear(camera.interest, m.transformPoint({0, 0.4f, 4.0f}));
    EXPECT_FLOAT_EQ(camera.fov, 0.9599311f);
    // The car moves on: the camera closes in by 0.2, then stands exactly 5 behind along +Z.
    viewtest::pose(car, {31, 2, -39}, 0.7f);
    const _sVector3d before = camera.position, interestBefore = camera.interest;
    camera.update(false);
    const _sVector3d target = m.transformPoint({0, 1.3f, -5.0f});
    const _sVector3d moved = before + (target - before) * 0.2f;
    const _sVector3d z{m.m[0][2], m.m[1][2], m.m[2][2]};
    const _sVector3d expected = moved - z * ((moved - car.position).dot(z) + 5.0f);
    expectVectorNear(camera.position, expected, 1e-4f);
    EXPECT_NEAR((camera.position - car.position).dot(z), -5.0f, 1e-4f);
    expectVectorNear(camera.interest,
                     interestBefore
                         + (m.transformPoint({0, 0.4f, 4.0f}) - interestBefore) * 0.5f, 1e-4f);

    // Without a course: position, interest and lens stay, the view is rebuilt from them.
    camera.course = nullptr;
    camera.fov = 0.3f;
    camera.position = {0, 0, 9};
    camera.interest = {0, 0, 0};
    camera.update(false);
    EXPECT_FLOAT_EQ(camera.fov, 0.3f);
    expectMatrixNear(camera.view, referenceLookAt({0, 0, 9}, {0, 0, 0}));
}

TEST_F(MultiViewTest, GameChaseAndOnBoardFollowTheHeadingAtOnce)
{
    camera.mode = cMultiViewCamera::MODE_GAME_BACKVIEW;
    for (float yaw : {0.6f, -2.0f, 3.0f}) {
        viewtest::pose(car, {30, 2, -40}, yaw);
        camera.update(false);
        const _sVector3d at = car.position + _sVector3d{0, 1.25f, 0};
        const _sVector3d eye = at + _sVector3d{std::sin(yaw), 0, std::cos(yaw)} * -5.0f
                               + _sVector3d{0, 0.2f, 0};
        expectMatrixNear(camera.view, referenceLookAt(eye, at));
        EXPECT_FLOAT_EQ(camera.fov, 1.0035644f);
    }
    camera.mode = cMultiViewCamera::MODE_GAME_ONBOARD;
    const float yaw = -0.9f;
    viewtest::pose(car, {5, 1, 5}, yaw);
    camera.update(false);
    const _sVector3d f{std::sin(yaw), 0, std::cos(yaw)};
    const _sVector3d eye = car.position + f * 0.7f + _sVector3d{0, 0.6f, 0};
    const _sVector3d at = car.position + f * 1.0f + _sVector3d{0, 0.6f, 0};
    expectMatrixNear(camera.view, referenceLookAt(eye, at));
    EXPECT_FLOAT_EQ(camera.fov, 0.87266463f);
}

TEST_F(MultiViewTest, OperatorsDriveTheCustomMode)
{
    auto* where = new cActVectorFix;
    where->value = {0, 5, 10};
    auto* at = new cActVectorFix;
    at->value = {0, 0, 0};
    auto* lens = new cActFloatFix;
    lens->value = 0.7f;
    auto* tilt = new cActFloatFix;
    tilt->value = 0.25f;
    EXPECT_EQ(camera.attachPositionOperator(where, true), nullptr);
    EXPECT_EQ(camera.attachInterestOperator(at, false), nullptr);
    EXPECT_EQ(camera.attachFovOperator(lens, true), nullptr);
    EXPECT_EQ(camera.attachRollOperator(tilt, true), nullptr);
    camera.mode = cMultiViewCamera::MODE_CUSTOM;
    camera.update(false);
    expectVectorNear(camera.position, {0, 5, 10});
    EXPECT_FLOAT_EQ(camera.fov, 0.7f);
    EXPECT_FLOAT_EQ(camera.roll, 0.25f);
    cPellCamera reference;
    reference.position = {0, 5, 10};
    reference.interest = {0, 0, 0};
    reference.roll = 0.25f;
    reference.update(false);
    expectMatrixNear(camera.view, reference.view);

    // The old operator comes back to the caller unless told to delete it.
    EXPECT_EQ(camera.attachRollOperator(nullptr, false), tilt);
    delete tilt;
    EXPECT_EQ(camera.attachFovOperator(nullptr, true), nullptr);
    camera.fov = 0.4f;
    camera.update(false);
    EXPECT_FLOAT_EQ(camera.fov, 0.4f);
    EXPECT_EQ(camera.roll, 0.0f);
}

TEST_F(MultiViewTest, AClipPlaysToItsLastFrameAndStays)
{
    const std::string bytes = clipfiles::clipFile(clipfiles::pan(4));
    ASSERT_TRUE(camera.clip.loadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                           bytes.size()));
    camera.mode = cMultiViewCamera::MODE_ANIMATION;
    camera.clipStep = 1.5f;
    const float shown[] = {0.0f, 1.5f, 3.0f, 3.0f, 3.0f};
    for (float frame : shown) {
        camera.update(false);
        expectVectorNear(camera.position, {-10.0f + 2.0f * frame, 2, 10});
    }
    EXPECT_FLOAT_EQ(camera.clipFrame, 3.0f);
    // A skipped update shows the frame and does not advance; a step of 0 holds.
    camera.clipFrame = 1.0f;
    camera.update(true);
    EXPECT_FLOAT_EQ(camera.clipFrame, 1.0f);
    expectVectorNear(camera.position, {-8, 2, 10});
    camera.clipStep = 0.0f;
    camera.update(false);
    camera.update(false);
    EXPECT_FLOAT_EQ(camera.clipFrame, 1.0f);
    // A frame set outside the clip is held at its end.
    camera.clipFrame = 99.0f;
    camera.update(false);
    expectVectorNear(camera.position, {-4, 2, 10});
}

TEST_F(MultiViewTest, MovesAlongTheCentrePathInsideItOnly)
{
    const cPathUtil& path = rig->centre();
    camera.position = {1, 2, 3};
    camera.interest = {0, 0, 0};
    camera.moveOnPath(10.5f);
    _sVector3d p;
    path.getPointByLerp(10.5f, p);
    expectVectorNear(camera.interest, p);
    expectVectorNear(camera.position, p + _sVector3d{1, 2, 3});
    for (float t : {-0.5f, float(path.pointCount - 1), float(path.pointCount), std::nanf("")}) {
        camera.moveOnPath(t);
        expectVectorNear(camera.interest, p);
    }
}

} // namespace
