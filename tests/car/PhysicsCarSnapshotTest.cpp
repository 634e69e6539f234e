// A snapshot of the physics car put back with the car state makes the car step again exactly as
// it stepped from that frame: same clock, same inputs, the same trace byte for byte. Without the
// snapshot (the car state alone put back) the steps differ, so the snapshot carries state the car
// state does not.
#include "tests/car/CarHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cTimer.h"

namespace physics_car_snapshot_test {

using namespace car_harness;

class PhysicsCarSnapshot : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(Data::setUp(&error)) << error;
    }
    static void TearDownTestSuite() { Data::leave(); }
};

constexpr int kLEAD_FRAMES = 420;   // from the grid into the first corners
constexpr int kREPLAY_FRAMES = 240; // stepped twice from the mark

// One frame driven on the car alone at a clock of the test's own, so that the second run repeats
// the first one's clock exactly.
struct Stepper
{
    Rig& rig;
    ScriptedDriver driver;

    TraceRow step(uint32_t clockMs)
    {
        cTimer::advanceFrame(clockMs);
        const Controls c = driver.drive(rig.car(), rig.state());
        rig.inputs().set(c.gas, c.brake, c.steer);
        rig.inputs().poll(clockMs);
        rig.car().tick(clockMs);
        return rig.traceRow(0);
    }
};

struct RunEnd
{
    std::string trace;
    float pathPosition = 0.0f;
    uint32_t steps = 0;
    float progressSum = 0.0f;
};

RunEnd runFrom(Stepper& stepper, uint32_t clock0)
{
    std::vector<TraceRow> rows;
    for (int i = 1; i <= kREPLAY_FRAMES; ++i)
        rows.push_back(stepper.step(clock0 + uint32_t(i * 1000 / 60)));
    RunEnd end;
    end.trace = traceBytes(rows);
    end.pathPosition = stepper.rig.car().getPathPosition();
    end.steps = stepper.rig.car().getStepCounter();
    sTolvaSnapshot s{};
    stepper.rig.car().snapshot(s);
    for (float g : s.dynamic.progress)
        end.progressSum += g;
    return end;
}

TEST_F(PhysicsCarSnapshot, RestoreThenStepRepeatsTheStepsOfTheSnapshotsFrame)
{
    Rig rig(kCIRCUIT, 0, {{kTEST_CAR, 0, CAR_DRIVE_PLAYER}});
    rig.start();
    ScriptedDriver lead;
    for (int f = 0; f < kLEAD_FRAMES; ++f)
        rig.frame(lead.drive(rig.car(), rig.state()));
    ASSERT_GT(rig.state().speed, 30.0f) << "the car is moving at the mark";
    // The car last ticked at the frame clock of the rig.
    const uint32_t clock0 = uint32_t(cTimer::now());

    auto mark = std::make_unique<sTolvaSnapshot>();
    rig.car().snapshot(*mark);
    const cCarState stateAtMark = rig.state();
    Stepper first{rig, lead};
    const RunEnd a = runFrom(first, clock0);

    rig.car().restore(*mark);
    rig.state() = stateAtMark;
    // The snapshot holds the values of the mark, not references to the live car.
    sTolvaSnapshot back{};
    rig.car().snapshot(back);
    EXPECT_EQ(back.work.speed, mark->work.speed);
    EXPECT_EQ(back.dynamic.prevClock, mark->dynamic.prevClock);
    EXPECT_EQ(std::memcmp(back.dynamic.progress, mark->dynamic.progress, sizeof back.dynamic.progress), 0);

    Stepper second{rig, lead};
    const RunEnd b = runFrom(second, clock0);
    EXPECT_EQ(a.trace, b.trace) << "the restored car stepped differently";
    EXPECT_EQ(a.pathPosition, b.pathPosition);
    EXPECT_EQ(a.steps, b.steps);
    EXPECT_EQ(a.progressSum, b.progressSum);
    EXPECT_EQ(b.steps, mark->dynamic.steps + uint32_t(kREPLAY_FRAMES));

    // The car state alone is not enough: the physics work record moved on.
    rig.state() = stateAtMark;
    Stepper third{rig, lead};
    const RunEnd c = runFrom(third, clock0);
    EXPECT_NE(a.trace, c.trace);
}

} // namespace physics_car_snapshot_test
