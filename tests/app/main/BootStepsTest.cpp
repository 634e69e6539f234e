// The system and steering-wheel boot steps on a sequence manager of their own, the frame clock
// stepped by the test: the system step's single tick, the wheel step's polls of the force
// feedback with the elapsed time, its blinking line and its timer, the start-up of the board
// simulator on a pseudo-terminal, and the boot chain running both steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "app/main/cApplication.h"
#include "app/main/seqInitSystem.h"
#include "app/main/seqInitWheel.h"
#include "app/main/seqInitialize.h"
#include "cabinet/FeedbackBoardSim.h"
#include "cabinet/cFeedbackSCI.h"
#include "engine/render/sFix.h"

namespace boot_steps_test {

// A force-feedback device whose start-up ends once the elapsed time reaches doneAtMs; it keeps
// every elapsed time it was polled with.
class ScriptedFeedback : public cFeedback
{
public:
    explicit ScriptedFeedback(long doneAt) : doneAtMs(doneAt) {}

    int initPolling(long elapsedMs) override
    {
        polls.push_back(elapsedMs);
        return elapsedMs >= doneAtMs ? 1 : 0;
    }
    void servoOn() override {}
    void servoOff() override {}
    void centering() override {}
    void setViscosity(int, int) override {}
    void SetRequest_(unsigned long) override {}
    void addTorque(TQ_DIR, int) override {}
    void addVibration(int, int) override {}
    int32_t GetRecv_() override { return 0; }

    long doneAtMs;
    std::vector<long> polls;
};

constexpr uint32_t kFRAME_MS = 16;
constexpr uint32_t kBASE = 50000; // frame clock at the test's start

class BootStepsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cTimer::advanceFrame(kBASE);
        timer = new cTimer;
        cTimer::_pInstance = timer;
        cApplication::pInst = &app;
        cSequenceManager::_pInstance = &manager;
        fixWasActive = _sFix::isActive();
        if (!fixWasActive)
            _sFix::initialize(false, nullptr);
        counterBefore = cTimer::_nCounter;
    }
    void TearDown() override
    {
        for (int i = 0; i < 8 && manager.orderCount > 0; ++i)
            manager.routine(false);
        cFeedback::pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cApplication::pInst = &gApp;
        cTimer::_pInstance = nullptr;
        delete timer;
        _sFix::clear();
        if (!fixWasActive)
            _sFix::terminate();
    }
    // One frame at `ms` past the base: the clock moved, the overlay emptied, then the pass.
    void frameAt(uint32_t ms)
    {
        cTimer::advanceFrame(kBASE + ms);
        _sFix::clear();
        manager.routine(false);
    }

    cTimer* timer = nullptr;
    cApplication app;
    cSequenceManager manager;
    bool fixWasActive = false;
    int32_t counterBefore = 0;
};

TEST_F(BootStepsTest, SystemStepEndsOnItsFirstTickWithoutDrawing)
{
    ASSERT_TRUE(_sFix::isActive());
    auto* step = new seqInitSystem;
    const int32_t slot = manager.regist(step, -1);
    ASSERT_GE(slot, 0);
    frameAt(0);
    EXPECT_STREQ(step->name, "InitSystem");
    EXPECT_EQ(step->nextLife, cSequence::LIFE_EXITING) << "killed on its first tick";
    EXPECT_EQ(_sFix::getEntryCount(), 0u);
    frameAt(kFRAME_MS);
    EXPECT_EQ(_sFix::getEntryCount(), 0u);
    frameAt(2 * kFRAME_MS);
    EXPECT_EQ(manager.get(slot), nullptr);
}

// The device is polled with the milliseconds since the step began, each tick, until it reports
// its start-up done; the line blinks by bits 9 and 10 of that time; the timer is freed at the
// end, and a step that found the timer table full still counts the time on the game clock.
TEST_F(BootStepsTest, WheelStepPollsTheDeviceUntilItsStartUpIsDone)
{
    for (const bool tableFull : {false, true}) {
        SCOPED_TRACE(tableFull ? "timer table full" : "own timer");
        std::vector<int32_t> taken;
        if (tableFull) {
            for (int32_t slot; (slot = timer->createTimer()) >= 0;)
                taken.push_back(slot);
        }
        const int32_t counterAtStart = cTimer::_nCounter;
        ScriptedFeedback device(2600);
        cFeedback::pInstance = &device;
        auto* step = new seqInitWheel;
        const int32_t slot = manager.regist(step, -1);
        ASSERT_GE(slot, 0);
        const uint32_t start = 1000 * (tableFull ? 10 : 1);
        frameAt(start);
        EXPECT_STREQ(step->name, "InitWheel");
        EXPECT_EQ(step->timerHandle >= 0, !tableFull);
        const int32_t handle = step->timerHandle;
        std::vector<long> expected = {0};
        uint32_t ms = 0;
        while (manager.get(slot) && ms < 10000) {
            if (step->nextLife != cSequence::LIFE_EXITING) {
                EXPECT_EQ(_sFix::getEntryCount(),
                          seqInitWheel::isTextShown(step->elapsed) ? 1u : 0u)
                    << "at " << step->elapsed << " ms";
            }
            ms += kFRAME_MS;
            if (step->nextLife != cSequence::LIFE_EXITING)
                expected.push_back(long(ms));
            frameAt(start + ms);
        }
        EXPECT_EQ(device.polls, expected);
        EXPECT_GE(device.polls.back(), 2600);
        EXPECT_LT(device.polls[device.polls.size() - 2], 2600) << "ends on the first done";
        if (!tableFull) {
            EXPECT_EQ(timer->getTimer(handle), nullptr) << "the step's timer is freed";
            EXPECT_EQ(cTimer::_nCounter, counterAtStart);
        }
        for (const int32_t t : taken)
            timer->deleteTimer(t);
        cFeedback::pInstance = nullptr;
    }
}

TEST(BootStepsBlink, TextHiddenFor512MsOfEvery2048)
{
    const struct Case
    {
        int32_t elapsed;
        bool shown;
    } cases[] = {{0, false},   {511, false},  {512, true},   {1023, true}, {1024, true},
                 {2047, true}, {2048, false}, {2559, false}, {2560, true}, {4096, false}};
    for (const Case& c : cases)
        EXPECT_EQ(seqInitWheel::isTextShown(c.elapsed), c.shown) << c.elapsed;
}

TEST_F(BootStepsTest, WheelStepWithoutADeviceEndsAtOnce)
{
    auto* step = new seqInitWheel;
    const int32_t slot = manager.regist(step, -1);
    frameAt(0);
    EXPECT_EQ(step->nextLife, cSequence::LIFE_EXITING);
    frameAt(kFRAME_MS);
    frameAt(2 * kFRAME_MS);
    EXPECT_EQ(manager.get(slot), nullptr);
    EXPECT_EQ(cTimer::_nCounter, counterBefore);
}

// The serial device against the board simulator, quick start (times / 10): a fine board ends
// its start-up at 2.2 s, a silent one at 4.1 s.
TEST_F(BootStepsTest, WheelStepRunsTheBoardsStartUp)
{
    const struct Case
    {
        const char* label;
        bool silent;
        uint32_t endMs;
    } cases[] = {{"fine board", false, 2200}, {"silent board", true, 4100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        arcade::FeedbackBoardSim board;
        ASSERT_TRUE(board.open());
        board.setSilent(c.silent);
        cFeedbackSCI::configure(board.slaveName(), true, true);
        {
            cFeedbackSCI device;
            ASSERT_TRUE(device.hasPort());
            cFeedback::pInstance = &device;
            auto* step = new seqInitWheel;
            const int32_t slot = manager.regist(step, -1);
            const uint32_t start = 20000;
            frameAt(start);
            uint32_t ms = 0;
            for (; ms + kFRAME_MS < 2200; ms += kFRAME_MS)
                frameAt(start + ms + kFRAME_MS);
            // The whole script is on the line and its replies back before the decision.
            ASSERT_TRUE(board.waitForCommands(cFeedbackSCI::kStartupScriptSize, 2000));
            uint32_t endedAt = 0;
            while (manager.get(slot) && ms < 6000) {
                ms += kFRAME_MS;
                if (ms > 2200 && ms < 2200 + kFRAME_MS)
                    ms = 2200;
                if (ms > c.endMs && ms < c.endMs + kFRAME_MS)
                    ms = c.endMs;
                frameAt(start + ms);
                if (!endedAt && step->nextLife == cSequence::LIFE_EXITING)
                    endedAt = ms;
            }
            EXPECT_EQ(endedAt, c.endMs);
            EXPECT_TRUE(device.isStartupDone());
            EXPECT_EQ(device.GetRecv_() != 0, c.silent);
            cFeedback::pInstance = nullptr;
        }
        cFeedbackSCI::configure("", true, false);
    }
    EXPECT_EQ(cTimer::_nCounter, counterBefore);
}

// The chain runs the system step for one tick, then the wheel step until the device is done,
// skips the steps not in the program yet and ends with result 1.
TEST_F(BootStepsTest, ChainRunsTheSystemAndWheelSteps)
{
    ScriptedFeedback device(500);
    cFeedback::pInstance = &device;
    auto* chain = new seqInitialize;
    const int32_t chainSlot = manager.regist(chain, -1);
    ASSERT_GE(chainSlot, 0);
    std::vector<std::string> running; // the chain's child after each frame
    std::vector<std::string> started;
    std::vector<std::string> skipped;
    int32_t result = 0;
    uint32_t ms = 0;
    frameAt(ms);
    while (manager.get(chainSlot) && ms < 5000) {
        const cSequence* child = manager.get(chain->firstChild);
        running.push_back(child && child->name ? child->name : "-");
        started.assign(chain->started, chain->started + chain->startedCount);
        skipped.assign(chain->skipped, chain->skipped + chain->skippedCount);
        result = chain->result;
        ms += kFRAME_MS;
        frameAt(ms);
    }
    ASSERT_GE(running.size(), 4u);
    EXPECT_EQ(running[0], "-") << "registered in this frame, ticked from the next";
    EXPECT_EQ(running[1], "InitSystem");
    EXPECT_EQ(running[2], "InitSystem") << "killed on its first tick, exiting on the next";
    EXPECT_NE(running[3], "InitSystem") << "gone a frame later";
    EXPECT_NE(std::find(running.begin(), running.end(), "InitWheel"), running.end());
    EXPECT_EQ(started, (std::vector<std::string>{"seqInitSystem", "seqInitWheel"}));
    EXPECT_EQ(skipped, (std::vector<std::string>{"seqInitModel", "seqInitCard", "seqInitNetwork",
                                                 "seqInitNetConfig"}));
    EXPECT_EQ(result, 1);
    ASSERT_FALSE(device.polls.empty());
    EXPECT_EQ(device.polls.front(), 0);
    EXPECT_GE(device.polls.back(), 500);
    EXPECT_LT(device.polls[device.polls.size() - 2], 500);
    EXPECT_EQ(cTimer::_nCounter, counterBefore);
}

} // namespace boot_steps_test
