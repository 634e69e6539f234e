/*
 * Runs the program's root sequence, which keeps one child going at a time and picks the next from
 * its state and the child's result. Between these changes onTick watches the test switch, a
 * shutdown request, the network link during a session and the application's error code. Whatever
 * interrupts a child first terminates those under this sequence's slot. The result tells how the
 * run ended: 0 for the held test switch, 2 for a shutdown request, 1 after test mode, an error
 * display or a child that could not be started.
 */
#include "app/main/seqStartup.h"

#include <cstdio>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "app/main/AttractChildren.h"
#include "app/main/cApplication.h"
#include "app/main/seqGame.h"
#include "app/main/seqInitialize.h"
#include "app/main/seqIssueInterimCard.h"
#include "app/main/sDevelopmentHooks.h"
#include "cabinet/amDipsw.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"
#include "cabinet/cFeedback.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "cabinet/sArcadeManager.h"
#include "core/nuvoset/Platform.h"
#include "engine/render/sFix.h"
#include "engine/system/sSystem.h"
#include "media/audio/caAppAudio.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "testmenu/seqTestmode.h"

// Starts high so that a measured rate falls below it, as the maximum starts at 0 to be exceeded.
uint32_t g_minFPS = 9999;
uint32_t g_maxFPS = 0;
uint32_t g_aveFPS = 0;
uint32_t g_frameCnt = 0;

void ResetFPSCounter()
{
    g_minFPS = 9999;
    g_maxFPS = 0;
    g_aveFPS = 0;
    g_frameCnt = 0;
}

namespace {

// The children the root starts. A kind without a maker is not in the program yet.
enum ChildKind : int32_t {
    // The values are indexes into kChildren, so a new kind must take the same place in both lists.
    CHILD_INITIALIZE,
    CHILD_ADVERTISE,
    CHILD_GAME,
    CHILD_INTERIM_CARD,
    CHILD_TESTMODE,
    CHILD_ERROR_DISP,
    CHILD_DEVELOPER,
};

struct ChildMaker
{
    const char* name;
    cSequence* (*make)();
};

cSequence* makeInitialize()
{
    return new seqInitialize;
}

cSequence* makeGame()
{
    return new seqGame;
}

cSequence* makeInterimCard()
{
    return new seqIssueInterimCard;
}

cSequence* makeTestmode()
{
    // Hands over the address of the application's playMode rather than its value, or null without
    // an application.
    return new seqTestmode(cApplication::pInst ? &cApplication::pInst->playMode : nullptr);
}

cSequence* makeDeveloperMenu()
{
    const cApplication* app = cApplication::pInst;
    // Calls the hook without testing it; onCreate starts this child only after it has found the
    // hook set.
    return g_developmentHooks.makeMenu(app ? app->developerId : -1);
}

const ChildMaker kChildren[] = {
    {"seqInitialize", &makeInitialize},         // CHILD_INITIALIZE
    {"seqAdvertise", &makeAdvertiseChild},      // CHILD_ADVERTISE
    {"seqGame", &makeGame},                     // CHILD_GAME
    {"seqIssueInterimCard", &makeInterimCard},  // CHILD_INTERIM_CARD
    {"seqTestmode", &makeTestmode},             // CHILD_TESTMODE
    {"seqErrorDisp", &makeErrorDispChild},      // CHILD_ERROR_DISP
    {"seqTest", &makeDeveloperMenu},            // CHILD_DEVELOPER, only with its hook
};

// Frame processor times (microseconds) up to which the LEDs show 3, 2 and 1: 58, 50 and 28 frames
// per second.
const uint32_t kLED_LIMITS[] = {17241, 20000, 35714};

} // namespace

void seqStartup::makeName()
{
    setName("Startup");
}

void seqStartup::onCreate(void*)
{
    testPressTime = 0;
    testPressed = false;
    nextCollectTime = cTimer::now() + kCOLLECT_DELAY_MS;
    if (cSystem* machine = cSystem::_pInstance) {
        if (cBookKeeping* bookKeeping = machine->getBookKeeping())
            bookKeeping->updateMonthlyStatistics();
    }
    const cApplication* app = cApplication::pInst;
    // Test mode goes before developer mode, and both before the normal boot.
    if (app && app->testMode) {
        startChild(CHILD_TESTMODE, STATE_TESTMODE);
        return;
    }
    if (app && app->developerMode) {
        if (g_developmentHooks.makeMenu) {
            if (g_developmentHooks.enter)
                g_developmentHooks.enter();
            startChild(CHILD_DEVELOPER, STATE_DEVELOPER);
            return;
        }
        // Without the developer tools the run is not ended: the message is printed and the normal
        // boot follows.
        std::fprintf(stderr, "%s\n", kNO_DEVELOPER_TOOLS);
    }
    startChild(CHILD_INITIALIZE, STATE_INITIALIZE);
}

void seqStartup::onTick(void*)
{
    cApplication* app = cApplication::pInst;
    // Comes before the error state's return, so the switch also works while an error is shown.
    // True means that the sequence has been killed and nothing more may start.
    if (app && !app->testMode && watchTestSwitch())
        return;
    // Keeps the error display from being terminated and started again in each tick, as errorCode
    // stays set.
    if (state == STATE_ERROR)
        return;
    if (watchShutdownRequest())
        return;
    // Reports a lost link through the application's error, which the test right below can pick up
    // in the same tick.
    if (state == STATE_SESSION)
        checkEth0();
    if (!app || app->testMode || app->errorCode == 0)
        return;
    // The slot is this sequence's own, the one startChild registers children under, so the running
    // child goes before the error display starts.
    if (cSequenceManager* manager = cSequenceManager::_pInstance)
        manager->forceTerminate(slot);
    startChild(CHILD_ERROR_DISP, STATE_ERROR);
}

void seqStartup::checkEth0()
{
    const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    cApplication* app = cApplication::pInst;
    if (!monitor || !app)
        return;
    // A cabinet the network step left offline has no link to lose.
    if (monitor->isLinkUp() || monitor->bStoreNotConfirmed.load())
        return;
    app->setError(cApplication::ERROR_NETWORK_LINK_LOST);
}

bool seqStartup::watchShutdownRequest()
{
    const cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance;
    if (!wrapper || !wrapper->shutdownRequested.load())
        return false;
    // Saved before the child is terminated and this sequence killed.
    saveForRestart();
    if (cSequenceManager* manager = cSequenceManager::_pInstance)
        manager->forceTerminate(slot);
    result = 2;
    kill();
    return true;
}

void seqStartup::childTerminationHandler(long, long childResult)
{
    // The wheel's servo is on only while a player may drive: from the attract loop's paying end
    // to the session's end.
    switch (state) {
    case STATE_DEVELOPER:
        startChild(CHILD_INITIALIZE, STATE_INITIALIZE);
        break;
    case STATE_INITIALIZE:
    case STATE_SESSION:
        servo(false);
        startChild(CHILD_ADVERTISE, STATE_ATTRACT);
        break;
    case STATE_AFTER_END:
        startChild(CHILD_ADVERTISE, STATE_ATTRACT);
        break;
    case STATE_ATTRACT:
        if (childResult == 1) {
            servo(true);
            startChild(CHILD_GAME, STATE_SESSION);
        } else if (childResult == 2) {
            // The card sale runs under STATE_ATTRACT as well. It ends with result 0, so its end
            // reaches the last branch and the attract loop starts again.
            startChild(CHILD_INTERIM_CARD, STATE_ATTRACT);
        } else {
            startChild(CHILD_ADVERTISE, STATE_ATTRACT);
            servo(true);
        }
        break;
    // Both end the run with result 1 instead of starting another child.
    case STATE_TESTMODE:
    case STATE_ERROR:
        servo(false);
        result = 1;
        kill();
        break;
    default:
        break;
    }
}

void seqStartup::onUpdate(void*)
{
    if (cTimer::now() <= nextCollectTime)
        return;
    arcade::_sArcadeManager::kswap_collect(kCOLLECT_AMOUNT);
    // Advances from the planned time, not from now, so late updates do not shift the rhythm. With
    // an interval of 100, a call planned for 1000 that runs at 1007 sets 1100. After a long stall,
    // updates collect one after another until the plan has caught up.
    nextCollectTime += kCOLLECT_INTERVAL_MS;
}

void seqStartup::onDraw(void*)
{
    _sSystem::getFPS();
    // Clears this one flag and leaves the other bits as they are.
    if (!g_useFix)
        _sSystem::ulFlags &= ~uint32_t(_sSystem::kFLAG_FIX_ACTIVE);
    amDipswSetLed(ledValueFor(_sSystem::ulPrevCPUTime));
}

void seqStartup::onExit(void*)
{
    // A window of 640 by 480 gives column 40 and row 15. The offsets centre the texts on that
    // column by half their length: 7 for the 14 characters of the second line, 8 for the 17 of the
    // first.
    const long column = long(_sSystem::ulWindowSizeX / 16);
    const long row = long(_sSystem::ulWindowSizeY / 32);
    // 0 is the result watchTestSwitch sets, so the other endings show just the waiting line.
    if (result == 0)
        _sFix::put(column - 8, row, "%s", "Entering Testmode");
    _sFix::put(column - 7, row + 2, "%s", "Please Wait...");
}

bool seqStartup::watchTestSwitch()
{
    const cUi* ui = cUi::pInstance;
    if (!ui)
        return false;
    // Start held blocks the switch; while booting, View Change and Down too.
    uint32_t blocking = cUi::KEY_START;
    if (state == STATE_INITIALIZE)
        blocking |= cUi::KEY_VIEW_CHANGE | cUi::KEY_DOWN;
    const bool blocked = ui->checkSts(blocking);
    const bool on = ui->isTestSwitchOn();
    const int32_t now = cTimer::now();
    // The first tick with the switch on only notes the time. The hold is measured in later ticks.
    if (!testPressed) {
        if (on && !blocked) {
            testPressTime = now;
            testPressed = true;
        }
        return false;
    }
    // Letting go or pressing a blocking key discards the hold, and the next one is timed from its
    // own start.
    if (blocked || !on) {
        testPressed = false;
        return false;
    }
    // Unsigned difference: the game clock may wrap.
    if (uint32_t(now) - uint32_t(testPressTime) <= uint32_t(kTEST_HOLD_MS))
        return false;
    // From here on the hold is long enough: lights, saved data, sound and children are dealt with
    // before the sequence is killed.
    cUi::lightPatternMask[0] = 0;
    cUi::lightPatternMask[1] = 0;
    saveForRestart();
    g_caAppAudio.stopStreams();
    g_caAppAudio.destroyCarPlayers();
    if (cSequenceManager* manager = cSequenceManager::_pInstance)
        manager->forceTerminate(slot);
    result = 0;
    kill();
    return true;
}

void seqStartup::saveForRestart()
{
    servo(false);
    if (cSystem* machine = cSystem::_pInstance) {
        // The time total is brought up to date before the backup is updated, so that the backup
        // can take it in.
        if (cBookKeeping* bookKeeping = machine->getBookKeeping())
            bookKeeping->syncTimeTotal();
        if (cBackup* backup = machine->getBackup())
            backup->update();
    }
    arcade::_sArcadeManager::prepareJumpToTestMode();
}

void seqStartup::servo(bool on)
{
    cFeedback* wheel = cFeedback::pInstance;
    if (!wheel)
        return;
    if (on)
        wheel->servoOn();
    else
        wheel->servoOff();
}

int seqStartup::ledValueFor(uint32_t cpuMicroseconds)
{
    int value = 3;
    // Needs the limits in rising order and as many of them as the starting value. A limit itself
    // still belongs to the better step: 17241 gives 3, 18000 gives 2, 30000 gives 1 and 40000 runs
    // through the loop to 0.
    for (const uint32_t limit : kLED_LIMITS) {
        if (cpuMicroseconds <= limit)
            return value;
        --value;
    }
    return 0;
}

void seqStartup::startChild(int32_t kind, int32_t nextStateValue)
{
    // kind is not checked against the table, so callers must pass a ChildKind.
    const ChildMaker& child = kChildren[kind];
    cSequenceManager* manager = cSequenceManager::_pInstance;
    if (!child.make || !manager) {
        endRun(child.name);
        return;
    }
    cSequence* made = child.make();
    // A maker may return null, which ends the run just like a missing maker.
    if (!made) {
        endRun(child.name);
        return;
    }
    childSlot = manager->regist(made, slot);
    // The state changes only once the child is registered; the failing paths above leave it as it
    // was.
    changeState(nextStateValue);
}

void seqStartup::endRun(const char* missing)
{
    nuvo::Platform::printf("[seqStartup] %s is not in the program yet; the run ends\n", missing);
    // In test mode error codes show nothing, so they end nothing either.
    const cApplication* app = cApplication::pInst;
    // An application error also sets the program's exit status; without one the status is left
    // alone. The run ends with result 1 either way.
    if (app && !app->testMode && app->errorCode != 0) {
        std::fprintf(stderr, "error %d\n", app->errorCode);
        _sSystem::slTerminateStatus = kEXIT_STATUS_ERROR;
    }
    result = 1;
    kill();
}
