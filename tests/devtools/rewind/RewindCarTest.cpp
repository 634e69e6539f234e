// The rewind test's recording car on the physics car's bench (tools/gamedbgen's cars,
// tools/coursegen's circuit, inputs through the simulated board): what it stores, the lead-in
// that follows the stored frames and hands the car back where the run left it, the replay, the
// cap of 21,600 frames and the one-car ghost read back by cGhostResource::load.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cabinet/cUi.h"
#include "car/cGhostResource.h"
#include "devtools/cRewindCar.h"
#include "devtools/seqGhostRewindTest.h"
#include "tests/car/CarHarness.h"

namespace rewind_car_test {

using namespace car_harness;

// Pose and physics of a frame, compared exactly.
void expectSameFrame(const cCarState& state, const sTolvaSnapshot& physics, const sResetFrame& f,
                     const char* what)
{
    EXPECT_EQ(state.position.x, f.carState.position.x) << what;
    EXPECT_EQ(state.position.y, f.carState.position.y) << what;
    EXPECT_EQ(state.position.z, f.carState.position.z) << what;
    EXPECT_EQ(state.yaw, f.carState.yaw) << what;
    EXPECT_EQ(state.pitch, f.carState.pitch) << what;
    EXPECT_EQ(state.speed, f.carState.speed) << what;
    EXPECT_EQ(state.gear, f.carState.gear) << what;
    EXPECT_EQ(physics.work.speed, f.physics.work.speed) << what;
    EXPECT_EQ(physics.work.revs, f.physics.work.revs) << what;
    EXPECT_EQ(physics.work.yaw, f.physics.work.yaw) << what;
    EXPECT_EQ(physics.dynamic.pathPosition, f.physics.dynamic.pathPosition) << what;
    EXPECT_EQ(physics.dynamic.prevClock, f.physics.dynamic.prevClock) << what;
}

class RewindCar : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(Data::setUp(&error)) << error;
    }
    // The databases go with the folder: the other suites of the program see none of them.
    static void TearDownTestSuite() { Data::tearDown(); }

    void SetUp() override
    {
        rig = std::make_unique<Rig>(kCIRCUIT, 0, std::vector<Rig::CarSetup>{{}}, 0,
                                    std::vector<Rig::ProgramFactory>{
                                        [](cCharacter*, cCharacter*) -> cCarProgram* {
                                            return new cResetGhostCar;
                                        }});
        rig->start();
    }

    cResetGhostCar& car() { return *static_cast<cResetGhostCar*>(rig->actor(0).carProgram); }
    void drive(int frames)
    {
        for (int i = 0; i < frames; ++i)
            rig->frame(driver.drive(car(), rig->state()));
    }
    sTolvaSnapshot now() const
    {
        sTolvaSnapshot s{};
        static_cast<cResetGhostCar*>(rig->actor(0).carProgram)->snapshot(s);
        return s;
    }

    std::unique_ptr<Rig> rig;
    ScriptedDriver driver;
};

TEST_F(RewindCar, StoresEveryFrameWhileRecordingAndOnlyTheLastTickWhileNot)
{
    car().recording = false;
    drive(5);
    EXPECT_EQ(car().frameCounter, 0);
    EXPECT_EQ(car().frame(0).carState.position.x, rig->state().position.x);
    EXPECT_EQ(car().frame(0).physics.work.speed, car().physics().speed);
    car().recording = true;
    drive(120);
    ASSERT_EQ(car().frameCounter, 120);
    for (int32_t i : {0, 1, 59, 60, 119}) {
        const sResetFrame& f = car().frame(i);
        EXPECT_EQ(f.frameNumber, uint32_t(i));
        // 1000 / 60 ms a frame, whole milliseconds.
        EXPECT_EQ(f.time, uint32_t(i * 1000 / 60)) << i;
    }
    EXPECT_EQ(car().frame(60).time, 1000u);
    // The UI bytes of the frame are those the board gave.
    EXPECT_EQ(car().frame(119).accel, rig->inputs().ui().getAccel());
    EXPECT_EQ(car().frame(119).steer, rig->inputs().ui().getSteer());
    EXPECT_GT(car().frame(119).carState.speed, 5.0f) << "the car drove";
}

TEST_F(RewindCar, ALeadInFollowsTheStoredFramesAndHandsTheCarBackWhereTheRunWas)
{
    car().recording = true;
    drive(300);
    // The driver and the frames of the run past 300, to compare the handed-back car with.
    ScriptedDriver driverAt300 = driver;
    drive(700);
    ASSERT_EQ(car().frameCounter, 1000);
    std::vector<sResetFrame> original(car().frames() + 300, car().frames() + 360);

    // Target 3 s after 1,000 frames: 180 - 300 is negative, so the restart is frame 0.
    ASSERT_TRUE(seqResetYourLife::rewind(car(), 3));
    EXPECT_EQ(car().frameCounter, 0);
    EXPECT_EQ(car().mode, cResetGhostCar::MODE_LEAD_IN);
    EXPECT_EQ(car().leadInCountdown, 300);
    EXPECT_EQ(car().timeOffset, 0);
    for (int i = 0; i < 300; ++i) {
        // Hard left and full brake on the board: the stored inputs drive the car instead.
        rig->frame({0, 255, -128});
        const int32_t stored = car().frameCounter - 1;
        ASSERT_EQ(stored, i);
        expectSameFrame(rig->state(), now(), car().frame(stored), "lead-in");
        if (::testing::Test::HasFailure())
            return;
    }
    EXPECT_EQ(car().mode, cResetGhostCar::MODE_RECORD);
    EXPECT_EQ(car().leadInCountdown, 0);
    EXPECT_EQ(car().frameCounter, 300);
    // Handed back: with the same driving the run goes on exactly as it went.
    driver = driverAt300;
    for (int i = 0; i < 60; ++i) {
        rig->frame(driver.drive(car(), rig->state()));
        const sResetFrame& was = original[size_t(i)];
        expectSameFrame(rig->state(), now(), was, "after the hand-back");
        if (::testing::Test::HasFailure())
            return;
    }
    EXPECT_EQ(car().frameCounter, 360);
}

TEST_F(RewindCar, ATargetAtOrPastTheRunDoesNothing)
{
    car().recording = true;
    drive(600);
    for (int32_t target : {10, 11, 100}) {
        EXPECT_FALSE(seqResetYourLife::rewind(car(), target)) << target;
        EXPECT_EQ(car().mode, cResetGhostCar::MODE_RECORD);
        EXPECT_EQ(car().frameCounter, 600);
    }
    ASSERT_TRUE(seqResetYourLife::rewind(car(), 9));
    EXPECT_EQ(car().frameCounter, 540 - 300);
    // Put back to that frame's place before any tick, at the physics car's heading.
    const sResetFrame& f = car().frame(240);
    EXPECT_EQ(rig->state().position.x, f.carState.position.x);
    EXPECT_EQ(rig->state().position.z, f.carState.position.z);
    EXPECT_NEAR(std::remainder(car().physics().yaw - f.physics.work.yaw, 6.2831853f), 0.0f, 1e-4f);
    EXPECT_NEAR(car().physics().speed, f.carState.speed / 3.6f, 1e-5f);
    EXPECT_FALSE(car().isInputLocked());
}

TEST_F(RewindCar, TheReplayCopiesTheStoredStatesAndStopsAtTheCounter)
{
    car().recording = true;
    drive(200);
    car().mode = cResetGhostCar::MODE_REPLAY;
    car().replayIndex = 0;
    car().restartAt(0, 0);
    EXPECT_FALSE(car().isInputLocked());
    for (int i = 0; i < 200; ++i) {
        rig->frame({255, 0, 90});
        EXPECT_EQ(rig->state().position.x, car().frame(i).carState.position.x) << i;
        EXPECT_EQ(rig->state().position.z, car().frame(i).carState.position.z) << i;
    }
    EXPECT_EQ(car().replayIndex, 200);
    EXPECT_TRUE(car().isInputLocked()) << "stopped at the end";
    EXPECT_FALSE(car().isRacing());
    // Every further tick stops the car again and keeps the index at the counter.
    car().changeCondition(9);
    rig->frame({255, 0, 0});
    EXPECT_EQ(car().replayIndex, 200);
    EXPECT_TRUE(car().isInputLocked());
    EXPECT_EQ(rig->state().position.x, car().frame(199).carState.position.x);
    EXPECT_EQ(car().frameCounter, 200);
}

TEST_F(RewindCar, RecordingStopsAt21600FramesAndEverythingStaysInside)
{
    car().recording = true;
    drive(10);
    car().frameCounter = cResetGhostCar::kFRAMES - 2;
    const uint32_t before = car().tickTime();
    drive(5);
    EXPECT_EQ(car().frameCounter, cResetGhostCar::kFRAMES);
    EXPECT_EQ(car().storedFrames(), cResetGhostCar::kFRAMES);
    EXPECT_EQ(car().frame(cResetGhostCar::kFRAMES - 1).frameNumber, uint32_t(cResetGhostCar::kFRAMES - 1));
    // The clock goes on past the cap, so the car keeps driving.
    EXPECT_EQ(car().tickTime() - before, uint32_t((21603 * 1000 / 60) - (21598 * 1000 / 60)));
    EXPECT_NEAR(car().getStepLength(), 1.0f / 60.0f, 0.001f);
    // Reads past the frames are clamped into them.
    EXPECT_EQ(&car().frame(cResetGhostCar::kFRAMES + 5), &car().frame(cResetGhostCar::kFRAMES - 1));
    EXPECT_EQ(&car().frame(-3), &car().frame(0));
    // A target at the cap lies past the stored run.
    EXPECT_FALSE(seqResetYourLife::rewind(car(), cResetGhostCar::kFRAMES / 60));
    ASSERT_TRUE(seqResetYourLife::rewind(car(), cResetGhostCar::kFRAMES / 60 - 1));
    EXPECT_EQ(car().frameCounter, cResetGhostCar::kFRAMES - 60 - 300);
    EXPECT_GE(cResetGhostCar::bufferBytes(), size_t(cResetGhostCar::kFRAMES) * (sizeof(cCarState) + sizeof(sTolvaSnapshot)));
}

TEST_F(RewindCar, TheSavedRunLoadsAsAOneCarGhost)
{
    namespace fs = std::filesystem;
    fs::create_directories("data/GHOST");
    car().recording = true;
    drive(240);
    const cCarSpec spec = *car().carSpec;
    std::string path;
    const uint32_t code = uint32_t(rig->course().getCourseCode());
    ASSERT_TRUE(seqResetYourLife::saveGhost(car(), code, &path)) << path;
    EXPECT_EQ(path.rfind("./data/GHOST/", 0), 0u) << path;
    cGhostResource ghost;
    ASSERT_TRUE(ghost.load(path.c_str())) << path;
    EXPECT_EQ(ghost.state, cGhostResource::STATE_COMPLETE);
    EXPECT_EQ(ghost.frameCount, 240);
    EXPECT_EQ(ghost.carsPerFrame, 1);
    EXPECT_EQ(ghost.header.courseCode, code);
    EXPECT_EQ(ghost.header.spec[0].carId, spec.carId);
    EXPECT_NE(car().frame(239).carState.bodyMatrix.getTranslation().z,
              car().frame(0).carState.bodyMatrix.getTranslation().z) << "the car moved";
    for (int32_t i : {0, 100, 239}) {
        const RECORD* r = ghost.record(i, 0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->time, int32_t(car().frame(i).time));
        // The ghost keeps the body matrix's place of the stored state.
        const _sSerial::_sVector3d at = car().frame(i).carState.bodyMatrix.getTranslation();
        EXPECT_EQ(r->pos[0], at.x);
        EXPECT_EQ(r->pos[1], at.y);
        EXPECT_EQ(r->pos[2], at.z);
        EXPECT_EQ(r->flags & RECORD::kFLAG_RACING, 0u) << "saved without the in-race mark";
    }
    fs::remove(path);

    // Nothing recorded: nothing written.
    cResetGhostCar empty;
    std::string none;
    EXPECT_FALSE(seqResetYourLife::saveGhost(empty, code, &none));
    EXPECT_FALSE(fs::exists(none));
}

} // namespace rewind_car_test
