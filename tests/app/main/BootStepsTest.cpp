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
#include "app/main/seqInitModel.h"
#include "app/main/seqInitSystem.h"
#include "app/main/seqInitWheel.h"
#include "app/main/seqInitialize.h"
#include "cabinet/FeedbackBoardSim.h"
#include "cabinet/cFeedbackSCI.h"
#include "carmodel/cache/cCarModelCacher.h"
#include "engine/render/sFix.h"
#include "engine/system/sSystem.h"
#include "filesystem/ostrel/FileManager.h"
#include "player/database/cCarDB.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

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

// The chain runs the system step for one tick, the model step (no car database: complete at
// once, then held 2 s), the wheel step until the device is done, the card step (no card
// interface: ends at once), the network step's offline road and the configuration step's
// defaults, skips nothing and ends with result 1.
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
    while (manager.get(chainSlot) && ms < 20000) {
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
    EXPECT_NE(std::find(running.begin(), running.end(), "InitModel"), running.end());
    EXPECT_EQ(started, (std::vector<std::string>{"seqInitSystem", "seqInitModel", "seqInitWheel",
                                                 "seqInitCard", "seqInitNetwork",
                                                 "seqInitNetConfig"}));
    EXPECT_TRUE(skipped.empty());
    for (const char* step : {"InitCard", "InitNetwork", "InitNetConfig"})
        EXPECT_NE(std::find(running.begin(), running.end(), step), running.end()) << step;
    EXPECT_EQ(result, 1);
    ASSERT_FALSE(device.polls.empty());
    EXPECT_EQ(device.polls.front(), 0);
    EXPECT_GE(device.polls.back(), 500);
    EXPECT_LT(device.polls[device.polls.size() - 2], 500);
    EXPECT_EQ(cTimer::_nCounter, counterBefore);
}

TEST(BootStepsModelBar, FractionIsWholePercentsBetweenOneAndAHundred)
{
    const struct
    {
        float rate;
        float fraction;
    } cases[] = {{0.0f, 0.01f}, {0.005f, 0.01f}, {0.0101f, 0.01f}, {0.257f, 0.25f},
                 {0.999f, 0.99f}, {1.0f, 1.0f},   {1.5f, 1.0f},     {-0.5f, 0.01f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(seqInitModel::barFraction(c.rate), c.fraction) << c.rate;
}

// One car maker with cars of 1, 2 and 3 colours; each car's texture file exists in the test's
// folder (no scene: it fails when read), so its load waits for the file manager.
class BootCarDB : public cCarDB
{
public:
    BootCarDB()
    {
        makers.resize(1);
        for (int colours = 1; colours <= 3; ++colours) {
            cCarData car;
            car.name = car.prefix = "BOOT" + std::to_string(colours);
            for (int i = 0; i < colours; ++i) {
                cCarColor color;
                color.name = "C" + std::to_string(i);
                car.colors.push_back(color);
            }
            makers[0].cars.push_back(std::move(car));
        }
        makerCount = 1;
        _pInstance = this;
        link();
    }
    ~BootCarDB() override
    {
        if (_pInstance == this)
            _pInstance = nullptr;
    }
    int prepare() override { return 0; }
};

uint32_t g_cacherClock = 0;
uint32_t cacherClock()
{
    return g_cacherClock++;
}

class BootModelTest : public BootStepsTest
{
protected:
    void SetUp() override
    {
        BootStepsTest::SetUp();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd = cwd;
        folder = std::filesystem::temp_directory_path() / ("bootmodel-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        for (const char* car : {"BOOT1", "BOOT2", "BOOT3"}) {
            std::filesystem::create_directories(folder / "data/CAR" / car);
            std::ofstream(folder / "data/CAR" / car / "texture.efo") << "not a scene";
        }
        ASSERT_EQ(chdir(folder.c_str()), 0);
        files = ostrel::FileManager::create(nullptr, 1, nullptr);
        ASSERT_NE(files, nullptr);
        savedClock = cCarModelCacher::s_pClock;
        savedLimit = cCarModelCacher::s_ulLoadLimitMs;
        cCarModelCacher::s_pClock = cacherClock;
        _sSystem::ulWindowSizeX = 640;
        _sSystem::ulWindowSizeY = 480;
    }
    void TearDown() override
    {
        BootStepsTest::TearDown();
        cCarModelCacher::s_pClock = savedClock;
        cCarModelCacher::s_ulLoadLimitMs = savedLimit;
        ostrel::FileManager::destroy();
        ASSERT_EQ(chdir(savedCwd.c_str()), 0);
        std::filesystem::remove_all(folder);
    }

    struct Trace
    {
        std::vector<int32_t> steps;      // the step after each frame
        std::vector<float> rates;        // the cacher's rate after each frame
        uint32_t completedAt = 0;        // frame clock (past the base) of the finishing tick
        uint32_t endedAt = 0;            // of the tick that killed the step
        uint32_t maxLoading = 0;
        unsigned long maxEntries = 0;
        bool cacherGone = false;
    };
    Trace runStep(bool serveFiles, uint32_t limitMs)
    {
        Trace t;
        auto* step = new seqInitModel;
        const int32_t slot = manager.regist(step, -1);
        uint32_t ms = 0;
        frameAt(ms);
        while (manager.get(slot) && ms < limitMs) {
            const cCarModelCacher* cacher = cCarModelCacher::_pInstance;
            if (cacher) {
                t.maxLoading = std::max(t.maxLoading, cacher->getLoadingNumber());
                t.maxEntries = std::max(t.maxEntries, cacher->getResourceNumber());
                t.rates.push_back(cacher->getCompletedRate());
            }
            t.steps.push_back(step->step);
            if (step->step == seqInitModel::kSTEP_FINISHED && !t.completedAt)
                t.completedAt = ms;
            if (step->nextLife == cSequence::LIFE_EXITING && !t.endedAt)
                t.endedAt = ms;
            if (serveFiles)
                files->execute();
            ms += kFRAME_MS;
            frameAt(ms);
        }
        t.cacherGone = cCarModelCacher::_pInstance == nullptr;
        return t;
    }

    ostrel::FileManager* files = nullptr;
    std::filesystem::path folder;
    std::string savedCwd;
    cCarModelCacher::Clock savedClock = nullptr;
    uint32_t savedLimit = 0;
};

TEST_F(BootModelTest, ModelStepPreloadsTheDatabaseAndEndsTwoSecondsAfterTheCacher)
{
    BootCarDB db;
    const Trace t = runStep(true, 20000);
    ASSERT_FALSE(t.steps.empty());
    EXPECT_EQ(t.steps.front(), seqInitModel::kSTEP_LOADING) << "the first tick starts loading";
    ASSERT_NE(t.completedAt, 0u) << "the cacher completed";
    EXPECT_GE(t.endedAt - t.completedAt, 2000u - kFRAME_MS);
    EXPECT_LE(t.endedAt - t.completedAt, 2000u + kFRAME_MS);
    EXPECT_LE(t.maxLoading, 2u);
    EXPECT_LE(t.maxEntries, 8u);
    EXPECT_TRUE(std::is_sorted(t.rates.begin(), t.rates.end()));
    EXPECT_FLOAT_EQ(t.rates.back(), 1.0f);
    EXPECT_TRUE(t.cacherGone) << "the cacher is deleted on exit";
}

TEST_F(BootModelTest, ModelStepEndsAtTheLoadLimitWhenFilesNeverArrive)
{
    BootCarDB db;
    cCarModelCacher::s_ulLoadLimitMs = 300;
    const Trace t = runStep(false, 60000);
    ASSERT_NE(t.completedAt, 0u) << "the limit ended the wait";
    EXPECT_NE(t.endedAt, 0u);
    EXPECT_FLOAT_EQ(t.rates.back(), 1.0f);
    EXPECT_TRUE(t.cacherGone);
}

TEST_F(BootModelTest, ModelStepBlinksItsProgressLine)
{
    BootCarDB db;
    auto* step = new seqInitModel;
    const int32_t slot = manager.regist(step, -1);
    // Frames at game clock values whose bits 9 and 10 decide: the line is one entry, the text
    // put here, or none.
    int shownFrames = 0;
    int hiddenFrames = 0;
    for (uint32_t ms = 0; ms < 4096; ms += 128) {
        frameAt(ms);
        const bool shown = seqInitModel::isTextShown(cTimer::now());
        EXPECT_EQ(_sFix::getEntryCount(), shown ? 1u : 0u) << ms;
        (shown ? shownFrames : hiddenFrames) += 1;
        if (!shown)
            continue;
        const unsigned long bytes = _sFix::getTextBytesUsed();
        _sFix::clear();
        _sFix::put(640 / 16 - 13, 480 / 32, _sFix::FIX_COLOR_WHITE, "Initializing Model... %3.0f %%",
                   double(cCarModelCacher::_pInstance->getCompletedRate()) * 100.0);
        EXPECT_EQ(bytes, _sFix::getTextBytesUsed()) << ms;
    }
    EXPECT_EQ(hiddenFrames, 8) << "512 ms of every 2048";
    EXPECT_EQ(shownFrames, 24);
    manager.killSequence(slot);
}

} // namespace boot_steps_test
