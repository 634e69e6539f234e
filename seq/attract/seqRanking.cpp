/*
 * Runs a page display and a board download side by side and ends when both are finished. An end,
 * whether the display's own or a signal from the parent, is first noted in endRequested, and
 * onTick then stops the download and waits for it to go idle before the kill. onCreate takes over
 * the screen's background and the lamp mask, and onExit gives them back.
 */
#include "seq/attract/seqRanking.h"

#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "engine/scene/scene/sSceneManager.h"
#include "ui/race/cVeloRankingBG.h"

void seqRanking::makeName()
{
    setName("Ranking");
}

void seqRanking::onCreate(void*)
{
    created = true;
    if (_sSceneManager* screen = _sSceneManager::get(kSCREEN_MANAGER)) {
        savedBackground = screen->getBackgroundColor();
        savedClear = screen->isEnableClearColor();
        screen->setBackgroundColor(_sSerial::_sColor8::zero);
        screen->setEnableClearColor(true);
    }
    player.initialize(1);
    pageDeadline = cTimer::now() + kPAGE_MS;
    cUi::lightPatternMask[0] = kLAMP_MASK;
    cUi::restartLightPattern();
    updater.initialize();
    updater.startJob(cRankingUpdater::kBOARD_ALL, kDEADLINE_MS);
    endRequested = false;
    remembered = 0;
}

void seqRanking::onTick(void*)
{
    player.tick();
    if (endRequested)
        updater.stopJob();
    // Runs after stopJob and before the idle test, so a stop can take effect within the same tick.
    updater.tick();
    if (endRequested && updater.isJobIdling()) {
        result = remembered;
        kill();
        return;
    }
    if (player.state == cRankingPlayer::STATE_SWEPT_OUT
        || player.state == cRankingPlayer::STATE_TERMINATED) {
        // A parent signal noted earlier keeps its code; without this test the display's end would
        // overwrite it with 0.
        if (!endRequested) {
            endRequested = true;
            remembered = 0;
        }
        return;
    }
    if (player.state != cRankingPlayer::STATE_SHOWING)
        return;
    const int32_t now = cTimer::now();
    if (int32_t(now - pageDeadline) > 0) {
        const int32_t turned = player.turnOver();
        if (turned == cRankingPlayer::TURN_TURNED)
            pageDeadline = now + kPAGE_MS;
        else if (turned == cRankingPlayer::TURN_PAST_LAST)
            player.end();
    }
    // Pushed on at each tick of a hold, so a page still gets a full 5 s once the hold is released.
    if (player.pageFlag & cRankingPlayer::PAGE_HOLD)
        pageDeadline = now + kPAGE_MS;
}

bool seqRanking::parentSignalHandler(long senderSlot, long signal, void*)
{
    if (senderSlot == parent && !endRequested) {
        endRequested = true;
        remembered = int32_t(signal);
    }
    return false;
}

void seqRanking::onDraw(void*)
{
    if (player.background)
        player.background->draw();
}

void seqRanking::onExit(void*)
{
    // Covers an exit that comes before onTick has stored the code.
    if (endRequested && remembered != result)
        result = remembered;
    player.terminate();
    updater.terminate();
    cUi::lightPatternMask[0] = 0;
    if (!created)
        return;
    if (_sSceneManager* screen = _sSceneManager::get(kSCREEN_MANAGER)) {
        screen->setBackgroundColor(savedBackground);
        screen->setEnableClearColor(savedClear);
    }
}
