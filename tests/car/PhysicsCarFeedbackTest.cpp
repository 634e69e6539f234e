// The physics car's force feedback against the board simulator on a pseudo-terminal, through
// the cabinet's device on its slave side: the servo off and on around the warm-up, on again at
// step 19, the torque within the strength's limit, the vibration at a wall, on the shaking
// surface and not on the plain lanes, and a board fault while racing latched for the rest of the
// race.
#include "cabinet/FeedbackBoardSim.h"
#include "cabinet/SerialFrame.h"
#include "cabinet/cFeedbackSCI.h"
#include "cabinet/cSystem.h"
#include "car/PhysicsTables.h"
#include "tests/car/CarHarness.h"
#include "tools/coursegen/CourseGen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace physics_car_feedback_test {

using namespace car_harness;
using arcade::FeedbackBoardSim;
using arcade::SerialFrame;

constexpr uint32_t kWAIT_MS = 2000;

class PhysicsCarFeedback : public ::testing::Test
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
        ASSERT_TRUE(_board.open());
        cFeedbackSCI::configure(_board.slaveName(), true, false);
        _device = std::make_unique<cFeedbackSCI>();
        ASSERT_TRUE(_device->hasPort());
        // The board's start-up, as the boot runs it.
        ASSERT_EQ(_device->initPolling(21000), 0);
        ASSERT_TRUE(_board.waitForCommands(cFeedbackSCI::kStartupScriptSize, kWAIT_MS));
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWAIT_MS);
        while (_board.repliesSent() < 3 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(_device->initPolling(22000), 1);
        ASSERT_EQ(_device->GetRecv_(), 0);
        cFeedback::pInstance = _device.get();
        cSystem::_pInstance = &_system;
        _board.clearRecord();
        markSent();
    }
    void TearDown() override
    {
        cFeedback::pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        _device.reset();
        cFeedbackSCI::configure("", true, false);
    }

    // The commands the board took so far, once the line has carried all that was sent.
    std::vector<SerialFrame> commands()
    {
        _board.waitForCommands(_device->getCommandsSent() - _sentBefore, kWAIT_MS);
        return _board.commands();
    }
    void markSent() { _sentBefore = _device->getCommandsSent(); }

    static long indexOf(const std::vector<SerialFrame>& frames, uint8_t opcode, size_t from = 0)
    {
        for (size_t i = from; i < frames.size(); ++i)
            if (frames[i].opcode == opcode)
                return long(i);
        return -1;
    }

    FeedbackBoardSim _board;
    std::unique_ptr<cFeedbackSCI> _device;
    cSystem _system;
    uint32_t _sentBefore = 0;
};

TEST_F(PhysicsCarFeedback, TheServoGoesOffForTheWarmUpAndOnAfterIt)
{
    markSent();
    Rig rig(kCIRCUIT, 0, {{}});
    const std::vector<SerialFrame> frames = commands();
    ASSERT_EQ(frames.size(), 2u) << "init sends the servo off and on, nothing else";
    EXPECT_EQ(frames[0].opcode, arcade::SERIAL_SERVO_OFF);
    EXPECT_EQ(frames[1].opcode, arcade::SERIAL_SERVO_ON);
}

TEST_F(PhysicsCarFeedback, TheServoComesOnAtStep19AndTheTorqueStaysWithinItsLimit)
{
    markSent();
    Rig rig(kCIRCUIT, 0, {{}});
    // The line delivers a moment later: the board has init's commands before the record goes.
    ASSERT_EQ(commands().size(), 2u);
    _board.clearRecord();
    markSent();
    rig.start();
    const uint32_t stepsAtStart = rig.car().getStepCounter();
    ASSERT_LT(stepsAtStart, 19u);
    // Full lock on the open start straight: the torque runs into its limit.
    for (int f = 0; f < 90; ++f)
        rig.frame({255, 0, f < 40 ? 0 : -128});
    const std::vector<SerialFrame> frames = commands();
    const long servoOn = indexOf(frames, arcade::SERIAL_SERVO_ON);
    const long torque = indexOf(frames, arcade::SERIAL_TORQUE);
    ASSERT_GE(servoOn, 0) << "no servo on at step 19";
    ASSERT_GE(torque, 0) << "no torque sent";
    EXPECT_LT(servoOn, torque);
    EXPECT_EQ(indexOf(frames, arcade::SERIAL_SERVO_ON, size_t(servoOn) + 1), -1) << "a second servo on";
    const int index = std::max(0, std::min(10, _system.getForceFeedbackStrength() - 4));
    const int limit = int(KickBackForce[index]);
    int largest = 0;
    for (const SerialFrame& f : frames)
        if (f.opcode == arcade::SERIAL_TORQUE)
            largest = std::max(largest, int(f.arg2));
    EXPECT_EQ(largest, limit) << "strength index " << index;
    EXPECT_EQ(std::abs(rig.car().getLastTorque()), limit);
}

TEST_F(PhysicsCarFeedback, AWallShakesTheWheel)
{
    Rig rig(kCIRCUIT, 0, {{}});
    rig.start();
    ScriptedDriver driver;
    for (int f = 0; f < 200; ++f)
        rig.frame(driver.drive(rig.car(), rig.state()));
    commands();
    _board.clearRecord();
    markSent();
    bool wall = false;
    for (int f = 0; f < 200; ++f) {
        rig.frame({255, 0, 127});
        for (int i = 0; i < 4; ++i)
            wall = wall || rig.car().physics().wallDepth[i] > 0.0f;
    }
    ASSERT_TRUE(wall) << "the car never touched the wall";
    const std::vector<SerialFrame> frames = commands();
    bool shaken = false;
    for (const SerialFrame& f : frames)
        shaken = shaken || (f.opcode == arcade::SERIAL_VIBRATION && f.arg1 > 0 && f.arg2 == 8);
    EXPECT_TRUE(shaken) << "no wall vibration (period 8)";
}

// A wheel on code 20 shakes the wheel by the speed: the circuit's full-width stretch on a straight
// (and the kerbs on the inner lane of its tighter corners, where the driver cuts them); nothing
// else on the lanes, the jump's and the rough stretches' codes included, shakes it.
TEST_F(PhysicsCarFeedback, TheShakingSurfaceShakesTheWheelAndThePlainLanesDoNot)
{
    namespace m = coursegen::circuit_marks;
    Rig rig(kCIRCUIT, 0, {{}});
    rig.start();
    ScriptedDriver driver;
    auto touchesWall = [&rig] {
        for (int i = 0; i < 4; ++i)
            if (rig.car().physics().wallDepth[i] > 0.0f)
                return true;
        return false;
    };
    auto reached = [&rig](int row) {
        return rig.actor().pathPosition >= float(row) && rig.actor().pathPosition < float(row) + 5.0f;
    };
    struct Sent
    {
        int level;
        int period;
        bool operator==(const Sent&) const = default;
    };
    struct Run
    {
        std::vector<Sent> expected; // every change of level, as the board must get it
        int shakingFrames = 0;
        int plainFrames = 0;
        bool wall = false; // a wall's vibration took over somewhere: no expected list then
    };
    // Drives up to `row` (at most `limit` frames), checking the level of every frame away from
    // the walls: (speed ratio - 0.1) x 200 up to 120 with period 10 on code 20, else 0.
    auto driveTo = [&](int row, int limit, Run* run) {
        int last = rig.car().getLastVibration();
        for (int f = 0; f < limit && !reached(row); ++f) {
            const bool wallBefore = touchesWall();
            rig.frame(driver.drive(rig.car(), rig.state()));
            const sCarPhysics& p = rig.car().physics();
            ASSERT_FALSE(p.carContact);
            const int now = rig.car().getLastVibration();
            if (wallBefore || touchesWall()) {
                run->wall = true;
                last = now;
                continue;
            }
            int level = 0, period = 0;
            if (p.onCode20) {
                ++run->shakingFrames;
                level = int(std::clamp((p.speedRatio - 0.1f) * 200.0f, 0.0f, 120.0f));
                period = 10;
            } else {
                ++run->plainFrames;
            }
            ASSERT_EQ(now, level) << "frame " << f << " at " << rig.actor().pathPosition
                                  << ", speed ratio " << p.speedRatio << ", code 20 " << p.onCode20;
            if (level != last)
                run->expected.push_back({level, period});
            last = level;
        }
        ASSERT_TRUE(reached(row)) << "the car never got to row " << row;
    };
    auto sentVibrations = [&] {
        std::vector<Sent> sent;
        for (const SerialFrame& f : commands())
            if (f.opcode == arcade::SERIAL_VIBRATION)
                sent.push_back({int(f.arg1), int(f.arg2)});
        return sent;
    };

    // From the grid over the plain lanes, the first corners, the jump and the rough stretches
    // up to just before the stretch.
    Run approach;
    driveTo(m::kSHAKE.first - 10, 3000, &approach);
    if (HasFatalFailure())
        return;
    EXPECT_GT(approach.plainFrames, 300);
    EXPECT_EQ(rig.car().getLastVibration(), 0) << "the straight before the stretch shakes";
    const std::vector<Sent> before = sentVibrations();
    for (const Sent& s : before) {
        EXPECT_TRUE(s.period == 10 || s.period == 0 || (approach.wall && s.period == 8))
            << "level " << s.level << " period " << s.period;
    }
    if (!approach.wall) {
        EXPECT_EQ(before, approach.expected);
    }
    _board.clearRecord();
    markSent();

    // Over the stretch and on to the plain lanes beyond it.
    Run over;
    driveTo(m::kSHAKE.last + 10, 600, &over);
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(over.wall) << "a wall on the straight";
    EXPECT_GT(over.shakingFrames, 10) << "the wheels hardly touched it";
    EXPECT_GT(over.plainFrames, 10);
    ASSERT_FALSE(over.expected.empty()) << "the stretch never shook the wheel";
    EXPECT_GT(over.expected.front().level, 0);
    EXPECT_EQ(over.expected.front().period, 10);
    EXPECT_EQ(over.expected.back(), (Sent{0, 0})) << "the wheel still shakes beyond it";
    const std::vector<Sent> sent = sentVibrations();
    ASSERT_EQ(sent.size(), over.expected.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].level, over.expected[i].level) << "command " << i;
        EXPECT_EQ(sent[i].period, over.expected[i].period) << "command " << i;
    }
}

TEST_F(PhysicsCarFeedback, ACarContactShakesTheWheelLess)
{
    // The scripted driver and the guide path's driving both make for the path from the grid.
    Rig rig(kCIRCUIT, 0, {{kTEST_CAR, 0, CAR_DRIVE_PLAYER}, {kOTHER_CAR, 0, CAR_DRIVE_PATH}});
    rig.start();
    ScriptedDriver driver;
    int contactFrames = 0;
    bool wall = false;
    for (int f = 0; f < 900; ++f) {
        rig.frame(driver.drive(rig.car(0), rig.state(0)));
        contactFrames += rig.car(0).physics().carContact ? 1 : 0;
        for (int i = 0; i < 4; ++i)
            wall = wall || rig.car(0).physics().wallDepth[i] > 0.0f;
    }
    ASSERT_GT(contactFrames, 0) << "the cars never touched";
    bool shaken = false;
    for (const SerialFrame& f : commands())
        shaken = shaken || (f.opcode == arcade::SERIAL_VIBRATION && f.arg2 == 5);
    EXPECT_TRUE(shaken) << "no contact vibration (period 5)" << (wall ? " (a wall took over)" : "");
}

TEST_F(PhysicsCarFeedback, ABoardFaultWhileRacingLatches)
{
    Rig rig(kCIRCUIT, 0, {{}});
    rig.beforeFrame = [this] { _device->execute(); };
    rig.start();
    ScriptedDriver driver;
    for (int f = 0; f < 120; ++f)
        rig.frame(driver.drive(rig.car(), rig.state()));
    ASSERT_FALSE(rig.car().isFeedbackFailed());
    _board.setStatus(5);
    bool failed = false;
    for (int f = 0; f < 600 && !failed; ++f) {
        rig.frame(driver.drive(rig.car(), rig.state()));
        failed = rig.car().isFeedbackFailed();
        if (!failed)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(failed) << "the fault never reached the car";
    _board.setStatus(0);
    commands();
    _board.clearRecord();
    markSent();
    for (int f = 0; f < 120; ++f) {
        rig.frame(driver.drive(rig.car(), rig.state()));
        ASSERT_TRUE(rig.car().isFeedbackFailed()) << "the latch let go";
    }
    for (const SerialFrame& f : commands()) {
        EXPECT_NE(f.opcode, arcade::SERIAL_TORQUE) << "torque after the fault";
        EXPECT_NE(f.opcode, arcade::SERIAL_VIBRATION) << "vibration after the fault";
    }
    EXPECT_GT(rig.car().physics().speed, 5.0f) << "the car stopped driving";
}

} // namespace physics_car_feedback_test
