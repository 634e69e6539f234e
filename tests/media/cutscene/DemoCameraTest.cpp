#include <gtest/gtest.h>

#include "media/cutscene/cDemoCamera.h"
#include "tools/demogen/DemoBytes.h"

namespace {

using demogen::DemoBytes;

// Frame f: eye (f, 2, 10), interest (f, 2, 0), field of view 0.5 + f / 10.
DemoBytes cameraTrack(int32_t frames)
{
    DemoBytes d;
    d.i32(frames);
    for (int32_t f = 0; f < frames; ++f)
        d.floats({float(f), 2, 10, float(f), 2, 0, 0.5f + float(f) / 10.0f});
    return d;
}

TEST(DemoCameraTest, PlaysItsTrackOneRecordPerUpdate)
{
    const DemoBytes d = cameraTrack(3);
    cDemoCamera camera;
    ASSERT_TRUE(camera.loadAnimation(d.b.data(), d.b.size()));
    camera.update(false);
    EXPECT_FLOAT_EQ(camera.position.x, 0.0f);
    EXPECT_FLOAT_EQ(camera.fov, 0.5f);
    camera.projectionChanged = false;
    camera.update(true); // paused: the record stays
    EXPECT_FLOAT_EQ(camera.position.x, 1.0f);
    EXPECT_TRUE(camera.projectionChanged);
    camera.update(false);
    EXPECT_FLOAT_EQ(camera.position.x, 1.0f);
    camera.update(false);
    camera.update(false);
    EXPECT_FLOAT_EQ(camera.position.x, 2.0f) << "held at the last record";
    EXPECT_FLOAT_EQ(camera.fov, 0.7f);
    // Looking along -z from z 10: the view's back row is +z, the right row +x.
    EXPECT_NEAR(camera.view.m[2][2], 1.0f, 1e-6);
    const cDemoRainView v = camera.rainView();
    EXPECT_NEAR(v.right[0], 1.0f, 1e-6);
    EXPECT_NEAR(v.up[1], 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(v.position[2], 10.0f);
    camera.iterator.setFrame(1);
    camera.update(false);
    EXPECT_FLOAT_EQ(camera.position.x, 1.0f) << "the cut seeks the iterator";
}

TEST(DemoCameraTest, WithoutATrackItIsTheFreeCamera)
{
    cDemoCamera camera;
    DemoBytes d = cameraTrack(3);
    d.b.resize(d.b.size() - 4);
    EXPECT_FALSE(camera.loadAnimation(d.b.data(), d.b.size()));
    camera.position = _sSerial::_sVector3d(0, 0, 5);
    camera.interest = _sSerial::_sVector3d(0, 0, 0);
    camera.update(false);
    EXPECT_FLOAT_EQ(camera.position.z, 5.0f);
    EXPECT_NEAR(camera.view.m[2][2], 1.0f, 1e-6);
    const DemoBytes good = cameraTrack(2);
    ASSERT_TRUE(camera.loadAnimation(good.b.data(), good.b.size()));
    camera.unloadAnimation();
    EXPECT_FALSE(camera.loaded);
}

} // namespace
