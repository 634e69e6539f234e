#include "seq/ranking/cRankingPlayer.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "cabinet/cBackup.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "core/nuvoset/Platform.h"
#include "player/cPlayerDB.h"
#include "player/database/cCarDB.h"
#include "seq/ranking/cRankingUpdater.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloObject.h"
#include "ui/race/cVeloRanking.h"
#include "ui/race/cVeloRankingBG.h"

namespace {

constexpr uint32_t kWET = 0x1000000u;
constexpr uint32_t kREVERSE = 0x10000000u;
constexpr long kNET = 0; // NET_INFRA_MODE of the network tables; 1 the in-shop ones
constexpr long kDATE_TEXT = 202;

bool boardPast(int32_t time, int32_t now)
{
    return int32_t(uint32_t(now) - uint32_t(time)) >= 0;
}

cBackup* boardBackup()
{
    cSystem* machine = cSystem::_pInstance;
    return machine ? machine->getBackup() : nullptr;
}

} // namespace

// For each course: forward dry, forward wet, reverse dry, reverse wet.
const uint32_t cRankingPlayer::courseNumberTbl[kCOURSES] = {
    0, 0 | kWET, 0 | kREVERSE, 0 | kREVERSE | kWET,
    1, 1 | kWET, 1 | kREVERSE, 1 | kREVERSE | kWET,
    2, 2 | kWET, 2 | kREVERSE, 2 | kREVERSE | kWET,
    3, 3 | kWET, 3 | kREVERSE, 3 | kREVERSE | kWET,
    4, 4 | kWET, 4 | kREVERSE, 4 | kREVERSE | kWET,
    5, 5 | kWET, 5 | kREVERSE, 5 | kREVERSE | kWET,
};
// By direction: 0 previous page, 1 next page, 2 next course variant, 3 previous course variant.
const int32_t cRankingPlayer::dirRankTbl[4] = {-1, +1, 0, 0};
const int32_t cRankingPlayer::dirCourseTbl[4] = {0, 0, +1, -1};
const int32_t cRankingPlayer::momIdTbl[2][4] = {{1, 3, 5, 7}, {2, 4, 6, 8}};
int32_t cRankingPlayer::idxCourse = 0;

void cRankingBoard::startSwitch(int32_t nextState, int32_t now)
{
    state = nextState;
    switchTime = now + kSWITCH_MS;
}

void cRankingBoard::tick(int32_t now)
{
    switch (state) {
    case STATE_NEW: state = STATE_READY; break;
    case STATE_SWEEPING_OUT:
        if (boardPast(switchTime, now))
            state = STATE_SWEPT_OUT;
        break;
    case STATE_SWEEPING_IN:
    case STATE_SWITCHING_IN:
        if (boardPast(switchTime, now))
            state = STATE_READY;
        break;
    case STATE_SWITCHING_OUT:
        if (boardPast(switchTime, now))
            state = STATE_SWITCHED_OUT;
        break;
    default: break;
    }
}

cRankingPlayer::cRankingPlayer()
{
    for (uint16_t& car : cars)
        car = cCarDB::kNO_CAR;
}

cRankingPlayer::~cRankingPlayer()
{
    destroyEffects();
    // The job queue must let go of the descriptor before it is freed; the descriptor's own
    // destructor bounds that wait.
    if (job.isInFlight())
        if (cJobThread* queue = cJobThread::_pInstance)
            if (!queue->cancelJob(&job))
                queue->terminateJob(&job);
}

void cRankingPlayer::buildCars()
{
    carCount = 0;
    for (uint16_t& car : cars)
        car = cCarDB::kNO_CAR;
    const cCarDB* database = cCarDB::_pInstance;
    if (!database)
        return;
    const int32_t makers = database->makerCount < int32_t(database->makers.size())
                               ? database->makerCount
                               : int32_t(database->makers.size());
    for (int32_t m = 0; m < makers && m < cCarDB::kMAX_MAKERS; ++m) {
        const size_t count = database->makers[size_t(m)].cars.size();
        for (size_t c = 0; c < count && c < size_t(cCarDB::kMAX_CARS); ++c) {
            const uint16_t id = uint16_t((m << 8) | int32_t(c));
            if (!database->isValidCarID(id))
                continue;
            if (carCount >= kMAX_CARS)
                return;
            cars[carCount++] = id;
        }
    }
}

void cRankingPlayer::initialize(uint32_t updateFlag)
{
    state = nextState = STATE_NONE;
    kind = kindStep = page = pageStep = courseStep = 0;
    deadline = 0;
    netLatest = shopLatest = 0;
    pageFlag = updateFlag == UPDATE_FETCH ? uint32_t(FETCH_FIRST) : 0u;
    const cRankingUpdater::Links links = cRankingUpdater::currentLinks();
    netAvailable = links.network;
    shopAvailable = links.store;
    buildCars();
    board = cRankingBoard{};
    backgroundVariant = 1;
    backgroundPicture = idxCourse / 4;
    backgroundShown = false;
    fetchRequested = false;
    job.reset();
}

void cRankingPlayer::startFetch(uint32_t kindBit, int32_t now)
{
    deadline = now + kUPDATE_TIMEOUT_MS;
    job.reset();
    fetchRequested = false;
    cPlayerDB* database = cPlayerDB::_pInstance;
    if (!database) {
        nuvo::Platform::printf("[cRankingPlayer] no player database; the stored tables are shown\n");
        return;
    }
    fetchRequested = true;
    switch (kindBit) {
    case cRankingUpdater::kBOARD_NET_CAR_BEST: database->updateCarBestRecord(&job); break;
    case cRankingUpdater::kBOARD_NET_TEN_BEST: database->updateTenBestRecord(&job); break;
    case cRankingUpdater::kBOARD_STORE_CAR_BEST: database->updateLocalCarBestRecord(&job); break;
    default: database->updateLocalTenBestRecord(&job); break;
    }
}

bool cRankingPlayer::fetchDone() const
{
    return !fetchRequested || job.getState() == cJobDesc::STATE_DONE;
}

void cRankingPlayer::startSweepOut(int32_t direction, int32_t now)
{
    board.direction = direction;
    board.momlist0 = momIdTbl[0][direction];
    board.startSwitch(cRankingBoard::STATE_SWEEPING_OUT, now);
}

void cRankingPlayer::tick()
{
    tickStates();
    present();
}

void cRankingPlayer::tickStates()
{
    const int32_t now = cTimer::now();
    state = nextState;
    pageFlag &= ~PAGE_HOLD;
    if (backgroundShown)
        board.tick(now);
    const bool fetching = (pageFlag & FETCH_FIRST) != 0;
    const bool overdue = state >= STATE_WAIT_NET_CAR_BEST && state <= STATE_WAIT_SHOP_TEN_BEST
                         && int32_t(now - deadline) > 0;
    if (overdue) {
        enter(STATE_FETCH_TIMED_OUT);
        return;
    }
    switch (state) {
    case STATE_NONE:
        if (fetching && netAvailable)
            enter(STATE_NET_CAR_BEST);
        else if (fetching && shopAvailable)
            enter(STATE_SHOP_CAR_BEST);
        else
            enter(STATE_SHOW);
        break;
    case STATE_NET_CAR_BEST:
        startFetch(cRankingUpdater::kBOARD_NET_CAR_BEST, now);
        enter(STATE_WAIT_NET_CAR_BEST);
        break;
    case STATE_WAIT_NET_CAR_BEST:
        if (fetchDone()) {
            startFetch(cRankingUpdater::kBOARD_NET_TEN_BEST, now);
            enter(STATE_WAIT_NET_TEN_BEST);
        }
        break;
    case STATE_WAIT_NET_TEN_BEST:
        if (fetchDone())
            enter(shopAvailable ? STATE_SHOP_CAR_BEST : STATE_SHOW);
        break;
    case STATE_SHOP_CAR_BEST:
        startFetch(cRankingUpdater::kBOARD_STORE_CAR_BEST, now);
        enter(STATE_WAIT_SHOP_CAR_BEST);
        break;
    case STATE_WAIT_SHOP_CAR_BEST:
        if (fetchDone()) {
            startFetch(cRankingUpdater::kBOARD_STORE_TEN_BEST, now);
            enter(STATE_WAIT_SHOP_TEN_BEST);
        }
        break;
    case STATE_WAIT_SHOP_TEN_BEST:
        if (fetchDone())
            enter(STATE_SHOW);
        break;
    case STATE_SHOW: {
        if (const cBackup* backup = boardBackup()) {
            for (uint32_t code : courseNumberTbl) {
                for (long mode = 0; mode < 2; ++mode) {
                    if (mode == kNET && !netAvailable)
                        continue;
                    int32_t& latest = mode == kNET ? netLatest : shopLatest;
                    const int32_t ten = int32_t(backup->getTenBestUpdateTime(mode, code));
                    const int32_t car = int32_t(backup->getCarBestUpdateTime(mode, code));
                    latest = ten > latest ? ten : latest;
                    latest = car > latest ? car : latest;
                }
            }
        }
        board.shown = true;
        board.momlist0 = 0;
        board.state = cRankingBoard::STATE_NEW;
        backgroundShown = true;
        backgroundVariant = 1;
        backgroundPicture = idxCourse / 4;
        updateList();
        createEffects();
        enter(STATE_SHOWING);
        break;
    }
    case STATE_SHOWING:
        updateList();
        readControls(now);
        break;
    case STATE_TURNING:
        finishTurn(now);
        break;
    case STATE_ENDING:
        if (!board.shown || board.state == cRankingBoard::STATE_SWEPT_OUT
            || board.state == cRankingBoard::STATE_SWITCHED_OUT)
            enter(STATE_SWEPT_OUT);
        else if (board.isReady())
            startSweepOut(1, now);
        break;
    case STATE_FETCH_TIMED_OUT:
        if (!job.isInFlight()) {
            enter(STATE_TERMINATED);
        } else if (cJobThread* queue = cJobThread::_pInstance) {
            if (!queue->cancelJob(&job))
                queue->terminateJob(&job);
        }
        break;
    default:
        break;
    }
}

void cRankingPlayer::readControls(int32_t now)
{
    if (!board.isReady())
        return;
    const cUi* ui = cUi::pInstance;
    const uint32_t held = ui ? ui->_ulStatus : 0;
    int32_t direction = -1;
    if (held & cUi::KEY_UP)
        direction = 0;
    else if (held & cUi::KEY_DOWN)
        direction = 1;
    else if (held & cUi::KEY_LEFT_BUTTON)
        direction = 2;
    else if (held & cUi::KEY_RIGHT_BUTTON)
        direction = 3;
    if (direction >= 0) {
        startSweepOut(direction, now);
        pageStep = dirRankTbl[direction];
        courseStep = dirCourseTbl[direction];
    } else if (held & cUi::KEY_VIEW_CHANGE) {
        board.momlist1 = 1;
        board.startSwitch(cRankingBoard::STATE_SWITCHING_OUT, now);
        kindStep = 1;
    } else {
        return;
    }
    enter(STATE_TURNING);
    pageFlag |= PAGE_HOLD;
}

void cRankingPlayer::finishTurn(int32_t now)
{
    const int32_t out = board.state;
    if (out != cRankingBoard::STATE_SWEPT_OUT && out != cRankingBoard::STATE_SWITCHED_OUT)
        return;
    kind = (kind + kindStep) % 2;
    page = (page + pageStep + kPAGES) % kPAGES;
    idxCourse = (idxCourse + courseStep + kCOURSES) % kCOURSES;
    kindStep = pageStep = courseStep = 0;
    updateList();
    if (out == cRankingBoard::STATE_SWEPT_OUT) {
        board.momlist0 = momIdTbl[1][board.direction];
        board.startSwitch(cRankingBoard::STATE_SWEEPING_IN, now);
    } else {
        board.momlist1 = 0;
        board.startSwitch(cRankingBoard::STATE_SWITCHING_IN, now);
    }
    backgroundVariant = kind == 1 ? 2 : 1;
    backgroundPicture = idxCourse / 4;
    enter(STATE_SHOWING);
}

int32_t cRankingPlayer::turnOver()
{
    if (state != STATE_SHOWING || nextState != STATE_SHOWING || !board.isReady())
        return TURN_NOT_READY;
    if (kind == 1 && page == kPAGES - 1)
        return TURN_PAST_LAST;
    startSweepOut(1, cTimer::now());
    pageStep = 1;
    if (page == kPAGES - 1)
        kindStep = 1; // the network board's last page: the in-shop board's first follows
    enter(STATE_TURNING);
    return TURN_TURNED;
}

int32_t cRankingPlayer::turnOverFirstPage()
{
    if (state != STATE_SHOWING || nextState != STATE_SHOWING || !board.isReady())
        return TURN_NOT_READY;
    startSweepOut(1, cTimer::now());
    pageStep = -page;
    kindStep = kind; // (kind + kind) % 2 is the network board
    enter(STATE_TURNING);
    return TURN_TURNED;
}

void cRankingPlayer::end()
{
    if (board.isReady())
        startSweepOut(1, cTimer::now());
    enter(STATE_ENDING);
}

void cRankingPlayer::terminate()
{
    if (job.isInFlight()) {
        if (cJobThread* queue = cJobThread::_pInstance)
            if (!queue->cancelJob(&job))
                queue->terminateJob(&job);
        const auto start = std::chrono::steady_clock::now();
        while (job.isInFlight()
               && std::chrono::steady_clock::now() - start
                      < std::chrono::milliseconds(cJobDesc::kSTOP_WAIT_MS))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (job.isInFlight())
            nuvo::Platform::diagnosis(nuvo::LEVEL_FATAL,
                                      "cRankingPlayer : fetch job %p not released %ld ms after "
                                      "its stop request.\n",
                                      static_cast<void*>(&job), long(cJobDesc::kSTOP_WAIT_MS));
    }
    board.shown = false;
    backgroundShown = false;
    destroyEffects();
    idxCourse = (idxCourse + 1) % kCOURSES;
    if (state != STATE_TERMINATED)
        state = nextState = state == STATE_FETCH_TIMED_OUT ? STATE_TERMINATED : STATE_SWEPT_OUT;
}

void cRankingPlayer::updateList()
{
    board.titleText = idxCourse;
    const uint32_t code = courseNumberTbl[idxCourse];
    board.kindText = kind * 2 + (page == 0 ? 0 : 1);
    for (cRankingBoard::Row& row : board.rows)
        row = cRankingBoard::Row{};
    const int32_t firstCar = (page - 1) * kCARS_PER_PAGE;
    // The ten best count from 1; a car page numbers its cars on from the pages before it.
    for (int32_t i = 0; i < cRankingBoard::kROWS; ++i)
        ranks[i] = (page == 0 ? 0 : firstCar) + i + 1;
    if (kind == 0 && !netAvailable) {
        std::snprintf(board.date, sizeof board.date, "----/--/--");
        for (int32_t i = 0; i < cRankingBoard::kROWS; ++i) {
            const bool exists = page == 0 || firstCar + i < carCount;
            board.rows[i].kind = exists ? cRankingBoard::ROW_INVALID : cRankingBoard::ROW_EMPTY;
        }
        return;
    }
    cBackup* backup = boardBackup();
    const long mode = kind;
    int32_t& latest = kind == 0 ? netLatest : shopLatest;
    if (backup) {
        const int32_t updated = int32_t(page == 0 ? backup->getTenBestUpdateTime(mode, code)
                                                  : backup->getCarBestUpdateTime(mode, code));
        if (updated > latest)
            latest = updated;
    }
    long time = latest;
    cVeloObject::createLocalTimeString(time, board.date, cRankingBoard::kDATE_BYTES);
    if (!backup)
        return;
    for (int32_t i = 0; i < cRankingBoard::kROWS; ++i) {
        const cRanker* entry = nullptr;
        if (page == 0)
            entry = backup->getTenBestRecord(mode, code, i);
        else if (firstCar + i < carCount)
            entry = backup->getCarBestRecord(mode, code, cars[firstCar + i]);
        if (entry) {
            board.rows[i].kind = cRankingBoard::ROW_RANKER;
            board.rows[i].entry = *entry;
            // The tables are written by the download and kept in the backup: a name is cut
            // to its field whatever it held.
            board.rows[i].entry.name[cRanker::kNAME_SIZE - 1] = '\0';
        }
    }
}

namespace {

template <class T>
void release(T*& effect)
{
    if (!effect)
        return;
    effect->destroy();
    delete effect;
    effect = nullptr;
}

} // namespace

void cRankingPlayer::createEffects()
{
    destroyEffects();
    ranking = new cVeloRanking(VELO_GAMEPATH(cVeloRanking::kSTEM));
    ranking->initialize(0);
    ranking->visible = 1;
    ranking->active = 1;
    background = new cVeloRankingBG(VELO_GAMEPATH(cVeloRanking::kSTEM));
    background->initialize(1);
    background->visible = 1;
    background->active = 1;
    rowsPresented = false;
    presentedMomlist0 = presentedMomlist1 = -1;
    presentedDate[0] = '\0';
}

void cRankingPlayer::destroyEffects()
{
    release(ranking);
    release(background);
}

void cRankingPlayer::present()
{
    if (background) {
        background->enabled = backgroundShown;
        background->wantedMomlist = backgroundVariant;
        background->wantedPicture = backgroundPicture;
    }
    if (!ranking)
        return;
    ranking->state = board.state;
    ranking->deadline = board.switchTime;
    ranking->shown = board.shown ? 1 : 0;
    if (board.momlist0 != presentedMomlist0) {
        presentedMomlist0 = board.momlist0;
        const int32_t direction = board.direction >= 0 && board.direction < 4 ? board.direction : 0;
        if (board.momlist0 == momIdTbl[0][direction])
            ranking->sweepOut(direction);
        else if (board.momlist0 == momIdTbl[1][direction] && ranking->sweepIndex == direction)
            ranking->sweepIn();
        else if (board.momlist0 >= 0)
            ranking->swapMomlist(0, 0, static_cast<unsigned long>(board.momlist0), 1);
    }
    if (board.momlist1 != presentedMomlist1) {
        presentedMomlist1 = board.momlist1;
        if (board.momlist1 >= 0)
            ranking->swapMomlist(1, 0, static_cast<unsigned long>(board.momlist1), 1);
    }
    if (std::strncmp(board.date, presentedDate, sizeof presentedDate) != 0) {
        std::memcpy(presentedDate, board.date, sizeof presentedDate);
        ranking->setOlfTextEx(kDATE_TEXT, board.date, true);
    }
    for (int32_t i = 0; i < cRankingBoard::kROWS; ++i) {
        const cRankingBoard::Row& row = board.rows[i];
        if (rowsPresented && ranks[i] == presentedRanks[i] && row.kind == presentedRows[i].kind
            && std::memcmp(&row.entry, &presentedRows[i].entry, sizeof row.entry) == 0)
            continue;
        presentedRows[i] = row;
        presentedRanks[i] = ranks[i];
        if (row.kind == cRankingBoard::ROW_RANKER)
            ranking->setRanker(&row.entry, i, ranks[i]);
        else if (row.kind == cRankingBoard::ROW_INVALID)
            ranking->setInvalidRanker(i, ranks[i]);
        else
            ranking->setRanker(nullptr, i, ranks[i]);
    }
    rowsPresented = true;
}
