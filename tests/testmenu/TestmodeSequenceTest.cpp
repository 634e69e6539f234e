// The test-mode sequence and its hooks: the input word in both modes, the blink threshold, where
// the menu is placed, the card unit's start-up holding the menu, and leaving through EXIT with
// and without the marker file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/base/cSettingFile.h"
#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "cabinet/sArcadeManager.h"
#include "cabinet/sInterfaceJvsManager.h"
#include "engine/render/sScene.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "player/cCardIF.h"
#include "testmenu/TclInput.h"
#include "testmenu/TclItemKinds.h"
#include "testmenu/TclMenuCustomMain.h"
#include "testmenu/TclStandardDraw.h"
#include "testmenu/TclSystem.h"
#include "testmenu/TclTest.h"
#include "testmenu/seqTestmode.h"

namespace {

// Pages with only an EXIT line; the walk through the real pages is the program's test.
class ExitOnlyPage : public TCL_MENU
{
public:
    TCL_LINK_ITEM exit{"EXIT", nullptr};
    ExitOnlyPage()
    {
        // SetCursor(-1) lands on EXIT, the one selectable line, so a single TEST leaves the page.
        AddItem(&exit);
        SetCursor(-1);
    }
};

// One entry per root link, in the root's order. A null maker leaves its link grey, so the cursor
// steps over it: seven entries here build a page and four do not.
const TclPageEntry kPages[TCL_MENU_CustomMAIN::kPAGES] = {
    {"INPUT TEST", &TclMakePage<ExitOnlyPage>},
    {"OUTPUT TEST", &TclMakePage<ExitOnlyPage>},
    {"FORCE FEEDBACK", &TclMakePage<ExitOnlyPage>},
    {"INPUT ASSIGNMENTS", &TclMakePage<ExitOnlyPage>},
    {"GAME ASSIGNMENTS", &TclMakePage<ExitOnlyPage>},
    {"IC CARD R/W & PRINTER TEST", nullptr},
    {"IC CARD RESTORATION", nullptr},
    {"NETWORK TEST", nullptr},
    {"CLOSE SETTING", &TclMakePage<ExitOnlyPage>},
    {"BOOKKEEPING", nullptr},
    {"BACKUP DATA CLEAR", &TclMakePage<ExitOnlyPage>},
};

// A card unit whose start-up completes after a number of polls.
class ScriptedCard : public cCardIF
{
public:
    // Number of polls answered with 0 before the first 1. The count goes up before the comparison,
    // so 5 gives 0 for the first five polls and 1 on the sixth, and 0 is ready at once.
    int pollsUntilReady = 0;
    int initializeCalls = 0;
    int polls = 0;
    // Becomes unitEnabled when initialize() runs; false plays a unit that was started but is not
    // available, which the sequence must not wait for.
    bool present = true;

    void initialize() override
    {
        ++initializeCalls;
        unitEnabled = present ? 1 : 0;
    }
    int initPolling(long) override
    {
        ++polls;
        return polls > pollsUntilReady ? 1 : 0;
    }
};

// Takes the place of the program's start-up: its own manager and UI become the global instances,
// and state goes to a temporary folder. The tests then drive the sequence through frame() instead
// of a main loop.
class TestmodeSequenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tmframe_testmode_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        arcade::test::setStateFolder(folder.c_str());
        cSequenceManager::_pInstance = &manager;
        cUi::pInstance = &ui;
        _sSystem::slTerminateStatus = 0;
        _sSystem::ulWindowSizeX = 800;
        _sSystem::ulWindowSizeY = 600;
    }
    void TearDown() override
    {
        cUi::pInstance = nullptr;
        // A test's card is a local of its body and is already destroyed when TearDown runs, so the
        // pointer must not stay set.
        cCardIF::pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        arcade::test::setStateFolder(nullptr);
        _sSystem::slTerminateStatus = 0;
        std::filesystem::remove_all(folder);
    }
    // One frame with the given newly pressed and held device words.
    void frame(uint32_t pressed = 0, uint32_t held = 0)
    {
        ui._ulTrigger = pressed;
        ui._ulStatus = held;
        cTimer::advanceFrame(cTimer::readClock());
        manager.routine(false);
    }
    // Presses TEST for one frame (and lets go on the next).
    void pressTest()
    {
        frame(cUi::KEY_TEST, cUi::KEY_TEST);
        // The second frame is needed as well as the first: a page whose EXIT is pressed closes on
        // the following tick.
        frame();
    }
    // Frames until the sequence in `slot` is gone; false when it is still there after `limit`.
    bool endsWithin(int32_t slot, int limit)
    {
        for (int i = 0; i < limit && manager.get(slot); ++i)
            frame();
        return manager.get(slot) == nullptr;
    }
    std::string markerPath() const { return arcade::_sArcadeManager::getMarkerPath(); }

    std::string folder;
    cTimer timer;
    cSequenceManager manager;
    cUi ui;
    int32_t playState = 0;
};

} // namespace

// In normal mode the word follows the newly pressed bits alone. Two cabinet switches can give the
// same menu key, and the lever is crossed over: shifting down gives UP and shifting up gives DOWN.
TEST(TclSystemHooks, InputWordInNormalMode)
{
    struct Case
    {
        const char* name;
        uint32_t pressed;
        uint32_t held;
        uint32_t word;
    };
    const Case cases[] = {
        {"TEST", cUi::KEY_TEST, cUi::KEY_TEST, TCL_KEY_TEST},
        {"VIEW CHANGE acts like TEST", cUi::KEY_VIEW_CHANGE, 0, TCL_KEY_TEST},
        {"SERVICE", cUi::KEY_SERVICE, 0, TCL_KEY_SERVICE},
        {"START acts like SERVICE", cUi::KEY_START, 0, TCL_KEY_SERVICE},
        {"UP button", cUi::KEY_UP, 0, TCL_KEY_UP},
        {"shift lever down is UP", cUi::KEY_SHIFT_DOWN, 0, TCL_KEY_UP},
        {"DOWN button", cUi::KEY_DOWN, 0, TCL_KEY_DOWN},
        {"shift lever up is DOWN", cUi::KEY_SHIFT_UP, 0, TCL_KEY_DOWN},
        {"LEFT button", cUi::KEY_LEFT_BUTTON, 0, TCL_KEY_LEFT},
        {"RIGHT button", cUi::KEY_RIGHT_BUTTON, 0, TCL_KEY_RIGHT},
        {"held only: a pulse per press, nothing while held", 0, cUi::KEY_TEST | cUi::KEY_SERVICE,
         0},
        {"wheel selection bits are not menu keys", cUi::KEY_LEFT_SELECT | cUi::KEY_GAS, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TclSystem::MakeInputWord(c.pressed, c.held, false), c.word);
    }
}

TEST(TclSystemHooks, InputWordInInputTestMode)
{
    struct Case
    {
        const char* name;
        uint32_t pressed;
        uint32_t held;
        uint32_t word;
    };
    const uint32_t all = 0x3FFFF;
    // A held TEST that gives 0 in normal mode gives 0x2020 here, and a held SERVICE gives 0x1010.
    // The last case sets bits 0 to 17 except those two in both words and still expects 0.
    const Case cases[] = {
        {"TEST pressed", cUi::KEY_TEST, 0, TCL_KEY_TEST},
        {"SERVICE pressed", cUi::KEY_SERVICE, 0, TCL_KEY_SERVICE},
        {"TEST held", 0, cUi::KEY_TEST, 0x2020},
        {"SERVICE held", 0, cUi::KEY_SERVICE, 0x1010},
        {"nothing else reaches the menu", all & ~(cUi::KEY_TEST | cUi::KEY_SERVICE),
         all & ~(cUi::KEY_TEST | cUi::KEY_SERVICE), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TclSystem::MakeInputWord(c.pressed, c.held, true), c.word);
    }
}

// The argument is the microsecond part of the time: three quarters of 1000000 is 750000, which
// already counts as blinking, while 749999 does not.
TEST(TclSystemHooks, BlinkForTheLastQuarterOfEachSecond)
{
    EXPECT_EQ(TclSystem::BlinkFor(0), 0);
    EXPECT_EQ(TclSystem::BlinkFor(749999), 0);
    EXPECT_EQ(TclSystem::BlinkFor(750000), 1);
    EXPECT_EQ(TclSystem::BlinkFor(999999), 1);
}

TEST(TclSystemHooks, LocatorKeepsTheWidestLineOnScreen)
{
    struct Case
    {
        uint32_t width;
        int32_t column;
    };
    // The columns fit width / 8 - 57, kept between 0 and 74: 800 gives 100 - 57 = 43, 1048 gives
    // 131 - 57 = 74, and 1920 would give 183 but stops at 74. At 456 the result is exactly 0, and
    // a width of 0 must not go below it.
    const Case cases[] = {{800, 43}, {1040, 73}, {1048, 74}, {1920, 74}, {456, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const TCL_LOCATOR loc = TclSystem::GetLocatorFor(c.width);
        EXPECT_EQ(loc.x, c.column);
        EXPECT_EQ(loc.y, 3);
    }
}

TEST(TclSystemHooks, LifeOfTheFrameworkObjects)
{
    EXPECT_FALSE(TclSystem::userTickIn(TCL_KEY_TEST)) << "no test root: nothing ends";
    EXPECT_EQ(TclSystem::initialize(kPages), 0);
    ASSERT_NE(TclSystem::g_pTclTest, nullptr);
    EXPECT_EQ(TCL_DRAW::m_this, TclSystem::g_pTclDrawEngine);
    EXPECT_EQ(TclSystem::g_pTclTest->GetTopMenu(), TclSystem::g_pTclMenu_CustomMain);
    // The input-test flag is set only to show that terminate() resets it; left on, the next visit
    // would start with the input test's key mapping.
    TclSystem::setInputTest(true);
    EXPECT_TRUE(TclSystem::isInputTest());
    TclSystem::terminate();
    EXPECT_EQ(TclSystem::g_pTclTest, nullptr);
    EXPECT_EQ(TclSystem::g_pTclMenu_CustomMain, nullptr);
    EXPECT_EQ(TclSystem::g_pTclDrawEngine, nullptr);
    EXPECT_EQ(TCL_DRAW::m_this, nullptr);
    EXPECT_FALSE(TclSystem::isInputTest());
    TclSystem::terminate(); // twice is harmless
}

TEST_F(TestmodeSequenceTest, WithoutACardUnitTheMenuRunsFromTheFirstFrameAndExitEnds)
{
    auto* seq = new seqTestmode(&playState, kPages);
    const int32_t slot = manager.regist(seq, -1);
    ASSERT_GE(slot, 0);
    frame();
    EXPECT_STREQ(seq->name, "Testmode");
    EXPECT_EQ(playState, 0x3FFFF);
    EXPECT_FALSE(seq->m_isInitializingCard);
    ASSERT_NE(TclSystem::g_pTclTest, nullptr);
    EXPECT_EQ(TclSystem::g_TclLocator.x, 43) << "placed for the 800-pixel window";
    // The root starts at row 3 and its guide stands on row 19, so 20 is the position after
    // drawing: the menu has already been drawn in the first frame.
    EXPECT_EQ(TclSystem::g_TclLocator.y, 20) << "the row below the root's guide";

    // The cursor starts on EXIT: one TEST closes the root, the sequence writes the marker and
    // ends, and the framework is gone.
    ASSERT_FALSE(std::filesystem::exists(markerPath()));
    pressTest();
    EXPECT_TRUE(endsWithin(slot, 3));
    EXPECT_TRUE(std::filesystem::exists(markerPath()));
    EXPECT_EQ(TclSystem::g_pTclTest, nullptr);
    EXPECT_EQ(_sSystem::slTerminateStatus, 0);
}

// SERVICE moves the menu's cursor: while the menu runs neither it nor a coin makes a credit
// (CreditAM.CoinsWhileCreditingIsOffStillReachTheChuteCounters), which would otherwise be kept in
// the backup and start free games once the operator leaves. Leaving restores the switch.
TEST_F(TestmodeSequenceTest, NoCreditsAreMadeWhileTheMenuRuns)
{
    // Switched on first, so that the off state after one frame and the on state after leaving both
    // show the sequence at work.
    _sInterfaceJvsManager::_bUseCredit = true;
    auto* seq = new seqTestmode(&playState, kPages);
    const int32_t slot = manager.regist(seq, -1);
    ASSERT_GE(slot, 0);
    frame();
    EXPECT_FALSE(_sInterfaceJvsManager::_bUseCredit);
    pressTest();
    ASSERT_TRUE(endsWithin(slot, 3));
    EXPECT_TRUE(_sInterfaceJvsManager::_bUseCredit);
}

TEST_F(TestmodeSequenceTest, CardStartUpHoldsTheMenuUntilTheUnitIsReady)
{
    ScriptedCard card;
    card.pollsUntilReady = 5;
    cCardIF::pInstance = &card;
    auto* seq = new seqTestmode(&playState, kPages);
    const int32_t slot = manager.regist(seq, -1);
    frame();
    EXPECT_EQ(card.initializeCalls, 1);
    EXPECT_TRUE(seq->m_isInitializingCard);

    // TEST on EXIT does nothing while the unit starts.
    for (int i = 0; i < 3; ++i)
        pressTest();
    EXPECT_NE(manager.get(slot), nullptr);
    EXPECT_EQ(TclSystem::g_pTclTest->GetMenuCount(), 1);
    while (seq->m_isInitializingCard && card.polls < 50)
        frame();
    // Five polls answer 0 and the sixth answers 1. A higher count would mean that polling went on
    // after the unit was ready.
    EXPECT_EQ(card.polls, 6) << "polled each frame until it answered ready";

    pressTest();
    EXPECT_TRUE(endsWithin(slot, 3));
}

TEST_F(TestmodeSequenceTest, CardUnitNotAvailableSkipsItsStartUp)
{
    ScriptedCard card;
    card.present = false;
    // Far more polls than the two frames run here, so a sequence that waited by mistake would
    // still be waiting when the flag is checked.
    card.pollsUntilReady = 1000;
    cCardIF::pInstance = &card;
    auto* seq = new seqTestmode(&playState, kPages);
    manager.regist(seq, -1);
    frame();
    EXPECT_FALSE(seq->m_isInitializingCard);
    frame();
    EXPECT_EQ(card.polls, 0);
}

TEST_F(TestmodeSequenceTest, MarkerThatCannotBeMadeIsReportedWithStatus3)
{
    // The marker's folder cannot be made: a file stands where it goes.
    const std::string blocker = folder + "/platform";
    // A plain file under the folder's name makes creating the directory fail whatever the user's
    // rights, which removing write permission would not do for root.
    FILE* file = std::fopen(blocker.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);

    auto* seq = new seqTestmode(&playState, kPages);
    const int32_t slot = manager.regist(seq, -1);
    frame();
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    pressTest();
    // Kept in a variable and checked after the capture ends, since a failure reported during it
    // would go into the captured output and be lost.
    const bool ended = endsWithin(slot, 3);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ended) << "the test mode ends all the same";
    EXPECT_EQ(_sSystem::slTerminateStatus, seqTestmode::kEXIT_STATUS_NO_MARKER);
    EXPECT_NE(err.find(markerPath()), std::string::npos) << err;
    EXPECT_NE(err.find("not created"), std::string::npos) << err;
}

TEST_F(TestmodeSequenceTest, ClearModeAndPreSceneCallbackAroundTheRun)
{
    _sSceneManager clearing;
    ASSERT_TRUE(clearing.initialize(seqTestmode::kCLEAR_SCENE_MANAGER));
    clearing.setViewportClearMode(true, false, _sSerial::_sColor8(0u));
    auto* seq = new seqTestmode(&playState, kPages);
    const int32_t slot = manager.regist(seq, -1);
    frame();
    EXPECT_FALSE(clearing.isEnableClearColor()) << "depth only";
    EXPECT_EQ(_sScene::pPreSceneCallbackProc, &seqTestmode::clearWhenNobodyDoes);
    pressTest();
    EXPECT_TRUE(endsWithin(slot, 3));
    // Left in place, the callback would go on clearing the screen to black for scenes after the
    // test mode.
    EXPECT_EQ(_sScene::pPreSceneCallbackProc, nullptr) << "the callback goes with the sequence";
    // The clear mode is not put back on leaving: colour clearing is still off.
    EXPECT_FALSE(clearing.isEnableClearColor());
    clearing.terminate();
}

TEST_F(TestmodeSequenceTest, WithoutASettingsFileTheKeyboardStandsInForTheSwitches)
{
    // The flag is global to the process, so its value is put back at the end for the tests that
    // follow.
    const bool keyboard = _sSystem::g_isUse_Keyboard;
    {
        cSystem machine;
        ASSERT_TRUE(machine.initialize(nullptr));
        EXPECT_TRUE(_sSystem::g_isUse_Keyboard) << "F9 TEST and F10 SERVICE on a desktop";
    }
    {
        // A settings file that is read keeps the key's own default, off.
        const char text[] = "[ Device ]\nEEPROM_FILE = \n";
        cSettingFile settings;
        // sizeof counts the string's closing zero byte, which is not part of the file's text. The
        // text has no keyboard key, so the read falls back on the default.
        settings.loadFromMemory(text, sizeof text - 1);
        cSystem machine;
        ASSERT_TRUE(machine.initialize(&settings));
        EXPECT_FALSE(_sSystem::g_isUse_Keyboard);
    }
    _sSystem::g_isUse_Keyboard = keyboard;
}
