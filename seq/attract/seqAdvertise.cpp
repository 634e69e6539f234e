/*
 * Runs the attract loop as a parent sequence that puts up one child screen after another. onCreate
 * picks the first screen, enter builds and registers its child, and the child's result takes
 * childTerminationHandler to a named screen, to the end of the loop or to nextStep, which holds
 * the normal order. Meanwhile onTick turns the buttons, coins and live news into signals relayed
 * through the sequence manager. The state in shown steers the order, the input rules and the
 * tickers. Banners and timer live from onCreate to onExit.
 */
#include "seq/attract/seqAdvertise.h"

#include <cstdio>

#include "app/TextHelpers.h"
#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cBackup.h"
#include "cabinet/cCredit.h"
#include "cabinet/cFeedback.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "car/cGhostResource.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "net/cStoreMonitor.h"
#include "player/cCardIF.h"
#include "seq/SeqAppHooks.h"
#include "seq/attract/seqGameAdvertise.h"
#include "seq/attract/seqGameTitle.h"
#include "seq/attract/seqLogo.h"
#include "seq/attract/seqMavoLogo.h"
#include "seq/attract/seqRanking.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/screens/cVeloAdvError.h"
#include "ui/screens/cVeloAdvMessage.h"
#include "ui/screens/cVeloAdvPack.h"
#include "ui/screens/cVeloAdvVersion.h"

// Static, so the information screens keep their turn from one loop to the next.
int32_t seqAdvertise::s_enExplanationID = 0;
// 0 when the ghost resource was complete at the traffic rule step, otherwise 2. It is handed to
// the replay maker and also decides where in the loop the ghost is shown.
int32_t seqAdvertise::ghostType = 2;
// While a maker is null, makeChild returns null for its state and the loop steps past it.
seqAdvertise::GhostReplayMaker seqAdvertise::s_makeGhostReplay = nullptr;
seqAdvertise::LiveRaceMaker seqAdvertise::s_makeLiveRace = nullptr;

namespace {

constexpr const char* kDEFAULT_MARKER = "/var/tmp/warning";
char s_markerPath[260] = "/var/tmp/warning";

// The timed screens: layout, signal mask, show time in ms, layout speed.
struct LogoScreen
{
    int32_t shown;
    const char* layout;
    uint32_t mask;
    uint32_t showMs;
    float speed;
};

// Looked up by state, so the order of the rows has no effect; nextStep sets the order on screen.
// makeChild searches here first, and a state listed here does not reach its switch.
const LogoScreen kLOGOS[] = {
    {seqAdvertise::STATE_WARNING, "A010_warning_m", 0, 10000, 0.0f},
    {seqAdvertise::STATE_NET_LOGO, "A015_quarnetLogo_l", 3, 4250, 1.0f},
    {seqAdvertise::STATE_MIDDLEWARE_LOGO, "A025_criMiddleWareLogo_l", 3, 4000, 1.0f},
    {seqAdvertise::STATE_FONT_LOGO, "A018_fontmakers_l", 3, 4000, 1.0f},
    {seqAdvertise::STATE_TRAFFIC_RULE, "A017_trafficRule_l", 3, 4000, 1.0f},
    {seqAdvertise::STATE_RATING, "A012_rating_l", 3, 5000, 1.0f},
};

// The information screens in turn, every signal ending them.
struct InformationScreen
{
    const char* layout;
    uint32_t showMs;
};

// makeInformation has the row count 3 written out, so a new row needs a change there too.
const InformationScreen kINFORMATION[] = {
    {"A070_cardInfo_l", 27500},
    {"A080_tvnet_l", 16500},
    {"A090_onlineBattle_l", 16500},
};

cSystem* machine()
{
    return cSystem::_pInstance;
}

cCredit* credit()
{
    cSystem* system = machine();
    return system ? system->getCredit() : nullptr;
}

// True from onCreate to onExit, so a shutdown is allowed only while the attract loop runs.
void setShutdownIdle(bool idle)
{
    if (cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance)
        wrapper->shutdownAllowed = idle;
}

} // namespace

const char* seqAdvertise::markerPath()
{
    return s_markerPath;
}

// Null brings the default path back. A path longer than 259 characters is cut.
void seqAdvertise::setMarkerPath(const char* path)
{
    std::snprintf(s_markerPath, sizeof s_markerPath, "%s", path ? path : kDEFAULT_MARKER);
}

// Covers a sequence deleted without onExit; after onExit the pointers are null and nothing
// happens.
seqAdvertise::~seqAdvertise()
{
    deleteBanners();
}

void seqAdvertise::makeName()
{
    setName("Advertise");
}

// A marker that cannot be opened counts as absent, so the answer stays true until nextStep has
// managed to write one.
bool seqAdvertise::isOnFirstBoot() const
{
    std::FILE* marker = std::fopen(s_markerPath, "rb");
    if (!marker)
        return true;
    std::fclose(marker);
    return false;
}

// Needs more than kCARD_ISSUE_MINUTES left, a card unit that is in use, alive and stocked, and a
// working network with its database server. A missing object counts as not ready.
bool seqAdvertise::cardIssueReady(int32_t minutes)
{
    if (minutes <= kCARD_ISSUE_MINUTES)
        return false;
    cSystem* system = machine();
    cCardIF* card = Card();
    if (!system || !system->isCardUnitUsed() || !card || !card->isCardIFAlive()
        || card->isOutOfStock())
        return false;
    const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    return monitor && monitor->isQuarnetAuthorized() && monitor->bPairLinkOk.load()
           && monitor->bDBServerAlive.load();
}

void seqAdvertise::onCreate(void*)
{
    created = true;
    seqAppSetPhaseMode(kPHASE_MODE);
    elapsed = 0;
    liveSignalled = false;
    coinsSeen = 0;
    timer = cTimer::_pInstance ? cTimer::_pInstance->createTimer() : -1;
    lastRefresh = elapsed;
    minutesToClosing = machine() ? machine()->getMinutesTillCloseTime() : cSystem::kCLOSE_TIME_OFF;
    holdCounter = 0;
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->setCurrent(cVeloPackManager::AP_ADV);
        pack = packs->getAdvScreenPack();
        if (pack)
            pack->initialize();
    }
    if (cCredit* c = credit())
        c->_nCreditMode = cCredit::CREDIT_MODE_GAME;
    // The warning needs both a first boot and the Japanese region. The net logo follows only the
    // warning, so other starts skip it as well.
    if (!isOnFirstBoot() || !isRegionJapan())
        enter(STATE_MAKER_LOGO);
    else
        enter(STATE_WARNING);
    news = new cVeloAdvMessage;
    news->clearNews();
    news->getNewsFromServerRequest(machine() ? machine()->getAdvNewsServerUrl() : "");
    cardTicker = new cVeloAdvError1;
    networkTicker = new cVeloAdvError2;
    version = new cVeloAdvVersion;
    comment = new cVeloAdvComment;
    if (cCredit* c = credit(); c && c->isFreePlay())
        cUi::lightPatternMask[1] = kFREE_PLAY_LAMP;
    setShutdownIdle(true);
    if (cNetStatMonitor* monitor = cNetStatMonitor::_pInstance) {
        monitor->requestCheckDBServer(1);
        monitor->requestCheckMatchServer(1);
    }
}

// False until the child has left LIFE_CREATED. onTick waits for this, so no signal is relayed to a
// child that has not started.
bool seqAdvertise::childCreated() const
{
    const cSequenceManager* manager = cSequenceManager::_pInstance;
    const cSequence* child = manager ? manager->get(childSlot) : nullptr;
    return child && child->life != LIFE_CREATED;
}

void seqAdvertise::relay(int32_t signal)
{
    if (cSequenceManager* manager = cSequenceManager::_pInstance)
        manager->relaySignal(slot, slot, signal, nullptr);
}

// Free play or a cost of 0 waits for Start, while paid play begins as soon as the credit suffices,
// except on the warning and net logo screens. endTick tells onTick to stop after a signal; the
// return value only says whether a credit object exists.
bool seqAdvertise::creditRules(bool& endTick)
{
    endTick = false;
    cCredit* c = credit();
    const cUi* ui = cUi::pInstance;
    if (!c)
        return false;
    if (c->isFreePlay() || c->getCoinCost(false, cCredit::CREDIT_MODE_GAME) == 0) {
        if (ui && ui->checkTrg(cUi::KEY_START)) {
            relay(SIGNAL_PLAY);
            endTick = true;
        }
        return true;
    }
    if (shown != STATE_WARNING && shown != STATE_NET_LOGO && c->isEnough()) {
        c->_nCreditMode = cCredit::CREDIT_MODE_NONE;
        relay(SIGNAL_PLAY);
        endTick = true;
        return true;
    }
    const int32_t coins = c->getCoins();
    // Signals a rise in the count only: going from 0 to 2 coins in one tick gives one signal.
    // coinsSeen does not come down during the loop, so a count that falls and climbs back to 2
    // stays silent.
    if (coins > coinsSeen) {
        coinsSeen = coins;
        relay(SIGNAL_COIN);
        endTick = true;
    }
    return true;
}

void seqAdvertise::onTick(void*)
{
    if (ended || !childCreated())
        return;
    // Without a timer the time stays 0, and onUpdate then never refreshes the closing time.
    elapsed = timer >= 0 && cTimer::_pInstance ? cTimer::_pInstance->updateTimer(timer) : 0;
    const cUi* ui = cUi::pInstance;
    const bool upHeld = ui && ui->checkSts(cUi::KEY_UP);
    // Letting go of Up, reaching the ranking or losing readiness sets the count back to 0, so the
    // hold must be unbroken.
    if (upHeld && shown != STATE_RANKING && cardIssueReady(minutesToClosing))
        ++holdCounter;
    else
        holdCounter = 0;
    // Once, as the count reaches it: a screen that passes the signal by would otherwise take it
    // every tick Up stays held, and the credits and Start with it.
    if (holdCounter == kCARD_ISSUE_TICKS) {
        relay(SIGNAL_CARD_ISSUE);
        return;
    }
    const bool viewState = shown == STATE_MOVIE_ALT || shown == STATE_MOVIE
                           || shown == STATE_LIVE_RACE || shown == STATE_LIVE_ALT
                           || shown == STATE_GHOST || shown == STATE_INFORMATION;
    if (viewState && ui && ui->checkTrg(cUi::KEY_VIEW_CHANGE))
        relay(SIGNAL_RANKING);
    bool endTick = false;
    creditRules(endTick);
    // The tickers and the live check miss this tick; liveSignalled is still false, so a pending
    // live signal goes out on a later one.
    if (endTick)
        return;
    if (cardTicker)
        cardTicker->calc(shown, elapsed, minutesToClosing);
    if (networkTicker)
        networkTicker->calc(shown);
    if (news)
        news->calc(shown);
    if (version)
        version->calc(shown);
    if (comment)
        comment->calc(shown);
    const cStoreMonitor* store = cStoreMonitor::_pInstance;
    // Sent once per run of the loop, since onCreate alone clears liveSignalled.
    if (!liveSignalled && machine() && machine()->isLivecastEnabled() && store
        && store->bLiveInfoReceived.load()) {
        relay(SIGNAL_LIVE);
        liveSignalled = true;
    }
}

void seqAdvertise::onUpdate(void*)
{
    if (elapsed <= lastRefresh + kCLOSE_REFRESH_MS)
        return;
    if (machine())
        minutesToClosing = machine()->getMinutesTillCloseTime();
    lastRefresh = elapsed;
}

void seqAdvertise::onDraw(void*)
{
    cCredit* c = credit();
    if (!c || shown == STATE_WARNING || shown == STATE_RATING)
        return;
    c->displayCreditInfo(static_cast<unsigned long>(elapsed), shown != STATE_NET_LOGO);
}

// The servo goes off whatever the result, before the next screen starts. Results 1 and 3 end the
// loop with 1, and 2 ends it with 2; 4, 5 and 6 jump to a screen, and anything else follows the
// normal order.
void seqAdvertise::childTerminationHandler(long, long childResult)
{
    if (cFeedback* wheel = cFeedback::pInstance)
        wheel->servoOff();
    switch (childResult) {
    case 1:
    case 3: finish(1); return;
    case 2: finish(2); return;
    case 4: enter(STATE_TITLE); return;
    case 5: enter(STATE_LIVE_RACE); return;
    case 6: enter(STATE_RANKING); return;
    default: nextStep(); return;
    }
}

void seqAdvertise::nextStep()
{
    switch (shown) {
    case STATE_WARNING:
        // The marker is written only on this path, so a warning that ends with another result is
        // shown again at the next start.
        enter(STATE_NET_LOGO);
        // A marker that cannot be written shows the warning again next loop.
        if (std::FILE* marker = std::fopen(s_markerPath, "wb"))
            std::fclose(marker);
        return;
    case STATE_NET_LOGO: enter(STATE_MAKER_LOGO); return;
    case STATE_MAKER_LOGO: enter(STATE_MIDDLEWARE_LOGO); return;
    case STATE_MIDDLEWARE_LOGO: enter(STATE_FONT_LOGO); return;
    case STATE_FONT_LOGO: enter(STATE_TRAFFIC_RULE); return;
    case STATE_TRAFFIC_RULE: {
        if (cSystem* system = machine()) {
            if (cBackup* backup = system->getBackup())
                backup->update();
        }
        // The ghost gets one place per loop. Complete resource: ghost, title, information,
        // ranking. Otherwise: movie, title, information, ghost, ranking. The cases for STATE_GHOST
        // and STATE_INFORMATION read ghostType to keep these two paths apart.
        const cGhostResource* ghost = cGhostResource::pApplication;
        if (ghost && ghost->state == cGhostResource::STATE_COMPLETE) {
            ghostType = 0;
            enter(STATE_GHOST);
        } else {
            ghostType = 2;
            enter(STATE_MOVIE);
        }
        return;
    }
    case STATE_TITLE: enter(isRegionUSA() ? STATE_RATING : STATE_INFORMATION); return;
    case STATE_MOVIE_ALT:
    case STATE_MOVIE: enter(STATE_TITLE); return;
    case STATE_LIVE_RACE:
    case STATE_RANKING:
    case STATE_LIVE_ALT: finish(0); return;
    case STATE_GHOST: enter(ghostType == 2 ? STATE_RANKING : STATE_TITLE); return;
    case STATE_INFORMATION:
        if (ghostType != 0) {
            ghostType = 2;
            enter(STATE_GHOST);
        } else {
            enter(STATE_RANKING);
        }
        return;
    case STATE_RATING: enter(STATE_INFORMATION); return;
    default: finish(0); return;
    }
}

cSequence* seqAdvertise::makeInformation()
{
    // An index outside 0 to 2 starts again at 0; the turn then runs 0, 1, 2, 0.
    const int32_t id = s_enExplanationID >= 0 && s_enExplanationID < 3 ? s_enExplanationID : 0;
    s_enExplanationID = (id + 1) % 3;
    return new seqLogo(VELO_GAMEPATH(kINFORMATION[id].layout), seqLogo::MASK_ALL,
                       kINFORMATION[id].showMs, 1.0f);
}

cSequence* seqAdvertise::makeChild(int32_t next)
{
    for (const LogoScreen& logo : kLOGOS) {
        if (logo.shown == next)
            return new seqLogo(VELO_GAMEPATH(logo.layout), logo.mask, logo.showMs, logo.speed);
    }
    switch (next) {
    case STATE_MAKER_LOGO: return new seqMavoLogo;
    case STATE_TITLE: return new seqGameTitle;
    case STATE_MOVIE: return new seqGameAdvertise;
    case STATE_LIVE_RACE: return s_makeLiveRace ? s_makeLiveRace() : nullptr;
    case STATE_RANKING: return new seqRanking;
    case STATE_GHOST: return s_makeGhostReplay ? s_makeGhostReplay(ghostType) : nullptr;
    case STATE_INFORMATION: return makeInformation();
    default: return nullptr;
    }
}

// shown must be set before the child is made, because nextStep reads it when there is none. With
// ghostType 2 and no replay maker, entering STATE_GHOST goes straight on to STATE_RANKING.
void seqAdvertise::enter(int32_t next)
{
    shown = next;
    changeState(next);
    cSequenceManager* manager = cSequenceManager::_pInstance;
    cSequence* child = makeChild(next);
    if (!child) {
        // Not in the program yet: as though it had ended with 0. Every chain of such steps ends
        // at a child the loop has, or at the loop's own end.
        childSlot = -1;
        nextStep();
        return;
    }
    childSlot = manager ? manager->regist(child, slot) : -1;
}

// ended keeps onTick quiet if it is still called after the kill.
void seqAdvertise::finish(int32_t code)
{
    ended = true;
    result = code;
    kill();
}

// Each pointer is cleared after its delete, so onExit and the destructor can both call this, and
// onTick's null tests hold.
void seqAdvertise::deleteBanners()
{
    delete news;
    news = nullptr;
    delete cardTicker;
    cardTicker = nullptr;
    delete networkTicker;
    networkTicker = nullptr;
    delete version;
    version = nullptr;
    delete comment;
    comment = nullptr;
}

void seqAdvertise::onExit(void*)
{
    setShutdownIdle(false);
    cUi::lightPatternMask[0] = 0;
    cUi::lightPatternMask[1] = 0;
    deleteBanners();
    if (timer >= 0 && cTimer::_pInstance)
        cTimer::_pInstance->deleteTimer(timer);
    // Marks the timer as gone, so that it is not updated or deleted again.
    timer = -1;
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->destroyCurrent();
        packs->resetCurrent();
    }
    // The pack came from the pack manager, so it is forgotten here and not deleted.
    pack = nullptr;
}
