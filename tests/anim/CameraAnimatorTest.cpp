// The camera animator: stored values, curves per channel with missing ones kept stored, the
// projection and view rebuilt, copies on the same camera, and a target on the eye.
#include "anim/CameraAnimator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "anim/CameraProperty.h"
#include "engine/scene/scene/sCamera.h"
#include "tests/anim/AnimTestSupport.h"

using animtest::Owned;
using pelo::CameraAnimator;
using pelo::CameraProperty;

namespace {

bool finite(const _sSerial::_sMatrix34& m)
{
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

class CameraAnimatorTest : public ::testing::Test
{
protected:
    void SetUp() override { camera.setPerspective(1.0f, 2.0f, 0.5f, 300.0f); }
    _sCamera camera;
};

TEST_F(CameraAnimatorTest, WithoutAnimationTheStoredValuesHoldAtEveryFrame)
{
    Owned<CameraProperty> property(animtest::cameraProperty(false));
    property->_position = {1.0f, 2.0f, 3.0f};
    property->_target = {1.0f, 2.0f, -7.0f};
    property->_fovY = 0.6f;
    CameraAnimator animator(property.get(), &camera);
    EXPECT_FALSE(animator.hasAnim());
    for (float frame : {0.0f, 17.5f, 1000.0f}) {
        animator.update(frame);
        EXPECT_EQ(camera.vEye, (_sSerial::_sVector3d{1.0f, 2.0f, 3.0f})) << frame;
        EXPECT_EQ(camera.vTarget, (_sSerial::_sVector3d{1.0f, 2.0f, -7.0f})) << frame;
        EXPECT_EQ(camera.vUp, (_sSerial::_sVector3d{0.0f, 1.0f, 0.0f})) << frame;
        EXPECT_EQ(camera.vDirection, (_sSerial::_sVector3d{0.0f, 0.0f, -1.0f})) << frame;
        EXPECT_EQ(camera.fFovY, 0.6f) << frame;
        // Aspect and clip distances are the camera's own, passed back unchanged.
        EXPECT_EQ(camera.fAspect, 2.0f);
        EXPECT_EQ(camera.fNear, 0.5f);
        EXPECT_EQ(camera.fFar, 300.0f);
        // The view matrix moves the eye to the origin.
        const _sSerial::_sVector3d eye = camera.mView.transformPoint(camera.vEye);
        EXPECT_NEAR(eye.x, 0.0f, 1e-5f);
        EXPECT_NEAR(eye.y, 0.0f, 1e-5f);
        EXPECT_NEAR(eye.z, 0.0f, 1e-5f);
    }
}

TEST_F(CameraAnimatorTest, CurvesDriveTheirChannelsAndMissingOnesStayStored)
{
    Owned<CameraProperty> property(animtest::cameraProperty(true)); // position x 0 -> 10
    // The field of view follows a plot; the target has no curves.
    animtest::putCurve(property.get(), CameraProperty::kSLOT_FOVY,
                       animtest::plotCurve(0.0f, {0.4f, 0.8f}));
    CameraAnimator animator(property.get(), &camera);
    EXPECT_TRUE(animator.hasAnim());
    animator.update(60.0f);
    EXPECT_FLOAT_EQ(camera.vEye.x, 10.0f);
    EXPECT_FLOAT_EQ(camera.vEye.z, 10.0f) << "no curve in its slot";
    EXPECT_EQ(camera.vTarget, (_sSerial::_sVector3d{0.0f, 0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(camera.fFovY, 0.8f);
    const float length = std::sqrt(200.0f);
    EXPECT_FLOAT_EQ(camera.vDirection.x, -10.0f / length);
    EXPECT_FLOAT_EQ(camera.vDirection.z, -10.0f / length);

    // Without a field-of-view curve the stored one stays.
    Owned<CameraProperty> plain(animtest::cameraProperty(true));
    CameraAnimator second(plain.get(), &camera);
    second.update(30.0f);
    EXPECT_FLOAT_EQ(camera.fFovY, 0.8f);
    EXPECT_FLOAT_EQ(camera.vEye.x, 5.0f);
}

TEST_F(CameraAnimatorTest, ACopyDrivesTheSameCamera)
{
    Owned<CameraProperty> property(animtest::cameraProperty(true));
    CameraAnimator animator(property.get(), &camera);
    CameraAnimator copy(nullptr, nullptr);
    animator.clone(&copy);
    EXPECT_EQ(copy.getCamera(), &camera);
    EXPECT_EQ(copy.getProperty(), property.get());
    copy.update(60.0f);
    EXPECT_FLOAT_EQ(camera.vEye.x, 10.0f);
    animator.update(0.0f);
    EXPECT_FLOAT_EQ(camera.vEye.x, 0.0f);
    CameraAnimator(nullptr, &camera).update(5.0f); // nothing to evaluate: nothing changes
    EXPECT_FLOAT_EQ(camera.vEye.x, 0.0f);
}

TEST_F(CameraAnimatorTest, ATargetOnTheEyeKeepsTheLastDirection)
{
    Owned<CameraProperty> property(animtest::cameraProperty(false));
    CameraAnimator animator(property.get(), &camera);
    animator.update(0.0f); // looks down -z from (0, 0, 10)
    const _sSerial::_sMatrix34 lastView = camera.mView;
    const _sSerial::_sVector3d lastDirection = camera.vDirection;

    property->_target = property->_position;
    animator.update(1.0f);
    EXPECT_EQ(camera.vDirection, lastDirection) << "no NaN from a zero length";
    EXPECT_TRUE(finite(camera.mView));
    EXPECT_EQ(camera.vTarget, property->_position) << "the evaluated target is still stored";
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(camera.mView.m[i][j], lastView.m[i][j], 1e-5f) << i << "," << j;

    // Moving eye and target together keeps the direction and moves the view.
    property->_position = {3.0f, 0.0f, 10.0f};
    property->_target = property->_position;
    animator.update(2.0f);
    EXPECT_EQ(camera.vDirection, lastDirection);
    EXPECT_NEAR(camera.mView.transformPoint({3.0f, 0.0f, 9.0f}).z, -1.0f, 1e-5f);
}

} // namespace
