// The root sequence and the initialisation chain on a sequence manager of their own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "app/main/cApplication.h"
#include "app/main/seqInitialize.h"
#include "app/main/sDevelopmentHooks.h"
#include "app/main/seqStartup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "cabinet/sArcadeManager.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "cabinet/cFeedback.h"
#include "engine/system/sSystem.h"
#include "media/audio/caAppAudio.h"
#include "media/audio/caPlay.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "platform/netservice/NetServiceClient.h"
#include "platform/netservice/TestHooks.h"
#include "platform/soundkit/TestHooks.h"
#include "platform/soundkit/adx_talk.h"
#include "seq/attract/seqErrorDisp.h"
#include "testmenu/TclSystem.h"
#include "testmenu/TclTest.h"
#include "testmenu/seqTestmode.h"
#include "tests/net/SocketTestSupport.h"
#include "tools/netfakes/FakeShutdownAgent.h"

namespace {

// Fixture that runs sequences without the real main loop. The code under test finds the
// application and the manager through static pointers, so each test gets fresh members behind
// those pointers and steps time itself, with cTimer::advanceFrame followed by manager.routine. No
// test deletes a sequence it has registered.
class RootSequenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cApplication::pInst = &app;
        cSequenceManager::_pInstance = &manager;
        _sSystem::slTerminateStatus = 0;
    }
    void TearDown() override
    {
        // The statics outlive the fixture's members, so they must be turned away from them here.
        // The application pointer goes back to the global gApp, the manager pointer to null.
        cSequenceManager::_pInstance = nullptr;
        cApplication::pInst = &gApp;
        _sSystem::slTerminateStatus = 0;
    }
    // Frames until no sequence is left; the number run.
    int runToTheEnd()
    {
        int frames = 0;
        // At least one frame runs even when nothing is registered. After 100 frames the loop gives
        // up and returns 100, which is why callers check for a result below 100 to know that the
        // sequences really ended.
        do {
            cTimer::advanceFrame(cTimer::readClock());
            manager.routine(false);
            ++frames;
        } while (manager.orderCount > 0 && frames < 100);
        return frames;
    }

    cTimer timer;
    cApplication app;
    cSequenceManager manager;
};

TEST_F(RootSequenceTest, ChainRunsTheBootStepsInOrderAndEnds)
{
    auto* chain = new seqInitialize;
    const int32_t chainSlot = manager.regist(chain, -1);
    ASSERT_GE(chainSlot, 0);
    // Deliberately not the values expected below: the first frame has to change 3 to 0xFFFF and 2
    // to 0, so a chain that leaves the fields alone fails the checks.
    app.playMode = 3;
    app.sceneKind = 2;
    manager.routine(false);
    EXPECT_STREQ(chain->name, "Initialize");
    EXPECT_EQ(app.playMode, 0xFFFF);
    EXPECT_EQ(app.sceneKind, 0);
    const std::vector<std::string> order = {"seqInitSystem", "seqInitModel",   "seqInitWheel",
                                            "seqInitCard",   "seqInitNetwork", "seqInitNetConfig"};
    std::vector<std::string> table;
    // Follows the table from state 0 through each row's next state until kEND, collecting the
    // names on the way. The rows may stand in any order in the table. A state without a row fails
    // the assertion below instead of dereferencing null.
    for (int32_t state = 0; state != seqInitialize::kEND;) {
        const seqInitialize::BootStep* step = nullptr;
        for (int32_t i = 0; i < seqInitialize::kBootStepCount; ++i) {
            if (seqInitialize::kBootSteps[i].state == state)
                step = &seqInitialize::kBootSteps[i];
        }
        ASSERT_NE(step, nullptr) << "state " << state;
        table.push_back(step->name);
        state = step->next;
    }
    EXPECT_EQ(table, order) << "the table's chain from state 0";
    // Every step runs, in the boot order: the model step holds 2 s after its cacher (complete at
    // once without a car database), the wheel and card steps end at once without their devices,
    // the network step takes the offline road (error 500 shown for 5 s) and the configuration
    // step takes the defaults. Frames are 50 ms of the frame clock.
    std::vector<std::string> started;
    std::vector<std::string> skipped;
    int32_t result = 0;
    int frames = 0;
    const uint32_t start = cTimer::readClock();
    while (manager.get(chainSlot) && frames < 300) {
        // The chain's records are copied before each frame because the chain may be gone after it.
        // What is checked after the loop is therefore the state at the start of the chain's last
        // frame, so the result has to be set before the frame that removes it.
        started.assign(chain->started, chain->started + chain->startedCount);
        skipped.assign(chain->skipped, chain->skipped + chain->skippedCount);
        result = chain->result;
        // The clock handed in is computed, not read: frame n lies n times 50 ms after the start.
        // The 7 seconds of waiting thus take about 140 quick iterations and no real time.
        cTimer::advanceFrame(start + 50 * uint32_t(frames + 1));
        manager.routine(false);
        ++frames;
    }
    EXPECT_EQ(started, order);
    EXPECT_TRUE(skipped.empty());
    EXPECT_EQ(result, 1);
    // In frames the two bounds mean at least 140 and fewer than 170, since each one counts as 50
    // ms.
    EXPECT_GE(frames * 50, 7000) << "2 s of the model step and 5 s of the offline notice";
    EXPECT_LT(frames * 50, 8500) << "and a few frames for each hand-over";
    EXPECT_LT(runToTheEnd(), 100);
}

TEST_F(RootSequenceTest, TestFlagEndsAfterTheTestMenuWithoutTheErrorDisplay)
{
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    const std::filesystem::path state =
        std::filesystem::temp_directory_path() / ("root_testmode_" + std::to_string(getpid()));
    std::filesystem::create_directories(state);
    arcade::test::setStateFolder(state.c_str());
    // Test mode and an error are both set before the root exists. The rest of the test shows that
    // test mode wins: the menu comes up, and neither the output nor the terminate status shows the
    // error.
    app.testMode = true;
    app.setError(cApplication::ERROR_NO_IO_BOARD);
    auto* root = new seqStartup;
    const int32_t rootSlot = manager.regist(root, -1);
    ASSERT_GE(rootSlot, 0);
    ::testing::internal::CaptureStdout();
    manager.routine(false);
    EXPECT_EQ(root->nextCollectTime, cTimer::now() + 1000);
    cTimer::advanceFrame(cTimer::readClock());
    manager.routine(false); // the test mode's first frame: the menu is up
    EXPECT_STREQ(root->name, "Startup");
    auto* testmode = dynamic_cast<seqTestmode*>(manager.get(root->childSlot));
    ASSERT_NE(testmode, nullptr);
    EXPECT_EQ(app.playMode, 0x3FFFF);
    ASSERT_NE(TclSystem::g_pTclTest, nullptr);
    // The operator leaves through EXIT: the root page closes, the test mode ends and then the
    // root (still registered in the frame its child goes).
    TclSystem::g_pTclTest->DeleteMenu();
    // The slot number is copied so that the loop keeps watching the test mode's slot, whatever the
    // root does with its own childSlot field once the child ends.
    const int32_t childSlot = root->childSlot;
    for (int i = 0; i < 100 && manager.get(childSlot); ++i) {
        cTimer::advanceFrame(cTimer::readClock());
        manager.routine(false);
    }
    ASSERT_EQ(manager.get(rootSlot), root);
    EXPECT_EQ(root->result, 1);
    EXPECT_LT(runToTheEnd(), 100);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("seqErrorDisp"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(arcade::_sArcadeManager::getMarkerPath()));
    EXPECT_EQ(_sSystem::slTerminateStatus, 0) << "test mode shows no error";
    // The folder setting is global, so it is taken back before the folder is deleted; otherwise
    // later tests would be pointed at a folder that no longer exists.
    arcade::test::setStateFolder(nullptr);
    std::filesystem::remove_all(state);
}

TEST_F(RootSequenceTest, ErrorCodeReplacesTheBootChainByTheErrorDisplay)
{
    auto* root = new seqStartup;
    ASSERT_GE(manager.regist(root, -1), 0);
    manager.routine(false); // onCreate: the chain is registered
    ASSERT_GE(root->childSlot, 0);
    ASSERT_NE(dynamic_cast<seqInitialize*>(manager.get(root->childSlot)), nullptr);
    // The error arrives while the boot chain is already running. The single frame below has to
    // replace the chain by the display, and the 50 frames after it have to leave that same display
    // in place.
    app.setError(cApplication::ERROR_NETWORK_LINK_LOST);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    manager.routine(false);
    const int32_t displaySlot = root->childSlot;
    auto* display = dynamic_cast<seqErrorDisp*>(manager.get(displaySlot));
    // Outside test mode the error display stays, whatever the frames bring.
    for (int i = 0; i < 50; ++i) {
        cTimer::advanceFrame(cTimer::readClock());
        manager.routine(false);
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The credit flag is static and the error display's start clears it. It is read and set back
    // to true before the first assertion that can leave the test early, so a failure here does not
    // spill over into other tests.
    const bool useCredit = _sInterfaceJvsManager::_bUseCredit;
    _sInterfaceJvsManager::_bUseCredit = true;
    // The chain is force-terminated in the same tick; its slot may be the display's now.
    ASSERT_NE(display, nullptr) << out << err;
    EXPECT_EQ(root->state, seqStartup::STATE_ERROR);
    EXPECT_EQ(manager.get(root->childSlot), display);
    EXPECT_STREQ(display->name, "ErrorDisp");
    EXPECT_EQ(app.sceneKind, 4);
    EXPECT_EQ(app.playMode, 0xFFFF);
    EXPECT_FALSE(useCredit) << "coins stop counting as credit";
    EXPECT_EQ(out.find("is not in the program yet"), std::string::npos) << out;
    EXPECT_EQ(_sSystem::slTerminateStatus, 0);
}

// The test switch held past 60 ms of game time, outside test mode: the backup is saved, the
// test-mode marker written for the next boot, the children removed and the run ends; Start held
// blocks the switch, and a switch let go or blocked must be seen for another 60 ms.
TEST_F(RootSequenceTest, TestSwitchHeldPast60MsRestartsIntoTestMode)
{
    struct Frame
    {
        uint32_t ms; // frame time
        bool on;     // the test switch
        bool start;  // Start held
    };
    // The limit is strict: 60 ms does not end the run, 61 does. With the switch let go at 30 and
    // pressed again at 40, frame 90 counts 50 ms and frame 101 counts 61, so the run ends at index
    // 4. With Start let go at 40, frame 100 counts exactly 60 and frame 102 counts 62, so it ends
    // at index 3.
    const struct Case
    {
        const char* name;
        std::vector<Frame> frames;
        int endsAtFrame; // -1: the run goes on
    } cases[] = {
        {"held past 60 ms", {{0, true, false}, {30, true, false}, {61, true, false}}, 2},
        {"held exactly 60 ms", {{0, true, false}, {60, true, false}}, -1},
        {"let go before 60 ms",
         {{0, true, false},
          {30, false, false},
          {40, true, false},
          {90, true, false},
          {101, true, false}},
         4},
        {"Start held all along", {{0, true, true}, {61, true, true}, {200, true, true}}, -1},
        {"Start let go on the way",
         {{0, true, true}, {40, true, false}, {100, true, false}, {102, true, false}},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // mkdtemp replaces the X characters in place, so this has to be a writable array, filled
        // anew for each case.
        char folder[] = "/tmp/root_test_switch_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        arcade::test::setStateFolder(folder);
        const bool resident = cBackup::_bResident;
        {
            // The cabinet objects live in a block of their own, so they are destroyed before the
            // state folder is taken back and deleted. The static pointers to them are cleared by
            // hand at the end of the block.
            cSystem machine;
            cSystem::_pInstance = &machine;
            ASSERT_TRUE(machine.initialize(nullptr));
            machine.getBackup()->create();
            cUi ui;
            cUi::pInstance = &ui;
            // All lamps are switched on first, so the zero masks checked after a restart prove
            // that the root cleared them.
            cUi::lightPatternMask[0] = cUi::lightPatternMask[1] = cUi::LAMP_ALL;

            cTimer::advanceFrame(1000);
            auto* root = new seqStartup;
            const int32_t rootSlot = manager.regist(root, -1);
            ASSERT_GE(rootSlot, 0);
            manager.routine(false); // onCreate: the chain is registered
            ASSERT_GE(root->childSlot, 0);
            // Only a comparison with this count tells whether the restart saved the backup,
            // because creating the machine services may already have written it.
            const uint64_t writesBefore = machine.getBackup()->getWriteCount();
            machine.getBookKeeping()->incCardIssued(); // something for the backup to save
            int endedAt = -1;
            for (size_t i = 0; i < c.frames.size() && endedAt < 0; ++i) {
                cTimer::advanceFrame(1000 + c.frames[i].ms);
                ui._ucSystem = c.frames[i].on ? uint8_t(cUi::SYSTEM_TEST) : uint8_t(0);
                ui._ulStatus = c.frames[i].start ? uint32_t(cUi::KEY_START) : 0u;
                // The root's tick is called directly, not through manager.routine. That way the
                // request to exit can be read from nextLife before the manager acts on it and
                // removes the root.
                root->onTick(nullptr);
                if (root->nextLife == cSequence::LIFE_EXITING)
                    endedAt = int(i);
            }
            EXPECT_EQ(endedAt, c.endsAtFrame);
            const bool marked = std::filesystem::exists(arcade::_sArcadeManager::getMarkerPath());
            if (c.endsAtFrame >= 0) {
                EXPECT_EQ(root->result, 0);
                EXPECT_TRUE(marked) << "the test-mode marker";
                EXPECT_GT(machine.getBackup()->getWriteCount(), writesBefore) << "backup saved";
                EXPECT_EQ(root->firstChild, -1) << "the chain is gone";
                EXPECT_EQ(cUi::lightPatternMask[0] | cUi::lightPatternMask[1], 0u);
            } else {
                EXPECT_FALSE(marked);
                EXPECT_EQ(machine.getBackup()->getWriteCount(), writesBefore);
            }
            // The cases share one manager, so the root and anything still under it must be gone
            // before the next case registers its own. This happens while the machine and the
            // cabinet input object still exist.
            manager.killSequence(rootSlot);
            runToTheEnd();
            cUi::pInstance = nullptr;
            machine.getBackup()->terminate();
            cSystem::_pInstance = nullptr;
        }
        cBackup::_bResident = resident;
        arcade::test::setStateFolder(nullptr);
        std::filesystem::remove_all(folder);
    }
}

TEST(RootSequence, LedsShowTheFrameTime)
{
    struct LedCase
    {
        uint32_t microseconds;
        int value;
    };
    // The entries stand on both sides of each step: 3 up to 17241 microseconds, 2 up to 20000, 1
    // up to 35714, and 0 beyond. As frame rates the steps lie at about 58, 50 and 28 frames per
    // second.
    const LedCase cases[] = {
        {0, 3},     {17241, 3}, {17242, 2}, {18000, 2},   {20000, 2},
        {20001, 1}, {35714, 1}, {35715, 0}, {1000000, 0},
    };
    for (const LedCase& c : cases)
        EXPECT_EQ(seqStartup::ledValueFor(c.microseconds), c.value) << c.microseconds << " us";
}

TEST(RootSequence, ResetFPSCounterSetsTheStatistics)
{
    // Every statistic starts at a value other than its reset value, so one that ResetFPSCounter
    // left untouched would show.
    g_minFPS = 1;
    g_maxFPS = g_aveFPS = g_frameCnt = 7;
    ResetFPSCounter();
    EXPECT_EQ(g_minFPS, 9999u);
    EXPECT_EQ(g_maxFPS + g_aveFPS + g_frameCnt, 0u);
}

} // namespace

namespace {

// The developer program's hook, on a menu that ends itself after two ticks.
struct DevHookLog
{
    int entered = 0;
    int made = 0;
    // Starts at a value no test passes as an id, so a menu made with the wrong id or never made
    // cannot look right by accident.
    int32_t decideId = -2;
};
// The hooks are plain functions and cannot reach a fixture, so they record into this global. Each
// test that uses it must empty it first.
DevHookLog g_devHook;

class ShortMenu : public cSequence
{
public:
    void onTick(void*) override
    {
        // The menu survives its first tick, which lets the test find it in the root's child slot
        // after one frame. The result is set before kill so that it is in place when the root
        // hears of the end.
        if (++ticks == 2) {
            result = 1;
            kill();
        }
    }
    int ticks = 0;
};

cSequence* makeShortMenu(int32_t decideId)
{
    ++g_devHook.made;
    g_devHook.decideId = decideId;
    return new ShortMenu;
}

void enterDevelopment()
{
    ++g_devHook.entered;
}

class DeveloperRootTest : public RootSequenceTest
{
protected:
    void TearDown() override
    {
        // The hooks are global. Left in place, they would make the test of a program without
        // developer tools find a menu.
        g_developmentHooks = {};
        RootSequenceTest::TearDown();
    }
};

TEST_F(DeveloperRootTest, MenuFirstThenTheInitialisationChain)
{
    g_devHook = {};
    g_developmentHooks = {&makeShortMenu, &enterDevelopment};
    app.developerMode = true;
    app.developerId = 21;
    auto* root = new seqStartup;
    const int32_t rootSlot = manager.regist(root, -1);
    manager.routine(false);
    EXPECT_EQ(root->state, seqStartup::STATE_DEVELOPER);
    EXPECT_EQ(g_devHook.entered, 1);
    EXPECT_EQ(g_devHook.made, 1);
    EXPECT_EQ(g_devHook.decideId, 21);
    EXPECT_NE(dynamic_cast<ShortMenu*>(manager.get(root->childSlot)), nullptr);
    // Two ticks end the menu, so 10 frames are ample. The bound only keeps a root that never
    // leaves the developer state from hanging the test.
    for (int i = 0; i < 10 && root->state == seqStartup::STATE_DEVELOPER; ++i) {
        cTimer::advanceFrame(cTimer::readClock());
        manager.routine(false);
    }
    EXPECT_EQ(root->state, seqStartup::STATE_INITIALIZE) << "the chain follows the menu";
    EXPECT_NE(dynamic_cast<seqInitialize*>(manager.get(root->childSlot)), nullptr);
    EXPECT_EQ(g_devHook.made, 1) << "the menu runs once";
    manager.forceTerminate(rootSlot);
}

// Developer mode is on but no hooks are installed. The root must print the exact line below and go
// on to the boot chain within the same first frame, without waiting in the developer state.
TEST_F(DeveloperRootTest, GameProgramSaysSoAndRunsTheChain)
{
    g_devHook = {};
    app.developerMode = true;
    auto* root = new seqStartup;
    manager.regist(root, -1);
    ::testing::internal::CaptureStderr();
    manager.routine(false);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "developer tools are not in this program\n");
    EXPECT_EQ(root->state, seqStartup::STATE_INITIALIZE);
    EXPECT_NE(dynamic_cast<seqInitialize*>(manager.get(root->childSlot)), nullptr);
}

// With both flags set, the hooks must not even be entered: the test mode is chosen before the
// developer branch takes effect.
TEST_F(DeveloperRootTest, TestFlagWinsOverTheMenu)
{
    g_devHook = {};
    g_developmentHooks = {&makeShortMenu, &enterDevelopment};
    app.developerMode = true;
    app.testMode = true;
    auto* root = new seqStartup;
    manager.regist(root, -1);
    manager.routine(false);
    EXPECT_EQ(root->state, seqStartup::STATE_TESTMODE);
    EXPECT_EQ(g_devHook.made, 0);
    EXPECT_EQ(g_devHook.entered, 0);
}

} // namespace

namespace root_watch_test {

// A wheel that records its servo switching: '+' on, '-' off.
class ServoLog : public cFeedback
{
public:
    void servoOn() override { log += '+'; }
    void servoOff() override { log += '-'; }
    // The remaining calls do nothing, so the log holds servo switching alone and can be compared
    // as a short string.
    void centering() override {}
    void setViscosity(int, int) override {}
    void SetRequest_(unsigned long) override {}
    void addTorque(TQ_DIR, int) override {}
    void addVibration(int, int) override {}
    int32_t GetRecv_() override { return 0; }
    std::string log;
};

// The root over a cabinet of its own: machine services with a backup in a state folder of the
// test, and a recording wheel.
class RootWatchTest : public RootSequenceTest
{
protected:
    void SetUp() override
    {
        RootSequenceTest::SetUp();
        ASSERT_NE(mkdtemp(folder), nullptr);
        // The folder must be set before the machine services start and the backup is created, so
        // that their files land in the test's own folder.
        arcade::test::setStateFolder(folder);
        resident = cBackup::_bResident;
        cSystem::_pInstance = &machine;
        ASSERT_TRUE(machine.initialize(nullptr));
        machine.getBackup()->create();
        cFeedback::pInstance = &wheel;
    }
    void TearDown() override
    {
        // The root goes first, while the wheel, the machine and the network objects that its end
        // may still use are in place. A slot of -1 means that the test never started a root.
        if (rootSlot >= 0)
            endRoot();
        cFeedback::pInstance = nullptr;
        cNetStatMonitor::_pInstance = nullptr;
        cQuarnetWrapper::_pInstance = nullptr;
        cNetStatMonitor::setLinkProbe(nullptr);
        machine.getBackup()->terminate();
        cSystem::_pInstance = nullptr;
        cBackup::_bResident = resident;
        arcade::test::setStateFolder(nullptr);
        std::filesystem::remove_all(folder);
        RootSequenceTest::TearDown();
    }
    // The root registered and created: the boot chain runs under it.
    seqStartup* startRoot()
    {
        root = new seqStartup;
        rootSlot = manager.regist(root, -1);
        // Not an ASSERT, because those return without a value and this method has to return the
        // root.
        EXPECT_GE(rootSlot, 0);
        manager.routine(false);
        return root;
    }
    // The root and whatever runs under it gone.
    void endRoot()
    {
        // A test may have ended its root already, and rootSlot keeps its old number afterwards.
        // The comparison keeps the second call, from TearDown, from ending something else in that
        // slot. forceTerminate removes what runs under the root but leaves the root itself, so
        // killSequence has to follow.
        if (manager.get(rootSlot) == root) {
            manager.forceTerminate(rootSlot);
            manager.killSequence(rootSlot);
        }
        runToTheEnd();
        EXPECT_EQ(manager.orderCount, 0) << "no sequence left";
    }
    bool marked() const
    {
        return std::filesystem::exists(arcade::_sArcadeManager::getMarkerPath());
    }

    char folder[40] = "/tmp/root_watch_XXXXXX";
    bool resident = false;
    cSystem machine;
    ServoLog wheel;
    seqStartup* root = nullptr;
    int32_t rootSlot = -1;
};

// The link probe is a plain function without context, so the tests script its answer through this
// global.
bool g_linkUp = false;
bool scriptedLink(const char*)
{
    return g_linkUp;
}

// The shop's shutdown agent asks through the network service's wrapper. Refused (the game is not
// idle) the run goes on; accepted, the root saves what a restart needs and ends with result 2.
TEST_F(RootWatchTest, AShutdownRequestOfTheNetworkServiceEndsTheRunWithResultTwo)
{
    netservice::test::reset();
    netservice::configure(netservice::Settings());
    netfakes::FakeShutdownAgent agent;
    ASSERT_TRUE(agent.listen());
    cQuarnetWrapper wrapper;
    // The wrapper must know the port of the fake agent before initialize starts its client.
    wrapper.options.shutdownAgentPort = agent.port();
    wrapper.initialize();
    ASSERT_TRUE(socktest::waitFor([&] { return wrapper.clientRunning.load(); }));
    ASSERT_TRUE(wrapper.availableWatchShutdown());
    ASSERT_TRUE(agent.accept(2000));
    cQuarnetWrapper::_pInstance = &wrapper;
    // The answer is only sent while the wrapper is being executed, so the two sides take turns:
    // one execute, then a short attempt to read. After 400 rounds without an answer the lambda
    // returns false and the assertion around it fails.
    auto answer = [&](uint32_t* value) {
        for (int i = 0; i < 400; ++i) {
            wrapper.execute();
            if (agent.readAnswer(value, 5))
                return true;
        }
        return false;
    };

    startRoot();
    const uint64_t writesBefore = machine.getBackup()->getWriteCount();
    uint32_t value = 0;
    ASSERT_TRUE(agent.sendRequest());
    ASSERT_TRUE(answer(&value));
    EXPECT_EQ(value, uint32_t(netfakes::FakeShutdownAgent::kREFUSE));
    manager.routine(false);
    EXPECT_EQ(manager.get(rootSlot), root) << "a refused request ends nothing";
    EXPECT_NE(root->nextLife, cSequence::LIFE_EXITING);
    EXPECT_FALSE(marked());

    wrapper.shutdownAllowed.store(true); // as the idle attract loop allows it
    ASSERT_TRUE(agent.sendRequest());
    ASSERT_TRUE(answer(&value));
    EXPECT_EQ(value, uint32_t(netfakes::FakeShutdownAgent::kACCEPT));
    ASSERT_TRUE(wrapper.shutdownRequested.load());
    // Drops whatever the start of the root logged, so the single '-' expected below belongs to the
    // shutdown frame.
    wheel.log.clear();
    manager.routine(false);
    // The result tells the ways out apart: 2 for the shutdown request, 0 for the restart by the
    // test switch, and 1 when the test menu or the error display is left.
    EXPECT_EQ(root->result, 2);
    EXPECT_EQ(root->nextLife, cSequence::LIFE_EXITING);
    EXPECT_EQ(root->firstChild, -1) << "the boot chain is gone";
    EXPECT_EQ(wheel.log, "-") << "servo off";
    EXPECT_GT(machine.getBackup()->getWriteCount(), writesBefore) << "backup saved";
    EXPECT_TRUE(marked()) << "test mode prepared for the next boot";
    EXPECT_LT(runToTheEnd(), 100);
    wrapper.terminate();
    netservice::test::reset();
}

// While a session runs, the link found down on a cabinet that is not offline raises 520, and
// the session gives way to the error display in the same tick.
TEST_F(RootWatchTest, TheLinkLostDuringASessionRaises520)
{
    // The first row meets all three conditions: a session, the link down, a cabinet that is not
    // offline. Each other row changes just one of them and must raise nothing.
    const struct
    {
        const char* name;
        int32_t state;
        bool linkUp;
        bool offline;
        int32_t error;
    } cases[] = {
        {"session, link down", seqStartup::STATE_SESSION, false, false, 520},
        {"session, link up", seqStartup::STATE_SESSION, true, false, 0},
        {"session, offline cabinet", seqStartup::STATE_SESSION, false, true, 0},
        {"attract loop, link down", seqStartup::STATE_ATTRACT, false, false, 0},
    };
    cNetStatMonitor::setLinkProbe(&scriptedLink);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The application is shared by the cases and an error once set is not replaced, so the
        // code from the case before has to be cleared.
        app.errorCode = 0;
        cNetStatMonitor monitor;
        g_linkUp = c.linkUp;
        monitor.checkEth0Carrier();
        ASSERT_EQ(monitor.isLinkUp(), c.linkUp);
        monitor.bStoreNotConfirmed.store(c.offline);
        cNetStatMonitor::_pInstance = &monitor;
        startRoot();
        // Both fields are set so that no state change is pending and the next frame treats the
        // root as settled in this state.
        root->state = root->nextState = c.state; // the chain stands in for the state's child
        ::testing::internal::CaptureStdout();
        manager.routine(false);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(app.errorCode, c.error);
        if (c.error != 0) {
            // nextState is checked here, not state: in the frame that raises the error the display
            // is already registered, but state only follows in the next frame.
            EXPECT_EQ(root->nextState, seqStartup::STATE_ERROR);
            EXPECT_NE(dynamic_cast<seqErrorDisp*>(manager.get(root->childSlot)), nullptr);
        } else {
            EXPECT_EQ(root->state, c.state);
        }
        endRoot();
        cNetStatMonitor::_pInstance = nullptr;
    }
    // The error display in the first case turned credit counting off in a static flag; later tests
    // expect it on.
    _sInterfaceJvsManager::_bUseCredit = true;
}

TEST_F(RootWatchTest, CheckEth0RaisesOnlyTheFirstError)
{
    cNetStatMonitor::setLinkProbe(&scriptedLink);
    cNetStatMonitor monitor;
    g_linkUp = false;
    monitor.checkEth0Carrier();
    monitor.bStoreNotConfirmed.store(false);
    // This root is never registered, so only checkEth0 acts. The three calls go from no monitor,
    // which raises nothing, over an error already present, which stays, to a clear code, which
    // becomes the lost link.
    seqStartup alone;
    alone.checkEth0();
    EXPECT_EQ(app.errorCode, 0) << "no monitor: nothing to judge";
    cNetStatMonitor::_pInstance = &monitor;
    app.setError(cApplication::ERROR_NO_IO_BOARD);
    alone.checkEth0();
    EXPECT_EQ(app.errorCode, int32_t(cApplication::ERROR_NO_IO_BOARD));
    app.errorCode = 0;
    alone.checkEth0();
    EXPECT_EQ(app.errorCode, int32_t(cApplication::ERROR_NETWORK_LINK_LOST));
}

int64_t g_wallSeconds = 0;
int64_t scriptedWall()
{
    return g_wallSeconds;
}

// The root's creation takes the month's bookkeeping snapshot: at the first boot of a month the
// past month's figures become readable.
TEST_F(RootWatchTest, CreationTakesTheMonthlyBookkeepingSnapshot)
{
    cBookKeeping::setClock({nullptr, &scriptedWall});
    cBookKeeping* book = machine.getBookKeeping();
    g_wallSeconds = 1767225600; // 2026-01-01
    // This first snapshot opens the month, and the two cards are counted after it. The monthly
    // figure stays 0 even when the clock has moved on, and turns to 2 only when the root's
    // creation takes the next snapshot.
    book->updateMonthlyStatistics();
    book->incCardIssued();
    book->incCardIssued();
    // Forty days after the first of a 31-day month is the tenth day of the next one, so exactly
    // one change of month lies between the two snapshots.
    g_wallSeconds += 40 * 86400; // into February
    EXPECT_EQ(book->getCardIssuedMonthly(), 0u) << "no second snapshot yet";
    startRoot();
    EXPECT_EQ(book->getCardIssuedMonthly(), 2u);
    cBookKeeping::setClock({});
}

// The error display stays, but the test switch still reaches the test menu from it.
TEST_F(RootWatchTest, TheTestSwitchLeavesTheErrorDisplayForTheTestMenu)
{
    cUi ui;
    cUi::pInstance = &ui;
    cTimer::advanceFrame(1000);
    startRoot();
    app.setError(cApplication::ERROR_NETWORK_LINK_LOST);
    ::testing::internal::CaptureStdout();
    manager.routine(false);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(root->nextState, seqStartup::STATE_ERROR);
    // A second frame is needed: the first registers the display and sets nextState, and this one
    // makes the error state the current one, from which the switch is then tried.
    manager.routine(false);
    ASSERT_EQ(root->state, seqStartup::STATE_ERROR);
    ui._ucSystem = uint8_t(cUi::SYSTEM_TEST);
    // The first tick sees the switch at 1000 and starts the measurement. The second, at 1061,
    // finds it held for 61 ms, one more than the limit.
    root->onTick(nullptr);
    cTimer::advanceFrame(1061);
    root->onTick(nullptr);
    EXPECT_EQ(root->nextLife, cSequence::LIFE_EXITING);
    EXPECT_EQ(root->result, 0);
    EXPECT_TRUE(marked());
    cUi::pInstance = nullptr;
    _sInterfaceJvsManager::_bUseCredit = true;
}

// The wheel's servo by the state a child ends in.
TEST_F(RootWatchTest, ChildEndsSwitchTheServoByState)
{
    const struct
    {
        const char* name;
        int32_t state;
        long childResult;
        const char* servo;
        int32_t nextState; // -1: the root ends with result 1
    } cases[] = {
        {"boot chain done", seqStartup::STATE_INITIALIZE, 0, "-", seqStartup::STATE_ATTRACT},
        {"attract: a paying player", seqStartup::STATE_ATTRACT, 1, "+", seqStartup::STATE_SESSION},
        {"attract: a card purchase", seqStartup::STATE_ATTRACT, 2, "", seqStartup::STATE_ATTRACT},
        {"attract: again", seqStartup::STATE_ATTRACT, 0, "+", seqStartup::STATE_ATTRACT},
        {"session over", seqStartup::STATE_SESSION, 1, "-", seqStartup::STATE_ATTRACT},
        {"test menu left", seqStartup::STATE_TESTMODE, 0, "-", -1},
        {"error display left", seqStartup::STATE_ERROR, 0, "-", -1},
        {"after an end", seqStartup::STATE_AFTER_END, 0, "", seqStartup::STATE_ATTRACT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startRoot();
        manager.forceTerminate(rootSlot); // the state's child is gone
        // The root is put into the state by hand and its handler is called directly with a slot of
        // -1, as no real child of that state ever ran. The log is cleared in between because
        // starting the root and removing its child may have switched the servo.
        root->state = root->nextState = c.state;
        wheel.log.clear();
        root->childTerminationHandler(-1, c.childResult);
        EXPECT_EQ(wheel.log, c.servo);
        if (c.nextState < 0) {
            EXPECT_EQ(root->result, 1);
            EXPECT_EQ(root->nextLife, cSequence::LIFE_EXITING);
        } else {
            EXPECT_EQ(root->nextState, c.nextState);
            EXPECT_NE(root->firstChild, -1) << "the next child is registered";
        }
        endRoot();
    }
}

// The test switch's restart stops the five stream players and destroys the physics car's twelve
// effect players; the other reserved players stay.
TEST_F(RootWatchTest, TheTestSwitchRestartStopsTheSound)
{
    // The whole audio object is copied because its pointers are aimed at locals of this test. It
    // has to be put back before they go out of scope.
    const caAppAudio saved = g_caAppAudio;
    _adx_talk streams[5];
    caPlayADX streamPlayers[5];
    for (int i = 0; i < 5; ++i) {
        // The streams start out as playing, so the stopped status checked at the end can only come
        // from the restart.
        streams[i].status = ADXT_STAT_PLAYING;
        streamPlayers[i].handle = &streams[i];
    }
    g_caAppAudio.musicPlayer = &streamPlayers[0];
    g_caAppAudio.voicePlayer = &streamPlayers[1];
    g_caAppAudio.effectPlayers[0] = &streamPlayers[2];
    g_caAppAudio.effectPlayers[1] = &streamPlayers[3];
    g_caAppAudio.creditPlayer = &streamPlayers[4];
    // Stand-in handles: the kit refuses them but records each destroy.
    int handles[caAppAudio::kRESERVED] = {};
    caPlayAudio players[caAppAudio::kRESERVED];
    for (int i = 0; i < caAppAudio::kRESERVED; ++i) {
        // Each handle is the address of a different array element, so a recorded destroy can be
        // traced to exactly one player.
        players[i].handle = reinterpret_cast<CriAuPlayer>(&handles[i]);
        g_caAppAudio.sePlayers[i] = &players[i];
    }
    soundkit::test::clearCueCalls();
    cUi ui;
    cUi::pInstance = &ui;
    cTimer::advanceFrame(1000);
    startRoot();
    ui._ucSystem = uint8_t(cUi::SYSTEM_TEST);
    root->onTick(nullptr);
    cTimer::advanceFrame(1061);
    root->onTick(nullptr);
    ASSERT_EQ(root->nextLife, cSequence::LIFE_EXITING);
    EXPECT_EQ(root->result, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(streams[i].status, ADXT_STAT_STOP) << "stream player " << i;
    for (int i = 0; i < caAppAudio::kRESERVED; ++i) {
        // The car's players are the ones from kCAR_FIRST upwards. Each must lose its handle and be
        // destroyed exactly once; those below keep their handle and see no destroy call.
        const bool car = i >= caAppAudio::kCAR_FIRST;
        EXPECT_EQ(players[i].handle == nullptr, car) << "player " << i;
        EXPECT_EQ(soundkit::test::cueCalls(soundkit::test::CueCallKind::PlayerDestroy, &handles[i])
                      .size(),
                  car ? 1u : 0u)
            << "player " << i;
    }
    // The log was not cleared in this test, so a lone '-' also shows that starting the root did
    // not touch the servo.
    EXPECT_EQ(wheel.log, "-");
    cUi::pInstance = nullptr;
    g_caAppAudio = saved;
}

} // namespace root_watch_test
