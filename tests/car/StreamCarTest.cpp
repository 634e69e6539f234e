// The stream car on a scripted stream of frames: velocity, acceleration and yaw rate from the
// frames' times, extrapolation for up to 0.1 s, frames that wait for their time, several frames in
// one tick, yaws across +-pi, the pose before the first frame and the bound on frames per tick.
#include "car/cStreamCar.h"
#include "carmodel/state/cCarState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace stream_car_test {
namespace {

struct Frame
{
    int32_t time;
    float x, y, z, yaw;
};

class ScriptedStream : public cStreamCar
{
public:
    ScriptedStream()
    {
        state.init();
        statePtr = &state;
        carState = &statePtr;
    }
    bool hasNextFrame() override { return !frames.empty(); }
    int32_t getNextFrameTime() override { return frames.empty() ? -1 : frames.front().time; }
    int32_t getNextFrame(cCarState* out) override
    {
        if (frames.empty())
            return -1;
        const Frame f = frames.front();
        frames.pop_front();
        out->position = _sSerial::_sVector3d(f.x, f.y, f.z);
        out->yaw = f.yaw;
        out->throttle = 0.5f;
        out->susStroke[0] = 2.0f;
        return f.time;
    }
    std::deque<Frame> frames;
    cCarState state;
    cCarState* statePtr;
};

TEST(StreamCar, VelocityAndExtrapolationFromTwoFrames)
{
    ScriptedStream car;
    car.frames = {{1000, 0.0f, 0.0f, 0.0f, 1.0f}, {1050, 1.0f, 0.0f, 0.0f, 1.0f}};
    car.tick(1051);
    EXPECT_EQ(car.consumedFrames, 2);
    EXPECT_FLOAT_EQ(car.velHist[2][0], 20.0f) << "1 m in 50 ms";
    EXPECT_FLOAT_EQ(car.accel[1][0], 400.0f) << "from the first frame's zero velocity";
    EXPECT_EQ(car.timeHist[1], 1000);
    EXPECT_EQ(car.timeHist[2], 1050);
    car.tick(1080);
    // Two frames: the first one's velocity against the origin gives no acceleration.
    EXPECT_NEAR(car.state.position.x, 1.0f + 20.0f * 0.03f, 1e-5f) << "0.6 m further";
    EXPECT_FLOAT_EQ(car.state.throttle, 0.5f);
    EXPECT_FLOAT_EQ(car.state.susStroke[0], 1.0f) << "the suspension share held to 1";
    // The speed shown is the effects' estimate of the tick's step along the body (a metre a frame
    // is 216 km/h), which follows the stream car's own from the last tick's pose.
    EXPECT_NEAR(car.state.speed, car.state.bodyMatrix.m[0][2] * (1.6f - 1.02f) * 216.0f, 0.01f);
}

TEST(StreamCar, ItsOwnSpeedStandsWhenTheStepIsAJump)
{
    // Facing +z at 100 m/s: a tick 29 ms on moves the car 2.9 m, more than the effects take for a
    // frame's step, so the speed from the last tick's pose stands.
    ScriptedStream car;
    car.frames = {{1000, 0.0f, 0.0f, 0.0f, 0.0f}, {1050, 0.0f, 0.0f, 5.0f, 0.0f}};
    car.tick(1051);
    car.tick(1080);
    EXPECT_NEAR(car.state.position.z, 5.0f + 100.0f * 0.03f, 1e-4f);
    EXPECT_NEAR(car.state.speed, (8.0f - 5.1f) / 0.029f * 3.6f, 0.05f);
    EXPECT_FLOAT_EQ(car.prevPos[2], car.state.position.z) << "the effects saw the tick";
}

TEST(StreamCar, AccelerationFromThreeFrames)
{
    ScriptedStream car;
    car.frames = {{1000, 0.0f, 0.0f, 0.0f, 0.0f}, {1050, 1.0f, 0.0f, 0.0f, 0.0f},
                  {1100, 3.0f, 0.0f, 0.0f, 0.0f}};
    car.tick(1101);
    EXPECT_FLOAT_EQ(car.velHist[2][0], 40.0f);
    EXPECT_FLOAT_EQ(car.accel[1][0], 400.0f);
    car.tick(1130);
    const float e = 0.03f;
    EXPECT_NEAR(car.state.position.x, 3.0f + 40.0f * e + 0.5f * 400.0f * e * e, 1e-4f);
}

TEST(StreamCar, TheFirstFrameIsShownWhereItIs)
{
    ScriptedStream car;
    car.frames = {{1000, 300.0f, 2.0f, -500.0f, 1.0f}};
    car.tick(1017);
    EXPECT_FLOAT_EQ(car.state.position.x, 300.0f) << "not extrapolated from the origin";
    EXPECT_FLOAT_EQ(car.state.position.z, -500.0f);
    EXPECT_FLOAT_EQ(car.state.yaw, 1.0f);
}

TEST(StreamCar, NoExtrapolationOnceTheNewestFrameIs100msOld)
{
    ScriptedStream car;
    car.frames = {{1000, 0.0f, 0.0f, 0.0f, 0.0f}, {1050, 1.0f, 0.0f, 0.0f, 0.0f}};
    car.tick(1149);
    const float at99 = car.state.position.x;
    EXPECT_GT(at99, 1.0f) << "99 ms: still extrapolated";
    car.tick(1150);
    EXPECT_FLOAT_EQ(car.state.position.x, at99) << "100 ms: the stalled car stays";
    car.tick(1400);
    EXPECT_FLOAT_EQ(car.state.position.x, at99);
}

TEST(StreamCar, AFutureFrameWaitsForItsTime)
{
    ScriptedStream car;
    car.frames = {{2000, 5.0f, 0.0f, 0.0f, 0.0f}};
    car.tick(1990);
    EXPECT_EQ(car.consumedFrames, 0);
    EXPECT_EQ(car.frames.size(), 1u);
    car.tick(2000);
    EXPECT_EQ(car.consumedFrames, 0) << "due only once the clock has passed it";
    car.tick(2001);
    EXPECT_EQ(car.consumedFrames, 1);
    EXPECT_EQ(car.timeHist[2], 2000);
}

TEST(StreamCar, SeveralDueFramesAreConsumedInOrder)
{
    ScriptedStream car;
    car.frames = {{1000, 1.0f, 0.0f, 0.0f, 0.0f}, {1010, 2.0f, 0.0f, 0.0f, 0.0f},
                  {1020, 3.0f, 0.0f, 0.0f, 0.0f}, {5000, 9.0f, 0.0f, 0.0f, 0.0f}};
    car.tick(1121); // 101 ms after the newest: no extrapolation, the snap shows it
    EXPECT_EQ(car.consumedFrames, 3);
    EXPECT_EQ(car.timeHist[0], 1000);
    EXPECT_EQ(car.timeHist[1], 1010);
    EXPECT_EQ(car.timeHist[2], 1020);
    EXPECT_FLOAT_EQ(car.posHist[0][0], 1.0f);
    EXPECT_FLOAT_EQ(car.posHist[2][0], 3.0f);
    EXPECT_FLOAT_EQ(car.state.position.x, 3.0f) << "the last due frame sets the pose";
    EXPECT_EQ(car.frames.size(), 1u);
}

TEST(StreamCar, YawsAcrossPiGiveASmallRate)
{
    ScriptedStream car;
    car.frames = {{1000, 0.0f, 0.0f, 0.0f, 3.1f}, {1050, 0.0f, 0.0f, 0.0f, -3.1f}};
    car.tick(1051);
    const float expected = (-3.1f - 3.1f + 6.28318530717959f) / 0.05f;
    EXPECT_NEAR(car.yawRateHist[2], expected, 1e-3f);
    EXPECT_GT(car.yawRateHist[2], 0.0f);
    EXPECT_LT(car.yawRateHist[2], 2.0f);
    // The extrapolated yaw is brought into 0..2 pi.
    EXPECT_GE(car.state.yaw, 0.0f);
    EXPECT_LT(car.state.yaw, 6.2832f);
}

TEST(StreamCar, BeforeTheFirstFrameTheCarKeepsItsPose)
{
    ScriptedStream car;
    car.state.position = _sSerial::_sVector3d(5.0f, 1.0f, 5.0f);
    car.state.yaw = 1.5f;
    for (uint32_t clock : {0u, 50u, 99u, 500u}) {
        car.tick(clock);
        EXPECT_FLOAT_EQ(car.state.position.x, 5.0f) << clock;
        EXPECT_FLOAT_EQ(car.state.position.z, 5.0f) << clock;
        EXPECT_FLOAT_EQ(car.state.yaw, 1.5f) << clock;
    }
}

TEST(StreamCar, FramesFarApartInAShortTimeStayFinite)
{
    // Finite positions each, but their difference over 1 ms overflows a float.
    ScriptedStream car;
    car.frames = {{1000, -3.0e38f, 0.0f, 3.0e38f, 0.0f}, {1001, 3.0e38f, 0.0f, -3.0e38f, 3.0f},
                  {1002, -3.0e38f, 1.0f, 3.0e38f, -3.0f}};
    for (uint32_t clock : {1002u, 1003u, 1010u}) {
        car.tick(clock);
        EXPECT_TRUE(std::isfinite(car.state.position.x)) << clock;
        EXPECT_TRUE(std::isfinite(car.state.position.z)) << clock;
        EXPECT_TRUE(std::isfinite(car.state.yaw)) << clock;
        EXPECT_TRUE(std::isfinite(car.state.speed)) << clock;
    }
    EXPECT_FLOAT_EQ(car.state.position.x, -3.0e38f) << "the newest frame, not beyond it";
}

TEST(StreamCar, AFloodOfDueFramesIsTakenInBoundedTicks)
{
    ScriptedStream car;
    for (int i = 0; i < 1500; ++i)
        car.frames.push_back({i, float(i), 0.0f, 0.0f, 0.0f});
    car.tick(100000);
    EXPECT_EQ(car.consumedFrames, cStreamCar::kMAX_FRAMES_PER_TICK);
    car.tick(100016);
    EXPECT_EQ(car.consumedFrames, 1500);
    EXPECT_FLOAT_EQ(car.state.position.x, 1499.0f);
}

// -1 is a frame's time too (a millisecond before the start): the frame is taken when due and the
// ones behind it follow.
TEST(StreamCar, AFrameAtMinusOneIsTakenWhenDue)
{
    ScriptedStream car;
    car.frames = {{-17, 0.0f, 0.0f, 0.0f, 1.0f}, {-1, 1.0f, 0.0f, 0.0f, 1.0f},
                  {15, 2.0f, 0.0f, 0.0f, 1.0f}};
    car.tick(uint32_t(-5));
    EXPECT_EQ(car.consumedFrames, 1) << "-1 is not due at -5";
    car.tick(20);
    EXPECT_EQ(car.consumedFrames, 3);
    EXPECT_EQ(car.timeHist[1], -1);
    EXPECT_EQ(car.timeHist[2], 15);
}

} // namespace
} // namespace stream_car_test
