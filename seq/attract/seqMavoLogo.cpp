/*
 * Runs two small state machines side by side: one paces the logo by ticks and time, the other
 * drives a ranking download. Each tick steps the download first, and the logo is handled only if
 * that did not end the sequence. They meet where the download waits for the play state and the
 * frozen logo waits for the download. A static flag picks the board and carries over from one run
 * to the next.
 */
#include "seq/attract/seqMavoLogo.h"

#include "app/base/cTimer.h"
#include "cabinet/sArcadeManager.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/screens/cVeloAdvPack.h"

uint32_t seqMavoLogo::_rankingUpdateFlag = 1;

namespace {

cVeloAdvPack* advPack()
{
    cVeloPackManager* packs = cVeloPackManager::get();
    return packs ? packs->getAdvScreenPack() : nullptr;
}

void setLogoSpeed(float speed)
{
    if (cVeloAdvPack* pack = advPack(); pack && pack->logo)
        pack->logo->timeScale = speed;
}

} // namespace

// The logo is stopped here rather than in onExit, so it stays up until the object is destroyed.
seqMavoLogo::~seqMavoLogo()
{
    if (cVeloAdvPack* pack = advPack())
        pack->stopMavoLogo();
    updater.terminate();
}

void seqMavoLogo::makeName()
{
    setName("MavoLogo");
}

// Cycles 1, 2, 4, 8: doubling 8 gives 16, which has no bit in 0xE, so the flag returns to 1. A
// flag of 0 also becomes 1.
uint32_t seqMavoLogo::nextUpdateFlag(uint32_t flag)
{
    const uint32_t doubled = flag << 1;
    return (doubled & 0xEu) != 0 ? doubled : 1u;
}

int32_t seqMavoLogo::elapsed() const
{
    // Reads 0 without a timer, so the play state then never reaches the hold and a signal has to
    // end the logo.
    return timer >= 0 && cTimer::_pInstance ? cTimer::_pInstance->updateTimer(timer) : 0;
}

void seqMavoLogo::onCreate(void*)
{
    timer = cTimer::_pInstance ? cTimer::_pInstance->createTimer() : -1;
    changeState(STATE_WAIT);
    tickCount = 0;
    resumeTime = 0;
    remembered = 0;
    endRequested = false;
    if (cVeloManager* manager = cVeloManager::get())
        manager->clearFontCacheAll();
    if (cVeloAdvPack* pack = advPack())
        pack->startMavoLogo();
    updater.initialize();
    updateStep = STEP_NOT_STARTED;
}

void seqMavoLogo::finish()
{
    result = remembered;
    kill();
}

bool seqMavoLogo::stepDownload()
{
    updater.tick();
    switch (updateStep) {
    case STEP_NOT_STARTED:
        // Nothing has been started yet, so a requested end needs no waiting.
        if (endRequested) {
            finish();
            return false;
        }
        // onTick enters the play state after this call, so the job starts one tick later.
        if (state == STATE_PLAY) {
            // A board that cannot be fetched leaves the updater idle: done on the next tick.
            updater.startJob(_rankingUpdateFlag, kDEADLINE_MS);
            updateStep = STEP_RUNNING;
        }
        return true;
    case STEP_RUNNING:
        // A stop request does not end the sequence here: the updater must report idle first, and
        // finish() comes on a later tick.
        if (endRequested) {
            updater.stopJob();
            updateStep = STEP_STOPPING;
        }
        updater.tick();
        if (updater.isJobIdling())
            updateStep = STEP_DONE;
        return true;
    case STEP_STOPPING:
        if (endRequested && updater.isJobIdling()) {
            finish();
            return false;
        }
        return true;
    case STEP_DONE:
        if (endRequested) {
            finish();
            return false;
        }
        return true;
    default:
        updateStep = STEP_DONE;
        return true;
    }
}

void seqMavoLogo::onTick(void*)
{
    if (!stepDownload())
        return;
    switch (state) {
    case STATE_WAIT:
        if (++tickCount == kBOARD_ID_TICK) {
            if (cVeloAdvPack* pack = advPack()) {
                pack->setMainBoardID(arcade::_sArcadeManager::_arcadeContext.mainBoardId);
                pack->setMediaBoardID(arcade::_sArcadeManager::_arcadeContext.mediaBoardId);
            }
            changeState(STATE_PLAY);
        }
        break;
    case STATE_PLAY:
        if (elapsed() > kHOLD_AFTER_MS) {
            setLogoSpeed(0.0f);
            changeState(STATE_HOLD);
        }
        break;
    case STATE_HOLD:
        if (updateStep == STEP_DONE) {
            setLogoSpeed(1.0f);
            resumeTime = elapsed();
            changeState(STATE_RESUMED);
        }
        break;
    case STATE_RESUMED:
        // A download done at 7000 ms resumes the logo there, and it ends once the timer passes
        // 10250.
        if (elapsed() - resumeTime > kRESUMED_MS) {
            // This way out bypasses finish(); the flag makes onExit copy the remembered signal
            // into the result.
            endRequested = true;
            kill();
        }
        break;
    default:
        kill();
        break;
    }
}

bool seqMavoLogo::parentSignalHandler(long senderSlot, long signal, void*)
{
    // Taken from any sender, 5 also withdraws an end asked for earlier, so that a logo still
    // playing can run to its normal close and end with 5.
    if (signal == 5) {
        remembered = 5;
        endRequested = false;
        return false;
    }
    if (senderSlot == parent && signal != 4) {
        remembered = int32_t(signal);
        endRequested = true;
    }
    return false;
}

void seqMavoLogo::onExit(void*)
{
    updater.terminate();
    // Moves on at every exit, whether or not the download succeeded, so one failing board does not
    // hold up the others.
    _rankingUpdateFlag = nextUpdateFlag(_rankingUpdateFlag);
    if (endRequested && remembered != result)
        result = remembered;
    if (timer >= 0 && cTimer::_pInstance)
        cTimer::_pInstance->deleteTimer(timer);
    timer = -1;
}
