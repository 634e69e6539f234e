/*
 * Keeps a cabinet in touch with the box host and, through it, with the other seat of its pair. A
 * queue job runs pass in a loop: it empties the socket into processPacket, drives the match
 * server, sends what is due and drops partners that have gone silent. A box announce moves the
 * state from searching to running; the box's pair searches and then the partner's alive records
 * move the link from looking through counting to linked. Match mode and live casting build on that
 * link. Records, socket and match server are guarded by one recursive mutex, since the game thread
 * calls in as well, and the job must have ended before they are freed.
 */
#include "net/cStoreServerMonitor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "app/cJobThread.h"
#include "cabinet/MessagePool.h"
#include "cabinet/cSystem.h"
#include "core/nuvoset/Platform.h"
#include "net/Torv_Database_Client.h"
#include "net/cNetClock.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "net/cSocket.h"
#include "net/cStoreMatch.h"
#include "net/cUDPSocket.h"
#include "player/database/cCourseDB.h"

sStoreMonitorHooks g_storeMonitorHooks;

// Cancels the job and then polls every 5 ms until it is no longer in flight, blocking the caller.
// It must not be called from the job itself, which would wait for its own end until the deadline.
void waitNetJobEnd(cJobDesc* job)
{
    if (job == nullptr)
        return;
    if (cJobThread::_pInstance != nullptr)
        cJobThread::_pInstance->cancelJob(job);
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(cJobDesc::kSTOP_WAIT_MS);
    while (job->isInFlight()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            nuvo::Platform::diagnosis(nuvo::LEVEL_FATAL,
                                      "network job %p still running after %ld ms\n",
                                      static_cast<void*>(job), long(cJobDesc::kSTOP_WAIT_MS));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

namespace {} // namespace

// Wall time is read once, at the first call, and then advanced by the net clock, so a later change
// of the system time cannot make partners look silent. If the first call saw wall time 1000000 at
// net second 50, net second 53 gives 1000003.
uint32_t cStoreServerMonitor::timeOfDay()
{
    static const int64_t wallAtStart = int64_t(std::time(nullptr));
    static const int64_t netAtStart = cStoreServerMonitor::seconds();
    return uint32_t(wallAtStart + (cStoreServerMonitor::seconds() - netAtStart));
}

namespace {

// Seconds since the partner's last record, in our clock. If its time was 1000 when ours was 40,
// the offset is -960; at our 55 with a last time of 1003 the result is 55 + 960 - 1003 = 12. Being
// absolute, it also grows when the partner's clock jumps ahead.
int64_t silence(int64_t now, int64_t offset, uint32_t theirTime)
{
    return std::llabs(now - offset - int64_t(theirTime));
}

bool inStartupScene()
{
    return g_storeMonitorHooks.isStartupScene != nullptr && g_storeMonitorHooks.isStartupScene();
}

bool inAttract()
{
    return g_storeMonitorHooks.isAttract != nullptr && g_storeMonitorHooks.isAttract();
}

// Without a course database any course byte is taken: the live race checks its own course.
uint32_t courseCount()
{
    const cCourseDB* db = cCourseDB::_pInstance;
    return db != nullptr ? uint32_t(db->count) : uint32_t(cCourseDB::kMAX_COURSES);
}

} // namespace

int64_t cStoreServerMonitor::seconds()
{
    return int64_t(netMilliseconds() / 1000u);
}

// Turns a network in address/bits form into the target for box searches, or 0 when the text is
// null or malformed. The extra %c catches trailing characters: they make sscanf return 6 instead
// of 5, and the text is rejected.
uint32_t cStoreServerMonitor::broadcastOf(const char* network, bool* broadcast)
{
    *broadcast = false;
    unsigned a = 0, b = 0, c = 0, d = 0, bits = 0;
    char tail = 0;
    if (network == nullptr
        || std::sscanf(network, "%u.%u.%u.%u/%u%c", &a, &b, &c, &d, &bits, &tail) != 5 || a > 255
        || b > 255 || c > 255 || d > 255 || bits > 32)
        return 0;
    const uint32_t address = a << 24 | b << 16 | c << 8 | d;
    // Shifting a 32-bit value by 32 is undefined, hence the separate case. For /24 the mask is
    // 0xFF: a last byte of 0 becomes 255 and sets the broadcast flag, while a last byte of 7 names
    // a single host and is returned unchanged.
    const uint32_t hostMask = bits == 32 ? 0u : (0xFFFFFFFFu >> bits);
    if (hostMask != 0 && (address & hostMask) == 0) {
        *broadcast = true;
        return address | hostMask;
    }
    return address;
}

cStoreServerMonitor::cStoreServerMonitor()
{
    ownHost.init();
    pairHost.init();
    boxHost.init();
}

cStoreServerMonitor::~cStoreServerMonitor()
{
    destroy();
}

// Rebuilds the records and the socket for a fresh search. It must not run while the job does,
// which is why initialize tests _bJobStarted first. It returns 0 without a cSystem or when the
// port cannot be bound; only the latter sets the failed state.
int cStoreServerMonitor::prepare()
{
    const cSystem* machine = cSystem::_pInstance;
    if (machine == nullptr)
        return 0;
    const cConfig& config = machine->_config;
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    ownHost.init();
    pairHost.init();
    boxHost.init();
    ownHost.nAddress = nBindAddress != 0 ? nBindAddress : cSocket::_localHostEntry.address();
    ownHost.nFlags = sHostStatus::kFLAG_VALID;
    const cQuarnetWrapper* wrapper = cQuarnetWrapper::_pInstance;
    ownHost.usPlaceId = wrapper != nullptr ? uint16_t(wrapper->getPlaceId()) : 0xFFFF;
    ownHost.ucSeat = uint8_t(config._nSeatNumber);
    ownHost.cGroup = config._nSeatNumber == 0 ? 'Z' : config._cGroupLetter;
    ownHost.setSerial(machine->getSerialId());
    ownHost.nValue = uint32_t(getReleaseVersionValue());
    nState = STATE_SEARCHING;
    if (standalone())
        nLinkState = LINK_STANDALONE;
    bool broadcast = false;
    nBroadcast = broadcastOf(config._szStoreNetwork, &broadcast);
    // Preparation goes on without a search target: pass then sends no search, but an announce that
    // arrives is still accepted.
    if (nBroadcast == 0 && !_bNoNetworkLogged) {
        _bNoNetworkLogged = true;
        std::fprintf(stderr, "[cStoreServerMonitor] STORE_NETWORK not set: no box search\n");
    }
    delete pSocket;
    pSocket = new cUDPSocket;
    if (pSocket->open() || !pSocket->bindTo(usPort, nBindAddress)) {
        std::fprintf(stderr, "[cStoreServerMonitor] port %u could not be bound\n", usPort);
        delete pSocket;
        pSocket = nullptr;
        nState = STATE_FAILED;
        return 0;
    }
    if (broadcast)
        pSocket->enableBroadcast();
    nBoxSearchStart = seconds();
    return 1;
}

int cStoreServerMonitor::initialize()
{
    const cSystem* machine = cSystem::_pInstance;
    if (machine == nullptr || !machine->_config._bStoreUseServerMonitor)
        return 0;
    if (_bJobStarted || prepare() == 0)
        return 0;
    return startJob();
}

int cStoreServerMonitor::startJob()
{
    cJobThread* queue = cJobThread::_pInstance;
    if (queue == nullptr)
        return 0;
    watchJob.reset();
    watchJob.callback = &monitorThread;
    watchJob.userData = this;
    // Set before the job is queued, because a worker may enter the loop at once and would leave it
    // on seeing false. A refused job takes it back.
    bRunning = true;
    _bJobStarted = queue->addJob(&watchJob) != 0;
    if (!_bJobStarted)
        bRunning = false;
    return _bJobStarted ? 1 : 0;
}

int32_t cStoreServerMonitor::monitorThread(cJobDesc* job)
{
    cStoreServerMonitor* self = static_cast<cStoreServerMonitor*>(job->userData);
    // Restarts the search time taken in prepare, so that waiting for a free worker does not count
    // towards the no-box result.
    self->nBoxSearchStart = seconds();
    // The job shares the queue's workers with others: when it began tells a late start.
    std::fprintf(stderr, "[cStoreServerMonitor] the watch began at net time %lld ms\n",
                 static_cast<long long>(netMilliseconds()));
    // What keeps the watch from its packets, for the log: the link down, a pass that took long,
    // or a loop that came round late. A boot once found its box's answer a minute late.
    bool linkWas = true;
    uint32_t loopAt = netMilliseconds();
    while (self->bRunning.load() && !job->isStopRequested()) {
        const uint32_t began = netMilliseconds();
        const int32_t cycleWas = self->nCycle.load();
        // loopAt is taken after the previous pass, so the gap measured here is mainly the sleep; a
        // slow pass is reported separately below.
        if (began - loopAt > uint32_t(std::max(cycleWas, 0)) + kLATE_LOOP_MS)
            std::fprintf(stderr, "[cStoreServerMonitor] the watch came round %u ms after its last "
                                 "loop\n",
                         unsigned(began - loopAt));
        const cNetStatMonitor* status = cNetStatMonitor::_pInstance;
        // Without a status monitor the link counts as up.
        const bool link = status == nullptr || status->isLinkUp();
        if (link != linkWas)
            std::fprintf(stderr, "[cStoreServerMonitor] the link is %s at net time %u ms: %s\n",
                         link ? "up" : "down", unsigned(began),
                         link ? "the watch goes on" : "no packets are read or sent");
        linkWas = link;
        // With the link down the silence check is skipped too, so states stay as they are. Once it
        // returns, pass reads the waiting packets before judging silence.
        if (link)
            self->pass();
        const uint32_t took = netMilliseconds() - began;
        if (took > kLATE_LOOP_MS)
            std::fprintf(stderr, "[cStoreServerMonitor] a pass of the watch took %u ms\n",
                         unsigned(took));
        loopAt = netMilliseconds();
        const int32_t cycle = self->nCycle.load();
        if (cycle > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(cycle));
        else
            std::this_thread::yield();
    }
    return 0;
}

void cStoreServerMonitor::terminate()
{
    bRunning = false;
    if (!_bJobStarted)
        return;
    waitNetJobEnd(&watchJob);
    // Stays true if the job outlasted the wait, so initialize cannot start a second one over the
    // same socket.
    _bJobStarted = watchJob.isInFlight();
}

void cStoreServerMonitor::destroy()
{
    // The wait has to come before the lock: the job's pass takes the same mutex, and holding it
    // here would keep the job from ending.
    terminate();
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    deleteMatchServer();
    delete pSocket;
    pSocket = nullptr;
}

// Reads until the socket has nothing more to give. False means there is no socket, and the
// caller's pass ends there. The lock covers only the read, so other threads can get in between two
// packets.
bool cStoreServerMonitor::receivePackets()
{
    // The spare byte exposes oversized datagrams: they arrive with a length other than kBYTES and
    // processPacket drops them, where an exact buffer would cut them to a plausible size.
    uint8_t buffer[sHostStatus::kBYTES + 1];
    for (;;) {
        cHostEntry from;
        long got = 0;
        {
            std::lock_guard<std::recursive_mutex> lock(_mutex);
            if (pSocket == nullptr)
                return false;
            got = pSocket->receiveFrom(&from, buffer, sizeof(buffer));
        }
        if (got <= 0)
            break;
        processPacket(from, buffer, got);
    }
    return true;
}

void cStoreServerMonitor::pass()
{
    if (!receivePackets())
        return;
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (bMatchServerRunning.load() && pMatchServer != nullptr)
        pMatchServer->execute();
    if (inStartupScene()) {
        ownHost.nStartupMark = 0;
        ownHost.nFlags &= ~sHostStatus::kFLAG_STARTED;
    } else {
        ownHost.nStartupMark = -1;
        ownHost.nFlags |= sHostStatus::kFLAG_STARTED;
    }
    if (nState.load() == STATE_SEARCHING) {
        // Only the result word changes; the search itself goes on, and a box that answers later is
        // still taken.
        if (inStartupScene() && seconds() - nBoxSearchStart > kBOX_SEARCH_S)
            nResult = RESULT_NO_BOX;
        // While searching, this goes out on every pass, not once a second like the records below.
        if (nBroadcast != 0)
            sendOwn(HOST_STATUS_BOX_SEARCH, uint32_t(getReleaseVersionValue()), nBroadcast);
    }
    // Runs before the sends, because it may put the state back to searching and clear the
    // addresses they would use.
    checkHostAlive();
    ownHost.nTime = timeOfDay();
    if (nState.load() == STATE_RUNNING) {
        const int32_t cycle = nCycle.load() > 0 ? nCycle.load() : 1;
        // Passes are counted to get about one round a second: a cycle of 20 ms gives 1000 / 20 =
        // 50 passes. The cycle is read anew each time, since a match changes it.
        if (++_nPassCount >= 1000 / cycle) {
            _nPassCount = 0;
            sendOwn(HOST_STATUS_ALIVE, 0, boxHost.nAddress);
            const int32_t link = nLinkState.load();
            // The pair search goes to the box, not to the partner, whose address is unknown until
            // the box delivers its record.
            if ((link == LINK_LOOKING || link == LINK_COUNTING) && !standalone())
                sendOwn(HOST_STATUS_PAIR_SEARCH, 0, boxHost.nAddress);
            if (link == LINK_COUNTING || link == LINK_LINKED)
                sendOwn(HOST_STATUS_ALIVE, 0, pairHost.nAddress);
        }
    }
}

// Drops the record quietly when there is no socket or the address is 0 or all ones, so callers can
// pass the address of a reset record. They hold the mutex.
void cStoreServerMonitor::send(const sHostStatus& record, uint32_t address, uint16_t port)
{
    if (pSocket == nullptr || address == 0 || address == 0xFFFFFFFFu)
        return;
    cHostEntry to;
    to.set(address, port);
    pSocket->sendTo(to, &record, sHostStatus::kBYTES);
}

// Stamps the shared own record and sends it to the monitor port. Type and value stay in the record
// afterwards, so a later sender has to set whatever it needs.
void cStoreServerMonitor::sendOwn(uint32_t type, uint32_t value, uint32_t address)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    ownHost.nType = type;
    ownHost.nValue = value;
    ownHost.nTime = timeOfDay();
    send(ownHost, address, usPort);
}

// As long as no box address is known, any sender passes; after an announce only the address it
// came from does.
bool cStoreServerMonitor::fromBox(const cHostEntry& sender) const
{
    return boxHost.nAddress == 0 || boxHost.nAddress == 0xFFFFFFFFu
           || sender.address() == boxHost.nAddress;
}

bool cStoreServerMonitor::fromPair(const cHostEntry& sender) const
{
    // Relies on the order of the link values: counting and linked pass, stand-alone and looking do
    // not.
    return nLinkState.load() >= LINK_COUNTING && sender.address() == pairHost.nAddress;
}

// Checks length and validity first, then handles the records that change the state, and last those
// from a partner already known. The announce, the box's denial and a record with foreign magic
// return early, since nothing further applies to them.
void cStoreServerMonitor::processPacket(const cHostEntry& sender, const void* data, long length)
{
    if (data == nullptr || length != sHostStatus::kBYTES)
        return;
    sHostStatus record;
    std::memcpy(&record, data, sizeof(record));
    if (!record.isValid())
        return;
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    const uint32_t type = record.nType;
    const bool boxSeat = record.ucSeat == sHostStatus::kBOX_SEAT;
    // Announces count only while searching, so a second box cannot replace the one in use until
    // that one falls silent.
    if (nState.load() == STATE_SEARCHING && type == HOST_STATUS_BOX_ANNOUNCE) {
        boxHost = record;
        nBoxTimeOffset = seconds() - int64_t(record.nTime);
        nBoxSearchStart = seconds();
        // The address the packet came from replaces what the record says, because fromBox later
        // compares against the sender.
        boxHost.nAddress = sender.address();
        nState = STATE_RUNNING;
        // The local database client follows the box: its address comes from the packet, its port
        // from the settings.
        if (pTorv_db_local_client != nullptr && cSystem::_pInstance != nullptr)
            pTorv_db_local_client->socket._hostEntry.set(
                sender.address(), cSystem::_pInstance->_config._usUserDbServerPortTcp);
        nLinkState = standalone() ? LINK_STANDALONE : LINK_LOOKING;
        return;
    }
    if (type == HOST_STATUS_DENY && record.nValue == sHostStatus::kBOX_DENY_VALUE) {
        if (!fromBox(sender))
            return;
        nState = STATE_FAILED;
        nLinkState = LINK_STANDALONE;
        nResult = RESULT_REFUSED;
        return;
    }
    if (nState.load() == STATE_RUNNING && type == HOST_STATUS_PAIR_SEARCH) {
        if (!fromBox(sender))
            return;
        if (!record.hasMagic()) {
            nState = STATE_FAILED;
            nLinkState = LINK_STANDALONE;
            nResult = RESULT_FOREIGN_MAGIC;
            return;
        }
        // The other seat of the own group: seats 2k-1 and 2k pair up.
        const bool partner = !standalone() && record.cGroup == ownHost.cGroup && record.ucSeat >= 1
                             && record.ucSeat <= 8 && record.ucSeat != ownHost.ucSeat
                             && (record.ucSeat + 1) / 2 == (ownHost.ucSeat + 1) / 2;
        // Seats 3 and 4 both give 2, as (3 + 1) / 2 and 5 / 2, and so pair up; seat 5 gives 3. The
        // record keeps its own address here, because the packet's sender is the box.
        if (partner) {
            pairHost = record;
            nPairTimeOffset = seconds() - int64_t(record.nTime);
            // Repeated searches refresh the record and the clock offset but do not restart the
            // count or undo a link.
            if (nLinkState.load() == LINK_LOOKING) {
                nLinkState = LINK_COUNTING;
                nAliveCount = 0;
            }
        }
    }
    // A query is answered in any state, straight to the address and port it came from instead of
    // the monitor port.
    if (type == HOST_STATUS_QUERY) {
        std::lock_guard<std::recursive_mutex> hold(_mutex);
        ownHost.nType = HOST_STATUS_ALIVE;
        ownHost.nTime = timeOfDay();
        if (pSocket != nullptr)
            pSocket->sendTo(sender, &ownHost, sHostStatus::kBYTES);
    }
    switch (type) {
    case HOST_STATUS_MATCH_MODE:
        if (linked() && fromPair(sender) && record.cGroup == ownHost.cGroup)
            onMatchMode(record.nValue);
        break;
    case HOST_STATUS_LIVECAST_REQUEST:
        if (fromPair(sender))
            onLiveCastRequest(sender, record);
        break;
    case HOST_STATUS_LIVECAST_CTRL:
        if (fromPair(sender))
            onLiveCastCtrl(record.nValue);
        break;
    case HOST_STATUS_ALIVE:
        // The box's alive records need the running state, the partner's need a link that is at
        // least counting.
        if (boxSeat ? (nState.load() == STATE_RUNNING && fromBox(sender)) : fromPair(sender))
            onAlive(sender, record);
        break;
    default:
        break;
    }
}

void cStoreServerMonitor::onAlive(const cHostEntry& sender, const sHostStatus& record)
{
    if (record.ucSeat == sHostStatus::kBOX_SEAT) {
        // The fresh time in this record is what keeps checkHostAlive from declaring the box
        // silent.
        boxHost = record;
        boxHost.nAddress = sender.address();
        return;
    }
    if (record.cGroup != pairHost.cGroup || record.ucSeat != pairHost.ucSeat)
        return;
    // The count rises only while counting and must exceed the limit: with a limit of 3, the fourth
    // alive record makes the link.
    if (nLinkState.load() == LINK_COUNTING && ++nAliveCount > kALIVE_TO_LINK) {
        nLinkState = LINK_LINKED;
        if (nResult.load() == RESULT_PAIR_TIMEOUT)
            nResult = RESULT_NONE;
        // The odd seat of a pair hosts the match server. The old one goes first, because deleting
        // it also clears bPrimarySeat.
        if ((ownHost.ucSeat & 1) != 0) {
            deleteMatchServer();
            pMatchServer = new cStoreMatchServer;
            bPrimarySeat = true;
        }
    }
    pairHost = record;
}

void cStoreServerMonitor::resetBox()
{
    boxHost.init();
    // With address 0 send drops records for the box, and fromBox accepts the next one that
    // announces itself.
    boxHost.nAddress = 0;
}

void cStoreServerMonitor::resetPair()
{
    pairHost.init();
    pairHost.nAddress = 0;
}

// Compares the last record times with our clock. Losing the box drops the pair as well and starts
// the search over; losing only the partner sends the link back to looking.
void cStoreServerMonitor::checkHostAlive()
{
    const int64_t t = seconds();
    // Only a box once found can fall silent; while searching there is none to lose.
    if (nState.load() == STATE_RUNNING && silence(t, nBoxTimeOffset, boxHost.nTime) > kSILENCE_S) {
        // The box's clock against ours since its announce: a silent box, or one whose clock
        // stepped, looks the same here; the line tells them apart afterwards.
        std::fprintf(stderr,
                     "[cStoreServerMonitor] the box was silent for %lld s (its last time %u, ours %lld, "
                     "their distance at its announce %lld): searching again\n",
                     static_cast<long long>(silence(t, nBoxTimeOffset, boxHost.nTime)),
                     unsigned(boxHost.nTime), static_cast<long long>(t),
                     static_cast<long long>(nBoxTimeOffset));
        nState = STATE_SEARCHING;
        nLinkState = standalone() ? LINK_STANDALONE : LINK_LOOKING;
        resetBox();
        resetPair();
        nBoxSearchStart = t;
        // Only a lost box removes the match server here; after a lost partner it remains until
        // onAlive replaces it at the next link.
        if ((ownHost.ucSeat & 1) != 0)
            deleteMatchServer();
        return;
    }
    if (nLinkState.load() >= LINK_COUNTING && !standalone()
        && silence(t, nPairTimeOffset, pairHost.nTime) > kSILENCE_S) {
        nLinkState = LINK_LOOKING;
        resetPair();
    }
}

uint32_t cStoreServerMonitor::getOwnAddress()
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return ownHost.nAddress;
}

uint32_t cStoreServerMonitor::getPairAddress()
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return pairHost.nAddress;
}

// Only the pair link ends: the state is untouched, so alive records to the box go on.
void cStoreServerMonitor::forceStandAloneMode()
{
    nLinkState = LINK_STANDALONE;
}

bool cStoreServerMonitor::isPrimarySeat()
{
    return nState.load() == STATE_RUNNING && linked() && bPrimarySeat.load();
}

// Called with the mutex held. Logins are limited to the two seats' addresses as they stand now, so
// the pair record must be filled first. If the start fails, the running flag and the cycle keep
// their values.
void cStoreServerMonitor::startMatchServer(int32_t starter)
{
    if (pMatchServer == nullptr)
        return;
    pMatchServer->nPort = usMatchPort;
    pMatchServer->allowedLogin[0] = ownHost.nAddress;
    pMatchServer->allowedLogin[1] = pairHost.nAddress;
    if (pMatchServer->start(cStoreMatchServer::SERVER_STARTER(starter)) == 0)
        return;
    bMatchServerRunning = true;
    // The server advances once per pass, so its pace depends on this cycle.
    nCycle = kMATCH_CYCLE_MS;
}

// Shuts the server down but keeps the object, so the next match mode request can start it again.
void cStoreServerMonitor::stopMatchServer()
{
    if (pMatchServer != nullptr)
        pMatchServer->shutdown();
    bMatchServerRunning = false;
    nCycle = kCYCLE_MS;
}

// Unlike a stop, this also gives up the primary role and forgets both seats' match mode requests.
void cStoreServerMonitor::deleteMatchServer()
{
    if (pMatchServer != nullptr) {
        pMatchServer->shutdown();
        delete pMatchServer;
        pMatchServer = nullptr;
    }
    bMatchServerRunning = false;
    bPrimarySeat = false;
    nMatchModeFlags = 0;
    nCycle = kCYCLE_MS;
}

// The primary seat keeps one bit per seat and runs the server while either is set: own request 1,
// the other's too 3, own withdrawn 2 and still running, the other's withdrawn 0 and stopped. The
// other seat only sends its wish to the partner.
void cStoreServerMonitor::setEnableStoreMatchMode(bool on)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (isPrimarySeat()) {
        if (on) {
            if (nMatchModeFlags == 0)
                startMatchServer(cStoreMatchServer::STARTER_PRIMARY);
            nMatchModeFlags |= 1u;
            return;
        }
        nMatchModeFlags &= ~1u;
        if (nMatchModeFlags == 0)
            stopMatchServer();
        return;
    }
    if (pairHost.nAddress != 0 && pairHost.nAddress != 0xFFFFFFFFu)
        sendOwn(HOST_STATUS_MATCH_MODE, on ? 1u : 0u, pairHost.nAddress);
}

void cStoreServerMonitor::onMatchMode(uint32_t value)
{
    if (!bPrimarySeat.load())
        return;
    // The partner's wish is bit 2. Values other than 0 and 1 change nothing.
    if (value == 1) {
        if (nMatchModeFlags == 0)
            startMatchServer(cStoreMatchServer::STARTER_OTHER);
        nMatchModeFlags |= 2u;
        return;
    }
    if (value == 0) {
        nMatchModeFlags &= ~2u;
        if (nMatchModeFlags == 0)
            stopMatchServer();
    }
}

void cStoreServerMonitor::requestLiveCasting(const cNetLiveRaceInfo& info)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (!linked())
        return;
    nLiveCastRole = LIVECAST_CASTER;
    setLiveRaceInfo(info);
    bLiveInfoReceived = false;
    ownHost.nType = HOST_STATUS_LIVECAST_REQUEST;
    ownHost.nTime = timeOfDay();
    // The description goes into a copy, so it does not stay in the payload of the own record and
    // travel with every later one.
    sHostStatus request = ownHost;
    std::memcpy(request.payload, &info, sizeof(info));
    send(request, pairHost.nAddress, usPort);
}

// Takes the request only in attract and with a sound description. Acceptance sends nothing here:
// the game sees bLiveInfoReceived and answers through sendLiveCastingCtrl. Only a refusal goes out
// at once.
void cStoreServerMonitor::onLiveCastRequest(const cHostEntry& sender, const sHostStatus& record)
{
    ownHost.nType = HOST_STATUS_LIVECAST_CTRL;
    cNetLiveRaceInfo info;
    std::memcpy(&info, record.payload, sizeof(info));
    if (inAttract() && info.isSound(courseCount())) {
        setLiveRaceInfo(info);
        bLiveInfoReceived = true;
        nLiveCastRole = LIVECAST_VIEWER;
        return;
    }
    ownHost.nValue = LIVECAST_VIEWER_REFUSE;
    ownHost.nTime = timeOfDay();
    send(ownHost, sender.address(), usPort);
    bLiveInfoReceived = false;
}

void cStoreServerMonitor::sendLiveCastingCtrl(CMD_LIVECAST_CTRL code)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    // A request can be accepted while the pair is still being counted, before anything can be
    // sent to it: a viewer's answer that did not go out keeps its flag, so that it is sent again
    // once the link stands.
    const bool sent = linked();
    if (sent)
        sendOwn(HOST_STATUS_LIVECAST_CTRL, code, pairHost.nAddress);
    const int32_t role = nLiveCastRole.load();
    if (sent && role == LIVECAST_VIEWER
        && (code == LIVECAST_VIEWER_READY || code == LIVECAST_VIEWER_STOPPED))
        bLiveInfoReceived = false;
    // The caster's role ends even if the message could not be sent.
    if (role == LIVECAST_CASTER && code == LIVECAST_END)
        nLiveCastRole = LIVECAST_NONE;
}

// Completes the handshake: the viewer's ready makes the caster send start, and each side sets
// bLiveCasting at its own step. A code that does not fit the current role is ignored, as is any
// code without a role.
void cStoreServerMonitor::onLiveCastCtrl(uint32_t code)
{
    const int32_t role = nLiveCastRole.load();
    if (role == LIVECAST_CASTER) {
        if (code == LIVECAST_VIEWER_READY) {
            sendOwn(HOST_STATUS_LIVECAST_CTRL, LIVECAST_START, pairHost.nAddress);
            bLiveCasting = true;
        } else if (code == LIVECAST_VIEWER_STOPPED) {
            nLiveCastRole = LIVECAST_NONE;
            bLiveCasting = false;
        }
        return;
    }
    if (role == LIVECAST_VIEWER) {
        if (code == LIVECAST_START) {
            bLiveCasting = true;
        } else if (code == LIVECAST_END) {
            nLiveCastRole = LIVECAST_NONE;
            bLiveCasting = false;
            bLiveInfoReceived = false;
        }
    }
}
