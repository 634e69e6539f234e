/*
 * Runs an online versus match from the server connection to the agreed race start. initialize()
 * builds the TCP and UDP sides, and entry() queues a job that repeats step(): take one server
 * reply, run the code of the current state, return the next state. _jobMutex guards progress,
 * history and the TCP object; the job holds it through a step and lets it go between steps, which
 * is when callers get in. Two states are left only through a caller's request. cleanup() waits on
 * the jobs before it deletes what they use.
 */
#include "net/cMatchInterfaceQuarnet.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/cJobThread.h"
#include "cabinet/cSystem.h"
#include "core/nuvoset/ByteOrder.h"
#include "net/Torv_TCP_Match.h"
#include "net/Torv_UDP_Match.h"
#include "net/cNetClock.h"
#include "net/cQuarnetWrapper.h"
#include "net/cStoreMonitor.h"
#include "net/cUDPClient.h"
#include "net/cUDPMatchWatchers.h"
#include "player/cCharacter.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerDB.h"

namespace quarnet_match_detail {
namespace {

constexpr int32_t kHEAD = Torv_TCP_Match::kHEAD_BYTES;
// Payload offsets of the offer (type 7).
constexpr int32_t kOFFER_ADDRESS = 0, kOFFER_PEER_PORT = 4, kOFFER_PUNCH_PORT = 6,
                  kOFFER_PLACE = 20, kOFFER_REGION = 24, kOFFER_TUNING = 25, kOFFER_NAME = 28,
                  kOFFER_NICKNAME = 92;

// Offsets count from the start of the payload, so the head is added here; code that reads reply
// bytes directly must add kHEAD itself.
uint32_t u32(const unsigned char* reply, int32_t offset)
{
    return nuvo::loadLE<uint32_t>(reply + kHEAD + offset);
}

uint16_t u16(const unsigned char* reply, int32_t offset)
{
    return nuvo::loadLE<uint16_t>(reply + kHEAD + offset);
}

// A 64-byte field that need not end in a NUL into a terminated text.
void takeText(char* out, const unsigned char* field)
{
    // A name that fills all 64 bytes loses its last one to the terminator.
    std::memcpy(out, field, 63);
    out[63] = '\0';
}

// Saturates instead of wrapping: 70000 becomes 65535, where a plain cast would give 4464.
uint16_t clamp16(uint32_t value)
{
    return value > 0xFFFFu ? uint16_t(0xFFFF) : uint16_t(value);
}

// Puts a new watcher into a slot, or empties the slot when given null. The old watcher leaves the
// client before it is deleted, so the client keeps no dangling pointer, and before the new one is
// added, since both may use the same tag. The slot owns its watcher even when the registration
// fails.
template <typename W>
void replaceWatcher(W*& slot, W* fresh)
{
    cUDPClient* client = cUDPClient::_pInstance;
    if (slot != nullptr) {
        if (client != nullptr)
            client->removeWatcher(slot);
        delete slot;
    }
    slot = fresh;
    if (slot != nullptr && (client == nullptr || client->addWatcher(slot) == nullptr)) {
        // Another watcher holds the tag: this one would never be offered a packet.
        std::fprintf(stderr, "[cMatchInterfaceQuarnet] watcher of tag %04x not registered\n",
                     unsigned(slot->nTag));
    }
}

// Gives the session's opponent as a player, putting a new cPlayer in place of a missing opponent
// or one of another kind. The kind test is what makes the downcast valid. Null only without a
// session.
cPlayer* opponentPlayer(cGameSession* session)
{
    if (session == nullptr)
        return nullptr;
    cCharacter* other = session->getOpponent();
    if (other == nullptr || other->kind != cCharacter::KIND_PLAYER) {
        other = new cPlayer;
        session->setOpponent(other);
    }
    return static_cast<cPlayer*>(other);
}

} // namespace
} // namespace quarnet_match_detail

using namespace quarnet_match_detail;

cMatchInterfaceQuarnet::cMatchInterfaceQuarnet() = default;

cMatchInterfaceQuarnet::~cMatchInterfaceQuarnet()
{
    // May follow an explicit cleanup(): that one left null pointers, so a second run finds nothing
    // to delete.
    cleanup();
}

// For callers that do not hold _jobMutex. Code that already holds it must call moveTo(), because a
// std::mutex cannot be locked twice by one thread.
void cMatchInterfaceQuarnet::setProgress(int32_t progress)
{
    std::lock_guard<std::mutex> lock(_jobMutex);
    moveTo(progress);
}

// The caller holds _jobMutex. Only real changes are logged and recorded, and the history stops at
// 64 entries, so a match with many reconnects shows its beginning.
void cMatchInterfaceQuarnet::moveTo(int32_t progress)
{
    if (progress != nProgress) {
        // A few steps a match: the log shows how far a match that went wrong came.
        std::fprintf(stderr, "[cMatchInterfaceQuarnet] %s -> %s\n", progressName(nProgress),
                     progressName(progress));
        if (_history.size() < 64)
            _history.push_back(progress);
    }
    nProgress = progress;
}

std::vector<int32_t> cMatchInterfaceQuarnet::getProgressHistory()
{
    std::lock_guard<std::mutex> lock(_jobMutex);
    return _history;
}

bool cMatchInterfaceQuarnet::deadlinePassed() const
{
    // The signed difference survives the wrap of the millisecond clock: a deadline of 0xFFFFFFF0
    // seen at 0x10 gives 32, so it has passed. This holds while the two times are less than 2^31
    // ms apart.
    return int32_t(netMilliseconds() - _nDeadline) > 0;
}

void cMatchInterfaceQuarnet::setDeadline(uint32_t ms)
{
    _nDeadline = netMilliseconds() + ms;
}

int cMatchInterfaceQuarnet::initialize()
{
    // A job in flight still uses the TCP, UDP and client objects deleted below, so nothing is
    // touched until it has ended.
    if (matchJob.isInFlight())
        return 0;
    cSystem* machine = cSystem::_pInstance;
    if (machine != nullptr) {
        // A count of 0 is taken as 1 to keep the modulo valid. With 3 pairs, successive matches
        // use index 0, 1, 2 and 0 again.
        const uint16_t pairs = machine->_usMatchPortPairs == 0 ? 1 : machine->_usMatchPortPairs;
        machine->_usMatchPortPairIndex = uint16_t((machine->_usMatchPortPairIndex + 1u) % pairs);
    }
    matchJob.reset();
    setProgress(MATCH_DISABLED);
    _nResult = RESULT_NONE;
    bEntry = true;
    bActive = true;
    bStartTime = false;
    nStartTime = -1;

    delete cUDPClient::_pInstance;
    cUDPClient::_pInstance = nullptr;
    delete pTcp;
    delete pUdp;
    pTcp = new Torv_TCP_Match;
    pTcp->init();
    if (machine != nullptr && machine->_config._szServerKeyFile[0] != '\0')
        pTcp->loadServerKeys(machine->_config._szServerKeyFile);
    pUdp = new Torv_UDP_Match;
    pUdp->init();

    // Each pair takes two neighbouring ports: with bases 12349 and 12350, index 2 adds 4 and gives
    // 12353 and 12354.
    const uint16_t pair = machine != nullptr ? uint16_t(2u * machine->_usMatchPortPairIndex) : 0;
    const uint16_t sendPort = uint16_t(
        (machine != nullptr ? machine->_config._usMatchServerPortUdpSend : 12349) + pair);
    const uint16_t recvPort = uint16_t(
        (machine != nullptr ? machine->_config._usMatchServerPortUdpRecv : 12350) + pair);
    cHostEntry server, second;
    const uint32_t now = netMilliseconds();
    // A missing or unresolved server name leaves address 0 with the port kept, and the set-up goes
    // on. The look-up can hold the caller for up to 2 seconds.
    if (pTcp->szHost[0] == '\0'
        || server.determine(pTcp->szHost, sendPort, now, 2000) != cHostEntry::kOK)
        server.set(0, sendPort);
    second = server;
    second.set(server.address(), recvPort);
    cUDPClient::_pInstance = new cUDPClient;
    cUDPClient::_pInstance->initialize();
    cUDPClient::_pInstance->nBindAddress = nBindAddress;
    return cUDPClient::_pInstance->create(server, second);
}

void cMatchInterfaceQuarnet::cleanup()
{
    // Waited for without _jobMutex: the job needs that lock for every pass and could not end while
    // it is held here. The flag stays set if the job is still in flight after the wait.
    if (_bJobQueued) {
        waitNetJobEnd(&matchJob);
        _bJobQueued = matchJob.isInFlight();
    }
    // Comes after the match job, which may itself queue this one and set the flag in
    // REQUEST_OPPONENT_INFO.
    if (_bEnemyQueued) {
        waitNetJobEnd(&enemyJob);
        _bEnemyQueued = enemyJob.isInFlight();
    }
    // Must precede the deletion of the client, because each watcher is taken off the client first.
    dropWatchers();
    delete cUDPClient::_pInstance;
    cUDPClient::_pInstance = nullptr;
    // Callers such as sendCourseNumber() test and use pTcp under this lock, so the pointer must
    // not change between their test and their use.
    std::lock_guard<std::mutex> lock(_jobMutex);
    delete pUdp;
    pUdp = nullptr;
    delete pTcp;
    pTcp = nullptr;
}

// Queues the matching job and returns 1, or 0 when there is no job queue, no TCP object or a job
// still in flight. It can follow a finished match, as the job descriptor and the result are reset
// here.
int cMatchInterfaceQuarnet::entry()
{
    cJobThread* queue = cJobThread::_pInstance;
    if (queue == nullptr || matchJob.isInFlight() || pTcp == nullptr)
        return 0;
    matchJob.reset();
    matchJob.callback = &matchingThread;
    matchJob.userData = this;
    _nResult = RESULT_NONE;
    {
        std::lock_guard<std::mutex> lock(_jobMutex);
        _history.clear();
        // Set before the job is queued: a job that starts and finds MATCH_DISABLED ends without
        // doing a step.
        moveTo(CONNECT_GAMESERVER);
    }
    _bJobQueued = queue->addJob(&matchJob) != 0;
    if (!_bJobQueued) {
        setProgress(MATCH_DISABLED);
        return 0;
    }
    bEntry = true;
    return 1;
}

int cMatchInterfaceQuarnet::leave()
{
    {
        std::lock_guard<std::mutex> lock(_jobMutex);
        // A finished match is left as it is, so its result can still be read through getResult().
        if (nProgress == MATCH_FINISHED || nProgress == MATCH_DISABLED)
            return 1;
        // This is the job's signal to end. The job holds the lock through a whole step, so the
        // change falls between two steps and cannot be overwritten by a step's return value.
        moveTo(MATCH_DISABLED);
        if (pTcp != nullptr)
            pTcp->com_Leav();
    }
    // Waits about 3 seconds at most, outside the lock so that the job can take it and see the
    // change. The return value is 1 whether or not the job ended in that time.
    for (int i = 0; i < 301 && matchJob.isInFlight(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 1;
}

// WAIT_REQ_OPPONENT has no code of its own in stateStep(), so the job stays there until this call
// moves it on. In any other state the request is refused with 0.
int cMatchInterfaceQuarnet::requestOpponentInfo()
{
    std::lock_guard<std::mutex> lock(_jobMutex);
    if (nProgress != WAIT_REQ_OPPONENT)
        return 0;
    moveTo(REQUEST_OPPONENT_INFO);
    return 1;
}

int cMatchInterfaceQuarnet::getProgress()
{
    std::lock_guard<std::mutex> lock(_jobMutex);
    return nProgress;
}

int cMatchInterfaceQuarnet::getResult()
{
    const int32_t progress = getProgress();
    // Gives 0 while the match is still running and after leave(), whatever _nResult holds.
    return progress == MATCH_FINISHED || progress == MATCH_ERROR ? _nResult.load() : 0;
}

void cMatchInterfaceQuarnet::sendCourseSelectReady()
{
    // The job sends and receives through the same TCP object; the lock keeps this message out of
    // the middle of a step. The other send calls rely on the same rule.
    std::lock_guard<std::mutex> lock(_jobMutex);
    if (pTcp != nullptr)
        pTcp->com_SelectCourseReady();
}

void cMatchInterfaceQuarnet::sendCourseNumber(unsigned long course, bool boost)
{
    std::lock_guard<std::mutex> lock(_jobMutex);
    if (pTcp != nullptr)
        pTcp->com_SelectCourse(uint32_t(course), boost);
}

uint32_t cMatchInterfaceQuarnet::getCourseNumber()
{
    return nCourseCode.load();
}

bool cMatchInterfaceQuarnet::isBoostEnable()
{
    return nBoostFlag.load() != 0;
}

void cMatchInterfaceQuarnet::sendRaceStartReady()
{
    std::lock_guard<std::mutex> lock(_jobMutex);
    if (pTcp != nullptr)
        pTcp->com_Game();
}

// Polling this also drives the match: WAIT_RESOURCE_LOAD_READY is left only here, once the
// server's start time is known, and the job then finishes the match. Returns -1 until a start time
// above zero has come.
int cMatchInterfaceQuarnet::getStartTime()
{
    std::lock_guard<std::mutex> lock(_jobMutex);
    const int32_t start = bStartTime.load() ? nStartTime.load() : -1;
    if (start <= 0)
        return -1;
    // Only the wait for the start moves on: a later call must not take a finished match back.
    if (nProgress == WAIT_RESOURCE_LOAD_READY)
        moveTo(WAIT_SYNCHRONIZED);
    return start;
}

int cMatchInterfaceQuarnet::encodePacket(void* packet)
{
    if (pUdp == nullptr || packet == nullptr)
        return -1;
    return int(pUdp->encode_udp(static_cast<unsigned char*>(packet)));
}

void cMatchInterfaceQuarnet::decodePacket(void* packet, long size)
{
    if (pUdp != nullptr)
        pUdp->decode_udp(static_cast<unsigned char*>(packet), size);
}

bool cMatchInterfaceQuarnet::acceptPacket(const void* packet, long length)
{
    if (pUdp == nullptr)
        return false;
    // The peer's id arrives with the server's decision, so which packets pass changes when
    // takeDecision() stores it.
    return Torv_UDP_Match::isTORV_udp(static_cast<const unsigned char*>(packet), length,
                                      pUdp->nOwnId.load(), pUdp->nPeerId.load());
}

void cMatchInterfaceQuarnet::abort()
{
    cUDPClient* client = cUDPClient::_pInstance;
    if (client == nullptr)
        return;
    uint8_t packet[UDP_HEADER::kBYTES] = {};
    nuvo::storeLE<uint16_t>(packet + UDP_HEADER::kTAG, Torv_UDP_Match::kTAG_AB);
    nuvo::storeLE<uint16_t>(packet + UDP_HEADER::kSIZE, uint16_t(UDP_HEADER::kBYTES));
    // The id words are written by the interface the session currently holds, which may be another
    // object than this one; this one serves when the session has none.
    const cGameSession* session = cGameSession::_pInstance;
    cMatchInterface* match = session != nullptr ? session->getMatchInterface() : nullptr;
    (match != nullptr ? match : this)->encodePacket(packet);
    const cHostEntry peer = client->getPeerHost();
    client->send(packet, UDP_HEADER::kBYTES, &peer);
}

// The casts are needed: from a bare nullptr the template could not deduce the watcher type.
void cMatchInterfaceQuarnet::dropWatchers()
{
    replaceWatcher(_pRegistration, static_cast<cUDPRegistrationWatcher*>(nullptr));
    replaceWatcher(_pHolePunching, static_cast<cUDPHolePunchingWatcher*>(nullptr));
    replaceWatcher(_pPing, static_cast<cUDPPingWatcher*>(nullptr));
    replaceWatcher(_pConditionTest, static_cast<cP2PConditionTestWatcher*>(nullptr));
}

// The body of the matching job. It holds _jobMutex except during the pause between steps, and ends
// on a finished or failed match, on leave(), or on a stop request.
int32_t cMatchInterfaceQuarnet::matchingThread(cJobDesc* job)
{
    auto* self = static_cast<cMatchInterfaceQuarnet*>(job->userData);
    std::srand(unsigned(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count()));
    std::unique_lock<std::mutex> lock(self->_jobMutex);
    // leave() may have run before the job got its turn; then only the watchers are dropped.
    if (self->nProgress != MATCH_DISABLED) {
        // Counts over the whole match: failed connections, registration timeouts and late entry or
        // match answers all add to it, but only a failed connection tests it.
        self->_nRetries = 0;
        self->_nPortOffset = 1;
        self->_bCourseSelectReady = false;
        self->_bCourseDecided = false;
        for (;;) {
            self->moveTo(self->step(self->nProgress));
            lock.unlock();
            if (self->nPassSleepMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(self->nPassSleepMs));
            else
                std::this_thread::yield();
            lock.lock();
            // Read again because leave(), requestOpponentInfo() or getStartTime() may have changed
            // it during the pause.
            const int32_t progress = self->nProgress;
            if (progress == MATCH_FINISHED || progress == MATCH_ERROR) {
                if (self->pTcp != nullptr)
                    self->pTcp->disconnect();
                break;
            }
            if (progress == MATCH_DISABLED || job->isStopRequested())
                break;
        }
    }
    lock.unlock();
    self->dropWatchers();
    return 0;
}

// Only resets the TCP side; the connection itself is made by the CONNECT_GAMESERVER state, which
// the job must be in next.
void cMatchInterfaceQuarnet::reconnect()
{
    pTcp->disconnect();
    pTcp->init();
}

// The members keep the full values, while the message to the server carries them cut to 16 bits by
// clamp16().
void cMatchInterfaceQuarnet::sendOfferOk(uint32_t rtt, uint32_t loss, uint32_t registration)
{
    nOfferRtt = rtt;
    nOfferLoss = loss;
    nOfferRegistration = registration;
    nOfferOkCount.fetch_add(1);
    pTcp->com_Offer_OK(clamp16(rtt), clamp16(loss), clamp16(registration));
}

// Sends a packet only when nothing has gone out for more than kKEEP_ALIVE_MS. An even count
// addresses the peer and an odd one the server, so both paths get their turn as the count rises.
void cMatchInterfaceQuarnet::keepAlive()
{
    cUDPClient* client = cUDPClient::_pInstance;
    if (client == nullptr)
        return;
    // The exchange also clears the flag, so one send holds back only the next check; after that
    // the time decides.
    const bool sent = client->bSentSinceCheck.exchange(false);
    if (sent || netMilliseconds() - client->nLastSendTime.load() <= kKEEP_ALIVE_MS)
        return;
    const uint32_t id = pUdp->nOwnId.load();
    if ((client->nKeepAliveCount.load() & 1u) == 0) {
        const cHostEntry peer = client->getPeerHost();
        client->send_KeepAlive(&peer, id);
    } else {
        client->send_KeepAlive(&client->serverHost, id);
    }
}

// Prepares another try after an unanswered port registration: the TCP side is reset and the
// receive socket moves to another port of this seat's range. With a fixed port, or without a
// client, only the retry is counted.
void cMatchInterfaceQuarnet::rebindAfterTimeout()
{
    reconnect();
    const cSystem* machine = cSystem::_pInstance;
    cUDPClient* client = cUDPClient::_pInstance;
    if (machine == nullptr || machine->_ucFixedPort != 0 || client == nullptr) {
        ++_nRetries;
        return;
    }
    int32_t seat = machine->getSeatNumber();
    if (seat < 0 || seat > 8)
        seat = 0;
    // The offset is kept between timeouts, so a port that could not be bound is not tried again in
    // the same match.
    for (; _nPortOffset <= kPORT_OFFSETS; ++_nPortOffset) {
        const uint16_t port = uint16_t(cUDPClient::kSEAT_PORT_BASE
                                       + cUDPClient::kSEAT_PORT_STEP * seat + _nPortOffset);
        if (client->rebindReceiveSocket(port)) {
            ++_nRetries;
            return;
        }
    }
    // No port was left to bind. The count jumps to 100 for the limit test in CONNECT_GAMESERVER; a
    // connection that succeeds still goes on.
    _nRetries = 100;
}

// One pass of the job, called with _jobMutex held. At most one server reply is taken, then the
// state's own code runs, then the keep-alive. The caller stores the returned state.
int32_t cMatchInterfaceQuarnet::step(int32_t state)
{
    if (pTcp == nullptr || pUdp == nullptr)
        return state;
    int32_t next = state;
    int32_t delivered = Torv_TCP_Match::kTYPE_NONE;
    // Replies are read from WAIT_ENTRY on; in the earlier states pTcp is driven by connect() or
    // not read at all.
    if (state >= WAIT_ENTRY && pTcp->recv_tcp() == Torv_TCP_Match::kRESULT_DONE) {
        delivered = pTcp->nReplyType;
        const unsigned char* reply = pTcp->reply;
        switch (delivered) {
        case Torv_TCP_Match::kTYPE_OFFER_WITHDRAWN:
            // Before the decision a withdrawn offer just means waiting for the next one; from
            // WAIT_REQ_OPPONENT on there is an accepted opponent, so the match is lost.
            if (state < WAIT_REQ_OPPONENT) {
                _nResult = RESULT_NONE;
                next = WAIT_OFFER;
            } else {
                _nResult = RESULT_LOST;
                next = MATCH_ERROR;
            }
            break;
        case Torv_TCP_Match::kTYPE_BOTH_READY:
            // Kept as a flag because the reply can come before the state that waits for it, for
            // instance while the opponent's record is still loading. The course reply is kept the
            // same way.
            _bCourseSelectReady = true;
            break;
        case Torv_TCP_Match::kTYPE_COURSE:
            nCourseCode = u32(reply, 0);
            nBoostFlag = u32(reply, 4);
            _bCourseDecided = true;
            break;
        case Torv_TCP_Match::kTYPE_START:
            nStartTime = int32_t(u32(reply, 0));
            bStartTime = true;
            break;
        default:
            break;
        }
        // A new offer while the last one is being tried replaces it.
        if (delivered == Torv_TCP_Match::kTYPE_OFFER && state >= UDP_HOLE_PUNCHING
            && state <= WAIT_MATCH)
            return takeOffer(state, true);
        // A withdrawal has already chosen the next state, so the old state's code must not run and
        // start something for the dropped offer.
        if (next != state)
            return next;
    }
    next = stateStep(state, delivered, next);
    // Tests the state from before the step, so keep-alives begin only once both UDP ports have
    // been registered.
    if (state >= ENTRY_GAMESERVER)
        keepAlive();
    return next;
}

// Starts on a server offer: notes the peer's addresses and shop, then begins the hole punching.
// Without an offer, or while bEntry is off, the state stays as it was.
int32_t cMatchInterfaceQuarnet::takeOffer(int32_t state, bool offer)
{
    if (!bEntry.load() || !offer)
        return state;
    const unsigned char* reply = pTcp->reply;
    if (cSystem* machine = cSystem::_pInstance)
        for (int i = 0; i < 3; ++i)
            machine->_acTuning[i] = int8_t(reply[kHEAD + kOFFER_TUNING + i]);
    const uint32_t address = u32(reply, kOFFER_ADDRESS);
    // The offer gives one address with two ports: this one is only for the punching packets, the
    // other becomes the client's peer.
    holePunchingHost.set(address, u16(reply, kOFFER_PUNCH_PORT));
    cHostEntry peer;
    peer.set(address, u16(reply, kOFFER_PEER_PORT));
    cUDPClient* client = cUDPClient::_pInstance;
    if (client != nullptr)
        client->setPeerHost(peer);
    // Held aside until takeDecision(), because an offer can still be withdrawn or replaced; the
    // opponent record must not show a shop that was never matched.
    _ucOfferRegion = reply[kHEAD + kOFFER_REGION];
    _usOfferPlaceId = uint16_t(u32(reply, kOFFER_PLACE));
    takeText(_szOfferShopName, reply + kHEAD + kOFFER_NAME);
    takeText(_szOfferShopNickname, reply + kHEAD + kOFFER_NICKNAME);
    // The direct-path test of an earlier offer holds the same tag.
    replaceWatcher(_pConditionTest, static_cast<cP2PConditionTestWatcher*>(nullptr));
    // A fresh watcher, so that a punch noted for an earlier offer does not count for this one.
    replaceWatcher(_pHolePunching, new cUDPHolePunchingWatcher);
    setDeadline(kHOLE_PUNCHING_MS);
    return UDP_HOLE_PUNCHING;
}

// Answers the server's pairing and fills the opponent record from it, using the shop data kept
// from the offer. Returns WAIT_REQ_OPPONENT, or MATCH_ERROR when the pairing is refused.
int32_t cMatchInterfaceQuarnet::takeDecision(int32_t type)
{
    const unsigned char* reply = pTcp->reply;
    // The longer form puts an address and two ports, 8 bytes, in front. The other fields move by
    // 8: the player word from 0 to 8, the peer id from 8 to 16, the key from 16 to 24.
    const bool moved = type == Torv_TCP_Match::kTYPE_MATCH_NEW_ADDRESS;
    // Payload offsets of the two forms.
    const int32_t playerAt = moved ? 8 : 0, peerIdAt = moved ? 16 : 8, byteAt = moved ? 20 : 12,
                  keyAt = moved ? 24 : 16;
    const uint8_t ownIndex = reply[kHEAD + byteAt + 1];
    if (ownIndex > 1) {
        // The two cabinets would take the same seat.
        std::fprintf(stderr, "[cMatchInterfaceQuarnet] decision with player index %u refused\n",
                     unsigned(ownIndex));
        pTcp->com_Match_NG();
        _nResult = RESULT_LOST;
        return MATCH_ERROR;
    }
    // Stored before the acceptance goes out, so acceptPacket() already knows the peer when its
    // packets come.
    pUdp->nPeerId = u32(reply, peerIdAt);
    pTcp->com_Match_OK();
    if (cSystem* machine = cSystem::_pInstance)
        machine->_acTuning[3] = int8_t(reply[kHEAD + byteAt + 2]);
    cUDPClient* client = cUDPClient::_pInstance;
    if (moved && client != nullptr) {
        const uint32_t address = u32(reply, 0);
        cHostEntry peer, sender;
        peer.set(address, u16(reply, 6));
        sender.set(address, u16(reply, 4));
        client->setPeerHost(peer);
        client->setLastSender(sender);
        // This form also renews the own id; it must be stored before the punching packet below,
        // which carries it.
        pUdp->nOwnId = u32(reply, 12);
        client->sendHolePunching_SV(pUdp->nOwnId.load());
    }
    opponent.firstWord = int32_t(u32(reply, playerAt));
    opponent.playerIndex = int32_t(u32(reply, peerIdAt));
    opponent.reserved = reply[kHEAD + byteAt];
    opponent.ownIndex = ownIndex;
    std::memcpy(opponent.udpKey, reply + kHEAD + keyAt, sizeof opponent.udpKey);
    opponent.region = _ucOfferRegion;
    opponent.placeId = _usOfferPlaceId;
    std::memcpy(opponent.shopName, _szOfferShopName, sizeof opponent.shopName);
    std::memcpy(opponent.shopNickname, _szOfferShopNickname, sizeof opponent.shopNickname);
    pUdp->setKey(opponent.udpKey);
    auto* ping = new cUDPPingWatcher;
    // Set before the watcher is registered. The pings go to the peer when the decision brought a
    // new address, otherwise to the server.
    if (client != nullptr)
        ping->target = moved ? client->getPeerHost() : client->serverHost;
    replaceWatcher(_pPing, ping);
    return WAIT_REQ_OPPONENT;
}

// Runs the code of one state and returns the next. The reply type is that of this pass only, or
// kTYPE_NONE. WAIT_REQ_OPPONENT and WAIT_RESOURCE_LOAD_READY have no case because
// requestOpponentInfo() and getStartTime() move them on.
int32_t cMatchInterfaceQuarnet::stateStep(int32_t state, int32_t delivered, int32_t next)
{
    cUDPClient* client = cUDPClient::_pInstance;
    cGameSession* session = cGameSession::_pInstance;
    switch (state) {
    case CONNECT_GAMESERVER: {
        const int32_t result = pTcp->connect();
        if (result == Torv_TCP_Match::kRESULT_BUSY)
            return state;
        if (result == Torv_TCP_Match::kRESULT_DONE) {
            pUdp->nOwnId = pTcp->nUdpId;
            // Registered before any registration request is sent, so the first reply finds its
            // watcher.
            replaceWatcher(_pRegistration, new cUDPRegistrationWatcher);
            if (client != nullptr) {
                client->sendHolePunching_SV(pTcp->nUdpId);
                // Replies are counted afresh for each connection, so times measured before a
                // reconnect do not enter the average reported later.
                client->bRegSendReplied = false;
                client->bRegRecvReplied = false;
                client->nRegReplyCount = 0;
                client->nRegReplyTimeSum = 0;
            }
            setDeadline(kREGISTRATION_WAIT_MS);
            return PORT_REGISTRATION;
        }
        // The count rises before the test, so with a limit of 5 the fifth failure ends the match.
        // It ends as finished with RESULT_NO_SERVER, not as an error.
        if (++_nRetries < kCONNECT_RETRIES) {
            reconnect();
            return state;
        }
        _nResult = RESULT_NO_SERVER;
        return MATCH_FINISHED;
    }
    case PORT_REGISTRATION: {
        if (client == nullptr || _pRegistration == nullptr)
            return state;
        uint8_t reply[cUDPClient::kREGISTRATION_BYTES];
        if (_pRegistration->getData(reply)) {
            client->nRegReplyCount.fetch_add(1);
            // The time field of the reply is taken as the moment of sending, so the difference
            // adds one round trip to the sum.
            client->nRegReplyTimeSum.fetch_add(
                netMilliseconds() - nuvo::loadLE<uint32_t>(reply + cUDPClient::kREGISTRATION_TIME));
            // Only a reply with the own id confirms a port: bit value 2 stands for the receive
            // port, 1 for the send port.
            if (nuvo::loadLE<uint32_t>(reply + UDP_HEADER::kSENDER) == pUdp->nOwnId.load()) {
                const uint16_t bits =
                    nuvo::loadLE<uint16_t>(reply + cUDPClient::kREGISTRATION_BITS);
                if (bits & 2u)
                    client->bRegRecvReplied = true;
                if (bits & 1u)
                    client->bRegSendReplied = true;
            }
        }
        // One limit covers both ports, and it is tested before the confirmations: a reply that
        // completes the registration in a pass after the deadline comes too late.
        if (deadlinePassed()) {
            rebindAfterTimeout();
            return CONNECT_GAMESERVER;
        }
        // The receive port is confirmed first, then the send port. The request is repeated on
        // every pass, since UDP may lose either the request or the reply.
        if (!client->bRegRecvReplied.load()) {
            client->sendRegistrationRecv(pUdp->nOwnId.load());
        } else if (!client->bRegSendReplied.load()) {
            client->sendRegistrationSend(pUdp->nOwnId.load());
        } else {
            replaceWatcher(_pRegistration, static_cast<cUDPRegistrationWatcher*>(nullptr));
            return ENTRY_GAMESERVER;
        }
        return state;
    }
    case ENTRY_GAMESERVER: {
        cPlayer* player = session != nullptr ? session->getPlayer() : nullptr;
        uint32_t playerId = 0;
        uint8_t driverClass = 0, carIndex = 0;
        uint16_t ratio = 0;
        if (player != nullptr) {
            cPlayerData& data = player->data;
            playerId = data.userId;
            driverClass = uint8_t(data.driverClass.classNo);
            int32_t index = data.garage.currentCar;
            // The order matters for an empty garage: a count of 0 gives -1 here, which the next
            // test raises to 0. With 3 cars an index of 5 becomes 2, and the corrected index is
            // written back to the player's data.
            if (index >= int32_t(data.garage.carCount))
                index = int32_t(data.garage.carCount) - 1;
            if (index < 0)
                index = 0;
            data.garage.currentCar = int16_t(index);
            carIndex = uint8_t(index);
            // Wins per battle fought, in 1/10000.
            const uint32_t battles = data.battleCounters[0];
            // 30 wins in 80 battles give 3750. The product is 64 bits wide because 32 bits would
            // overflow from 429497 wins on; no battles leave the ratio at 0.
            if (battles != 0)
                ratio = clamp16(uint32_t(uint64_t(data.battleCounters[1]) * 10000u / battles));
        }
        const cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance;
        char shopName[64] = {}, nickname[64] = {};
        uint32_t place = Torv_Crypt::kOFFLINE_PLACE_ID;
        uint8_t region = 0;
        if (wrapper != nullptr) {
            wrapper->getShopName(shopName, sizeof shopName);
            wrapper->getShopNickName(nickname, sizeof nickname);
            place = uint32_t(wrapper->getPlaceId());
            region = uint8_t(wrapper->getRegion());
        }
        pTcp->com_Entry(playerId, place, driverClass, carIndex, ratio, region, shopName,
                        nickname);
        if (client != nullptr)
            client->sendFirstPacket(pUdp->nOwnId.load());
        setDeadline(kENTRY_WAIT_MS);
        return WAIT_ENTRY;
    }
    case WAIT_ENTRY:
        // Apart from a withdrawal, which step() handles first, every reply other than the
        // acceptance ends the match as refused.
        if (delivered != Torv_TCP_Match::kTYPE_NONE) {
            if (delivered == Torv_TCP_Match::kTYPE_ENTRY_OK)
                return WAIT_OFFER;
            _nResult = RESULT_REFUSED;
            return MATCH_FINISHED;
        }
        // No answer in time: the match starts over from the connection, port registration
        // included.
        if (deadlinePassed()) {
            reconnect();
            ++_nRetries;
            return CONNECT_GAMESERVER;
        }
        return state;
    case WAIT_OFFER:
        // This state has no deadline; the cabinet waits until an offer comes or the match is left.
        return takeOffer(state, delivered == Torv_TCP_Match::kTYPE_OFFER);
    case UDP_HOLE_PUNCHING:
        if (_pHolePunching != nullptr && _pHolePunching->bPunched.load()) {
            replaceWatcher(_pHolePunching, static_cast<cUDPHolePunchingWatcher*>(nullptr));
            replaceWatcher(_pConditionTest, new cP2PConditionTestWatcher);
            setDeadline(kCONDITION_TEST_MS);
            return P2P_PING;
        }
        // A failed punch does not end the match: the server gets fixed values in place of measured
        // ones and may still decide for this pair.
        if (deadlinePassed()) {
            sendOfferOk(kSKIPPED_RTT, kSKIPPED_LOSS, 0);
            setDeadline(kMATCH_WAIT_MS);
            return WAIT_MATCH;
        }
        if (_pHolePunching != nullptr)
            _pHolePunching->holePunching(&holePunchingHost);
        return state;
    case P2P_PING: {
        const cSystem* machine = cSystem::_pInstance;
        // With the direct-path test switched off, the same fixed values are reported at once.
        if (machine != nullptr && machine->_ucDirectPathTest == 0) {
            sendOfferOk(kSKIPPED_RTT, kSKIPPED_LOSS, 0);
        } else {
            cP2PConditionTestWatcher* test = _pConditionTest;
            if (test == nullptr)
                return state;
            test->sendTrace();
            if (!test->isComplete())
                return state;
            const uint32_t replies = test->nReceived.load(), probes = test->nSent.load();
            // Without replies a fixed value stands in, which also avoids dividing by zero.
            const uint32_t rtt = replies != 0 ? test->nRttSum.load() / replies : kNO_REPLY_RTT;
            // More replies than probes, as duplicated packets can cause, count as no loss instead
            // of wrapping. With 20 probes and 15 replies, 5 are lost and the loss is 2500, in
            // 1/10000.
            const uint32_t lost = probes > replies ? probes - replies : 0;
            const uint32_t loss = probes != 0 ? uint32_t(uint64_t(lost) * 10000u / probes) : 0;
            const uint32_t count = client != nullptr ? client->nRegReplyCount.load() : 0;
            const uint32_t registration =
                count != 0 ? client->nRegReplyTimeSum.load() / count : 0;
            nTestProbes = probes;
            nTestReplies = replies;
            sendOfferOk(rtt, loss, registration);
        }
        setDeadline(kMATCH_WAIT_MS);
        return WAIT_MATCH;
    }
    case WAIT_MATCH:
        if (delivered == Torv_TCP_Match::kTYPE_MATCH
            || delivered == Torv_TCP_Match::kTYPE_MATCH_NEW_ADDRESS)
            return takeDecision(delivered);
        if (deadlinePassed()) {
            reconnect();
            ++_nRetries;
            return CONNECT_GAMESERVER;
        }
        return state;
    case REQUEST_OPPONENT_INFO: {
        cPlayer* other = opponentPlayer(session);
        cPlayerDB* records = cPlayerDB::_pInstance;
        _bEnemyQueued = false;
        if (other != nullptr) {
            cPlayerData& data = other->data;
            data.userId = uint32_t(opponent.firstWord);
            std::memset(data.shopName, 0, sizeof data.shopName);
            // Copies 63 bytes over the cleared field, so the name stays terminated.
            std::memcpy(data.shopName, opponent.shopName, 63);
            data.placeId = opponent.placeId;
            data.shopArea = opponent.region;
            // The job may still be running for an earlier opponent; then no record is requested
            // and the next state treats it as missing.
            if (records != nullptr && !enemyJob.isInFlight()) {
                enemyJob.reset();
                records->getEnemy(&enemyJob, &data, opponent.reserved);
                _bEnemyQueued = true;
            }
        }
        if (_pPing != nullptr)
            _pPing->send();
        setDeadline(kOPPONENT_WAIT_MS);
        return WAIT_GET_OPPONENT;
    }
    case WAIT_GET_OPPONENT: {
        if (_pPing != nullptr)
            _pPing->send();
        const int32_t job = enemyJob.getState();
        // A record job that was never queued counts as ended, so this state can fail as soon as
        // the pings are in, without waiting for its deadline.
        const bool ended = !_bEnemyQueued || job == cJobDesc::STATE_DONE
                           || job == cJobDesc::STATE_CANCELLED;
        // At least five pings must be back as well, because the clock offset used for the common
        // start comes from them.
        if (_pPing != nullptr && _pPing->nCount.load() > 4 && ended) {
            if (_bEnemyQueued && job == cJobDesc::STATE_DONE && enemyJob.userExtra == 0) {
                setDeadline(kCOURSE_READY_WAIT_MS);
                return WAIT_COURSE_SELECT_READY;
            }
            _nResult = RESULT_NO_RECORD;
            return MATCH_ERROR;
        }
        if (deadlinePassed()) {
            std::fprintf(stderr,
                         "[cMatchInterfaceQuarnet] the opponent is lost: within %u ms "
                         "%u server pings came back, the opponent's record job %s\n",
                         unsigned(kOPPONENT_WAIT_MS), _pPing ? unsigned(_pPing->nCount.load()) : 0u,
                         !_bEnemyQueued ? "was not queued"
                         : ended        ? "ended"
                                        : "did not end");
            _nResult = RESULT_LOST;
            return MATCH_ERROR;
        }
        return state;
    }
    case WAIT_COURSE_SELECT_READY:
        if (_bCourseSelectReady) {
            // The ping results are read here because the watcher that holds them is deleted a few
            // lines below.
            const int32_t offset = _pPing != nullptr ? _pPing->nClockOffset.load() : 0;
            nPingMinRtt = _pPing != nullptr ? _pPing->nMinRtt.load() : -1;
            nSyncTimeOffset = offset;
            replaceWatcher(_pConditionTest, static_cast<cP2PConditionTestWatcher*>(nullptr));
            replaceWatcher(_pPing, static_cast<cUDPPingWatcher*>(nullptr));
            if (client != nullptr)
                client->nTimeBase = offset;
            setDeadline(kCOURSE_SELECT_WAIT_MS);
            return WAIT_COURSE_SELECTED;
        }
        if (deadlinePassed()) {
            std::fprintf(stderr,
                         "[cMatchInterfaceQuarnet] the opponent is lost: both cabinets "
                         "were not ready for the course selection within %u ms\n",
                         unsigned(kCOURSE_READY_WAIT_MS));
            _nResult = RESULT_LOST;
            return MATCH_ERROR;
        }
        return state;
    case WAIT_COURSE_SELECTED:
        if (_bCourseDecided) {
            // The boost flag came with the course in the same reply, so it is settled by now.
            if (session != nullptr)
                session->setBoostEnable(isBoostEnable());
            return WAIT_RESOURCE_LOAD_READY;
        }
        if (deadlinePassed()) {
            std::fprintf(stderr,
                         "[cMatchInterfaceQuarnet] the opponent is lost: the server fixed "
                         "no course within %u ms\n",
                         unsigned(kCOURSE_SELECT_WAIT_MS));
            _nResult = RESULT_LOST;
            return MATCH_ERROR;
        }
        return state;
    case WAIT_SYNCHRONIZED:
        // The offset has already gone to the client as its time base, so the interface reports 0
        // from here on.
        nSyncTimeOffset = 0;
        _nResult = RESULT_OK;
        return MATCH_FINISHED;
    default:
        // For states without a case, next still equals the current state, as step() returned
        // earlier on any change.
        return next;
    }
}
