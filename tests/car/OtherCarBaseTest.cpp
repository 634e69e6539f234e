// The other-car base: body corners from the car's geometry, speed, slip and skid estimated from
// the motion, and the afterfire cues on the application's other-car player.
#include "car/EngineSound.h"
#include "car/cOtherCarBase.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/state/cCarState.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caPlay.h"
#include "platform/soundkit/TestHooks.h"
#include "tests/car/CarHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace other_car_base_test {

using namespace car_harness;

class ScriptedOther : public cOtherCarBase
{
public:
    void init(unsigned long) override { initCollyAndEffect(); }
};

class OtherCarBase : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { Data::leave(); }

    void SetUp() override
    {
        spec.init();
        spec.carId = kTEST_CAR;
        state.init();
        stateRef = &state;
        car.carState = &stateRef;
        car.carSpec = &spec;
        car.init(0);
    }
    // One frame at a position, facing +z.
    void frameAt(float x, float z)
    {
        state.position.set(x, 0.0f, z);
        state.yaw = 0.0f;
        state.pitch = state.roll = 0.0f;
        state.updateMatrix();
        car.tickCollyAndEffect();
    }

    cCarSpec spec;
    cCarState state;
    cCarState* stateRef = nullptr;
    ScriptedOther car;
};

TEST_F(OtherCarBase, CornersComeFromTheCarsGeometry)
{
    // The bench's car: half widths 0.85, lengths 2.1, rear tyre radius 0.31, value 12 0.04.
    const float h = -(0.31f + 0.04f);
    const float expected[4][3] = {{0.85f, h, 2.1f}, {-0.85f, h, 2.1f}, {0.85f, h, -2.1f}, {-0.85f, h, -2.1f}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(car.corner[i][k], expected[i][k]) << i << "," << k;
    EXPECT_EQ(car.prevPos[0], 0.0f);
}

TEST_F(OtherCarBase, MotionGivesSpeedSlipAndSkid)
{
    // Standing: speed 0 and the skid falling by 0.015 a frame.
    frameAt(1.0f, 1.0f); // the first step from the origin
    for (float& v : state.brakeHeat)
        v = 0.05f;
    state.brake = 1.0f;
    frameAt(1.0f, 1.0f);
    EXPECT_EQ(state.speed, 0.0f);
    EXPECT_EQ(state.tireTravel[2], 0.0f);
    EXPECT_EQ(state.skidSmoke[0], 0.0f);
    EXPECT_NEAR(state.brakeHeat[3], 0.035f, 1e-6f);
    for (int i = 0; i < 4; ++i)
        frameAt(1.0f, 1.0f);
    EXPECT_EQ(state.brakeHeat[0], 0.0f) << "not below 0";
    // Forward 0.5 m a frame under full brake: 108 km/h, the skid rising by 1/30.
    frameAt(1.0f, 1.5f);
    EXPECT_FLOAT_EQ(state.speed, 108.0f);
    EXPECT_FLOAT_EQ(state.tireTravel[1], 0.5f);
    EXPECT_NEAR(state.brakeHeat[1], 1.0f / 30.0f, 1e-6f);
    // Sideways more than 0.35 m a frame: full smoke, both kinds, all four tyres.
    frameAt(1.4f, 1.5f);
    for (int w = 0; w < 4; ++w) {
        EXPECT_FLOAT_EQ(state.skidSmoke[w], 1.2f) << w;
        EXPECT_FLOAT_EQ(state.skidDust[w], 1.2f) << w;
    }
    // A jump of 2 m keeps the values of before.
    frameAt(1.4f, 3.6f);
    EXPECT_FLOAT_EQ(state.skidSmoke[0], 1.2f);
    EXPECT_FLOAT_EQ(state.tireTravel[0], 0.0f) << "from the sideways frame";
    EXPECT_FLOAT_EQ(car.prevPos[2], 3.6f);
}

TEST_F(OtherCarBase, TheMisfireCueWinsAndThePanIsBounded)
{
    Audio audio;
    auto* sound = new EngineSound();
    car.engineSound = sound;
    caPlayAudio* player = g_caAppAudio.sePlayers[caAppAudio::kOTHER_AFTERFIRE];
    ASSERT_NE(player, nullptr);
    struct Case
    {
        const char* name;
        uint32_t flags;
        float pan;
        const char* cue;
        float offset;
    };
    const Case cases[] = {
        {"both bits", cCarState::kFLAG_AFTERFIRE | cCarState::kFLAG_MISFIRE_SOUND, -1200.0f, "missfiresys_rival", -30.0f},
        {"afterfire", cCarState::kFLAG_AFTERFIRE, 1200.0f, "afterfire", 30.0f},
        {"a small pan", cCarState::kFLAG_AFTERFIRE, 300.0f, "afterfire", 10.0f},
        {"neither", 0u, 0.0f, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        soundkit::test::clearCueCalls();
        state.flags = c.flags;
        sound->panAngle = c.pan;
        sound->currentVolume = 2.0f;
        car.tickSE();
        const std::vector<std::string> played = audio.effectsPlayed();
        if (c.cue == nullptr) {
            EXPECT_TRUE(played.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(played, (std::vector<std::string>{c.cue})) << c.name;
        soundkit::test::CuePlayerView v;
        ASSERT_TRUE(soundkit::test::cuePlayer(player->handle, &v)) << c.name;
        EXPECT_FLOAT_EQ(v.pan, c.offset) << c.name;
        EXPECT_EQ(v.volume, 1.0f) << c.name << ": the volume is clamped to 1";
    }
}

} // namespace other_car_base_test
