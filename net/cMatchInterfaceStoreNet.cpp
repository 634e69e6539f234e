/*
 * Runs the matching of an in-shop race as a state machine on a job thread. entry() queues
 * matchingThread, which connects the match client and then calls step() once per pass to turn the
 * current progress and a received command into the next progress. Some states wait for the game
 * thread, which moves them on through requestOpponentInfo() or getStartTime(). Both threads share
 * progress and client under the job mutex; it is not recursive, so a method that holds it must not
 * call setProgress() or getProgress(). The job deletes the client as it ends, so read course,
 * boost and start time before that.
 */
#include "net/cMatchInterfaceStoreNet.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/cJobThread.h"
#include "cabinet/cSystem.h"
#include "core/nuvoset/ByteOrder.h"
#include "net/cNetClock.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "net/cStoreMatch.h"
#include "net/cStoreMonitor.h"
#include "net/cUDPClient.h"
#include "player/cCharacter.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCourseDB.h"
#include "player/sSessionHooks.h"

namespace {

int32_t sessionProgress(cMatchInterface* match)
{
    return match->getProgress();
}

int32_t sessionLeave(cMatchInterface* match)
{
    return match->leave();
}

// Needs a non-null match. cleanup() runs while the object is still whole, then the virtual
// destructor frees the derived class. For the store interface the destructor's second cleanup()
// finds the UDP client already null.
void sessionDestroy(cMatchInterface* match)
{
    match->cleanup();
    delete match;
}

} // namespace

void installMatchSessionHooks()
{
    g_sessionHooks.getProgress = &sessionProgress;
    g_sessionHooks.leave = &sessionLeave;
    g_sessionHooks.destroy = &sessionDestroy;
}

cMatchInterfaceStoreNet::cMatchInterfaceStoreNet() = default;

// cleanup() comes first because a running job still uses the client that is deleted here. After a
// finished job the pointer is already null and the delete does nothing.
cMatchInterfaceStoreNet::~cMatchInterfaceStoreNet()
{
    cleanup();
    std::lock_guard<std::mutex> lock(_jobMutex);
    delete pClient;
    pClient = nullptr;
}

// A missing status monitor counts as link up, a missing store monitor as not ready. A true answer
// thus also tells initialize() that the store monitor exists, which it dereferences for the
// partner's address.
bool cMatchInterfaceStoreNet::networkReady() const
{
    const cNetStatMonitor* status = cNetStatMonitor::_pInstance;
    if (status != nullptr && !status->isLinkUp())
        return false;
    const cStoreMonitor* store = cStoreMonitor::_pInstance;
    return store != nullptr && store->nState.load() == cStoreMonitor::STATE_RUNNING
           && store->nLinkState.load() == cStoreMonitor::LINK_LINKED;
}

// Takes the job mutex itself. leave() and the job hold it already and therefore write nProgress
// directly.
void cMatchInterfaceStoreNet::setProgress(int32_t progress)
{
    std::lock_guard<std::mutex> lock(_jobMutex);
    nProgress = progress;
}

int cMatchInterfaceStoreNet::initialize()
{
    if (matchJob.isInFlight())
        return 1;
    matchJob.reset();
    setProgress(MATCH_DISABLED);
    if (!networkReady())
        return 1;
    bActive = true;
    {
        std::lock_guard<std::mutex> lock(_jobMutex);
        if (pClient == nullptr)
            pClient = new cStoreMatchClient;
        pClient->init();
    }
    const uint16_t port = cSystem::_pInstance != nullptr
                              ? cSystem::_pInstance->_config._usStoreMatchUdpSend
                              : uint16_t(13349);
    cHostEntry peer;
    peer.set(cStoreMonitor::_pInstance->getPairAddress(), port);
    // The previous UDP client is deleted before the new one is built, so a repeated initialize()
    // leaves just one.
    delete cUDPClient::_pInstance;
    cUDPClient::_pInstance = new cUDPClient;
    cUDPClient::_pInstance->initialize();
    return cUDPClient::_pInstance->create(peer, peer);
}

void cMatchInterfaceStoreNet::cleanup()
{
    // The flag stays set if the job is still in flight after the wait, so a later cleanup() waits
    // again.
    if (_bJobQueued) {
        waitNetJobEnd(&matchJob);
        _bJobQueued = matchJob.isInFlight();
    }
    delete cUDPClient::_pInstance;
    cUDPClient::_pInstance = nullptr;
}

int cMatchInterfaceStoreNet::entry()
{
    if (!networkReady() || matchJob.isInFlight())
        return 0;
    cJobThread* queue = cJobThread::_pInstance;
    if (queue == nullptr)
        return 0;
    {
        // The job deletes its client at its end, so a second entry() without initialize() has to
        // build a new one. It must exist before the job is queued, since connectClient()
        // dereferences it.
        std::lock_guard<std::mutex> lock(_jobMutex);
        if (pClient == nullptr) {
            pClient = new cStoreMatchClient;
            pClient->init();
        }
    }
    // Result, descriptor and progress are set before addJob(), because the job may start at once
    // and these lines would then overwrite what it wrote.
    _nResult = RESULT_NONE;
    matchJob.reset();
    matchJob.callback = &matchingThread;
    matchJob.userData = this;
    setProgress(SEARCH_SERVER);
    bActive = true;
    _bJobQueued = queue->addJob(&matchJob) != 0;
    // With no job to move it on, progress would stay at SEARCH_SERVER, so a refused job puts it
    // back to 0.
    if (!_bJobQueued) {
        setProgress(MATCH_DISABLED);
        return 0;
    }
    return 1;
}

// Sets progress to 0 under the mutex, which ends the job's loop when it next looks. The wait then
// runs without the mutex, because the job needs it for its last pass and for deleting the client.
// A match already finished or disabled returns at once and sends nothing.
int cMatchInterfaceStoreNet::leave()
{
    {
        std::lock_guard<std::mutex> lock(_jobMutex);
        if (nProgress == MATCH_FINISHED || nProgress == MATCH_DISABLED)
            return 1;
        if (pClient != nullptr) {
            pClient->bLeaving = true;
            pClient->sendCommand(SMS_LEAVE);
        }
        nProgress = MATCH_DISABLED;
    }
    // 301 sleeps of 10 ms make about 3 s. The return value is 1 whether or not the job ended in
    // that time.
    for (int i = 0; i < 301 && matchJob.isInFlight(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 1;
}

// WAIT_REQ_OPPONENT has no case in step(), so the job idles there until this call moves it on. A
// call that comes too early, say at progress 11, changes nothing and can be repeated.
int cMatchInterfaceStoreNet::requestOpponentInfo()
{
    std::lock_guard<std::mutex> lock(_jobMutex);
    if (nProgress <= WAIT_MATCH)
        return 0;
    nProgress = REQUEST_OPPONENT_INFO;
    return 1;
}

int cMatchInterfaceStoreNet::getProgress()
{
    std::lock_guard<std::mutex> lock(_jobMutex);
    return nProgress;
}

// step() sets _nResult before the pass stores the final progress, so a caller that sees 20 or -1
// reads the result that belongs to it.
int cMatchInterfaceStoreNet::getResult()
{
    const int32_t progress = getProgress();
    return progress == MATCH_FINISHED || progress == MATCH_ERROR ? _nResult.load() : 0;
}

// Dropped without notice when there is no client, as after the job has ended. The other two send
// methods behave the same way.
void cMatchInterfaceStoreNet::sendCourseSelectReady()
{
    std::lock_guard<std::mutex> lock(_jobMutex);
    if (pClient != nullptr)
        pClient->sendCommand(SMS_COURSE_SELECT_READY);
}

void cMatchInterfaceStoreNet::sendCourseNumber(unsigned long course, bool boost)
{
    std::lock_guard<std::mutex> lock(_jobMutex);
    if (pClient != nullptr)
        pClient->sendCourseNumber(uint32_t(course), boost);
}

// Gives kNO_COURSE once the job has deleted its client, even if a course had been agreed.
uint32_t cMatchInterfaceStoreNet::getCourseNumber()
{
    std::lock_guard<std::mutex> lock(_jobMutex);
    return pClient != nullptr ? pClient->nCourseCode.load() : kNO_COURSE;
}

bool cMatchInterfaceStoreNet::isBoostEnable()
{
    std::lock_guard<std::mutex> lock(_jobMutex);
    return pClient != nullptr && pClient->bBoost.load();
}

void cMatchInterfaceStoreNet::sendRaceStartReady()
{
    std::lock_guard<std::mutex> lock(_jobMutex);
    if (pClient != nullptr)
        pClient->sendCommand(SMS_RACE_START_READY);
}

// More than a read: a positive start time moves progress to 19, from which the job's next pass
// finishes the match with RESULT_OK. A start time of 0 is returned but leaves progress alone.
int cMatchInterfaceStoreNet::getStartTime()
{
    std::lock_guard<std::mutex> lock(_jobMutex);
    if (pClient == nullptr)
        return -1;
    const int32_t start = pClient->bStartTime.load() ? pClient->nStartTime.load() : -1;
    if (start > 0)
        nProgress = WAIT_SYNCHRONIZED;
    std::fprintf(stderr, "StartTime : %d\n", start);
    return start;
}

int cMatchInterfaceStoreNet::encodePacket(void* packet)
{
    const cGameSession* session = cGameSession::_pInstance;
    if (packet == nullptr || session == nullptr)
        return 0;
    uint8_t* bytes = static_cast<uint8_t*>(packet);
    const uint32_t own = uint32_t(session->getSeat());
    nuvo::storeLE<uint32_t>(bytes + UDP_HEADER::kSENDER, own);
    // With two seats the other one is (own + 1) & 1: seat 0 gives 1, seat 1 gives 2 & 1 = 0.
    const uint32_t other = session->getOpponent() != nullptr ? ((own + 1u) & 1u) : kNO_OPPONENT;
    nuvo::storeLE<uint32_t>(bytes + UDP_HEADER::kRECEIVER, other);
    return 0;
}

void cMatchInterfaceStoreNet::decodePacket(void* packet, long size)
{
    (void)packet;
    (void)size;
}

void cMatchInterfaceStoreNet::abort()
{
    cUDPClient* udp = cUDPClient::_pInstance;
    if (udp == nullptr)
        return;
    uint8_t packet[UDP_HEADER::kBYTES] = {};
    // Stored little-endian, 0x4B4C goes out as the bytes 4C 4B, which read "LK".
    nuvo::storeLE<uint16_t>(packet + UDP_HEADER::kTAG, kABORT_TAG);
    nuvo::storeLE<uint16_t>(packet + UDP_HEADER::kSIZE, uint16_t(UDP_HEADER::kBYTES));
    const cGameSession* session = cGameSession::_pInstance;
    // The session's own match interface fills the id words if there is one, otherwise this object
    // does. Without a session they keep the zeros of the initialiser.
    cMatchInterface* match = session != nullptr ? session->getMatchInterface() : nullptr;
    (match != nullptr ? match : this)->encodePacket(packet);
    const cHostEntry peer = udp->getPeerHost();
    udp->send(packet, UDP_HEADER::kBYTES, &peer);
}

// The match server runs at the primary seat, so that seat connects to its own address and the
// other one to its partner's. Without a store monitor the address is 0 and the seat word 1.
// Callers hold the job mutex and have made sure that pClient exists.
void cMatchInterfaceStoreNet::connectClient()
{
    cStoreMonitor* store = cStoreMonitor::_pInstance;
    const bool primary = store != nullptr && store->isPrimarySeat();
    const uint32_t address = store == nullptr ? 0
                             : primary        ? store->getOwnAddress()
                                              : store->getPairAddress();
    pClient->nSeatWord = primary ? 0u : 1u;
    pClient->connect(address, usServerPort);
}

int32_t cMatchInterfaceStoreNet::matchingThread(cJobDesc* job)
{
    cMatchInterfaceStoreNet* self = static_cast<cMatchInterfaceStoreNet*>(job->userData);
    std::srand(unsigned(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count()));
    {
        std::lock_guard<std::mutex> lock(self->_jobMutex);
        self->connectClient();
        self->_nRetries = 0;
        self->nProgress = CONNECT_GAMESERVER;
    }
    if (cStoreMonitor::_pInstance != nullptr)
        cStoreMonitor::_pInstance->setEnableStoreMatchMode(true);
    for (;;) {
        {
            // Reading progress, stepping and storing the outcome share one lock, so a change from
            // the game thread cannot fall in between and be overwritten.
            std::lock_guard<std::mutex> lock(self->_jobMutex);
            self->nProgress = self->step(self->nProgress);
        }
        // The pause is taken without the mutex, which gives the game thread its chance to read,
        // send or change progress.
        if (self->nPassSleepMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(self->nPassSleepMs));
        else
            std::this_thread::yield();
        std::lock_guard<std::mutex> lock(self->_jobMutex);
        // Read afresh, because the game thread may have changed it during the pause, for instance
        // to 0 through leave().
        const int32_t progress = self->nProgress;
        if (progress == MATCH_FINISHED || progress == MATCH_ERROR) {
            if (self->pClient != nullptr)
                self->pClient->disconnect();
            break;
        }
        if (progress == MATCH_DISABLED || job->isStopRequested())
            break;
    }
    {
        // Deleting and clearing under the mutex means that a game-thread call finds either a whole
        // client or null.
        std::lock_guard<std::mutex> lock(self->_jobMutex);
        delete self->pClient;
        self->pClient = nullptr;
    }
    if (cStoreMonitor::_pInstance != nullptr)
        cStoreMonitor::_pInstance->setEnableStoreMatchMode(false);
    return 0;
}

// Call with the job mutex held. Returning the state unchanged means waiting for another pass.
int32_t cMatchInterfaceStoreNet::step(int32_t state)
{
    cStoreMatchClient* client = pClient;
    if (client == nullptr)
        return state;
    bool received = false;
    // Once the start time is taken the match is decided: the primary seat ends its job and shuts
    // its server down as soon as it passes here, and the abort that sends to every seat must not
    // turn this seat's decided match into an aborted one because its pass came a little later.
    if (state != SEARCH_SERVER && state != WAIT_SYNCHRONIZED) {
        const uint32_t command = client->receiveCommand();
        // The values 0 and 1 and SMS_STALE do not count as an answer, so they leave the waiting
        // states where they are.
        received = command > 1 && command != SMS_STALE;
        if (command == SMS_ABORT) {
            _nResult = RESULT_ABORTED;
            return MATCH_ERROR;
        }
        if (state >= CONNECT_GAMESERVER && state <= WAIT_GET_OPPONENT_REPLY)
            client->checkLatency();
    }
    cGameSession* session = cGameSession::_pInstance;
    cPlayer* player = session != nullptr ? session->getPlayer() : nullptr;
    switch (state) {
    case CONNECT_GAMESERVER:
        client->login(player != nullptr ? &player->data : nullptr);
        _nDeadline = netMilliseconds() + kLOGIN_WAIT_MS;
        return WAIT_CONNECT;
    case WAIT_CONNECT:
        if (received && client->bLoggedIn.load())
            return ENTRY_GAMESERVER;
        // The signed difference keeps the deadline right across a wrap of the 32-bit clock. Set at
        // 0xFFFFFF00, the deadline is 2744; at 0xFFFFFFF0 the difference is -2760, so the wait
        // goes on.
        if (received || int32_t(netMilliseconds() - _nDeadline) <= 0)
            return state;
        // The first login and three retries make four attempts, each waiting a little over 3000
        // ms, before the match fails.
        if (_nRetries >= kLOGIN_RETRIES) {
            _nResult = RESULT_FAILED;
            return MATCH_FINISHED;
        }
        ++_nRetries;
        client->disconnect();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        client->init();
        connectClient();
        return CONNECT_GAMESERVER;
    case ENTRY_GAMESERVER:
        client->entry(player != nullptr ? &player->data : nullptr, nEntryOption);
        return WAIT_ENTRY;
    case WAIT_ENTRY:
        if (!received)
            return state;
        // The first answer decides: if it did not set the entered flag, the entry was refused.
        // That ends as MATCH_FINISHED, not MATCH_ERROR, so progress alone does not tell success;
        // getResult() does.
        if (client->bEntered.load())
            return WAIT_OFFER;
        _nResult = RESULT_REFUSED;
        return MATCH_FINISHED;
    case WAIT_OFFER:
        if (received && bActive && client->bOpponentLogin.load()) {
            client->sendCommand(SMS_OFFER_OK);
            return WAIT_MATCH;
        }
        return state;
    case WAIT_MATCH: {
        if (!received || !client->bOpponentEntry.load())
            return state;
        const int32_t index = client->nPlayerIndex.load();
        if (index != 0 && index != 1) {
            _nResult = RESULT_FAILED;
            return MATCH_FINISHED;
        }
        opponent = sOpponent();
        opponent.ownIndex = index;
        if (session != nullptr)
            session->setSeat(index);
        return WAIT_REQ_OPPONENT;
    }
    case REQUEST_OPPONENT_INFO: {
        cCharacter* other = session != nullptr ? session->getOpponent() : nullptr;
        // The kind test is what makes the cast to cPlayer valid; an opponent of another kind is
        // passed over.
        if (other != nullptr && other->kind == cCharacter::KIND_PLAYER)
            client->setOpponentInfo(&static_cast<cPlayer*>(other)->data);
        return WAIT_GET_OPPONENT;
    }
    case WAIT_GET_OPPONENT: {
        cCharacter* other = session != nullptr ? session->getOpponent() : nullptr;
        if (other != nullptr && other->kind == cCharacter::KIND_PLAYER) {
            // The record's first word, its server id.
            opponent.firstWord = int32_t(static_cast<cPlayer*>(other)->data.userId);
        }
        // Seat 0 gives 1 and seat 1 gives 0; -1 marks that there is no opponent.
        opponent.playerIndex =
            other != nullptr && session != nullptr ? 1 - (session->getSeat() & 1) : -1;
        opponent.reserved = 0;
        if (const cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance) {
            opponent.region = uint8_t(wrapper->getRegion());
            opponent.placeId = uint16_t(wrapper->getPlaceId());
            wrapper->getShopName(opponent.shopName, sizeof(opponent.shopName));
            wrapper->getShopNickName(opponent.shopNickname, sizeof(opponent.shopNickname));
        }
        return WAIT_COURSE_SELECT_READY;
    }
    case WAIT_COURSE_SELECT_READY:
        // Copied on each pass in this state, even before the ready flag is set, so the latest time
        // base is in place when the state is left.
        nSyncTimeOffset = client->nTimeBase.load();
        if (cUDPClient::_pInstance != nullptr)
            cUDPClient::_pInstance->nTimeBase = client->nTimeBase.load();
        return client->bCourseSelectReady.load() ? WAIT_COURSE_SELECTED : state;
    case WAIT_COURSE_SELECTED: {
        if (!client->bCourseDecided.load())
            return state;
        const cCourseDB* courses = cCourseDB::_pInstance;
        const uint32_t count =
            courses != nullptr ? uint32_t(courses->count) : uint32_t(cCourseDB::kMAX_COURSES);
        // The low byte alone is compared: code 0x0105 is tested as 5. kNO_COURSE has the low byte
        // 255 and so fails with 255 courses or fewer.
        if ((client->nCourseCode.load() & 0xFFu) >= count) {
            _nResult = RESULT_FAILED;
            return MATCH_FINISHED;
        }
        if (session != nullptr)
            session->setBoostEnable(client->bBoost.load());
        return WAIT_RESOURCE_LOAD_READY;
    }
    case WAIT_SYNCHRONIZED:
        _nResult = RESULT_OK;
        return MATCH_FINISHED;
    // States that the game thread has to end, such as WAIT_REQ_OPPONENT and
    // WAIT_RESOURCE_LOAD_READY, stay put here, as does progress 0 after leave().
    default:
        return state;
    }
}
