/*
 * Moves tagged datagrams between the network and registered watchers. The loop in watchThread
 * calls pollOnce, which checks the header, finds the watcher by tag and runs its notify with the
 * watch mutex held; a kept packet then waits in a single slot or a ring until getData takes it.
 * Outgoing packets leave directly on the caller's thread. initialize comes before create and
 * addWatcher, since it empties the watcher map, and the job must be stopped before the sockets are
 * replaced or deleted, because pollOnce uses pRecvSocket without a lock.
 */
#include "net/cUDPClient.h"

#include <arpa/inet.h>
#include <sched.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "app/cJobThread.h"
#include "app/cRingQueueBuffer.h"
#include "cabinet/cSystem.h"
#include "core/nuvoset/ByteOrder.h"
#include "net/cNetClock.h"
#include "net/cNetStatMonitor.h"
#include "net/cUDPSocket.h"

// ---------------------------------------------------------------------------------------------
// cUDPNotifier

cUDPNotifier::cUDPNotifier(uint16_t tag, int32_t dataSize)
    : nTag(tag), nDataSize(dataSize < 0 ? 0 : dataSize)
{
}

cUDPNotifier::~cUDPNotifier()
{
    delete[] _pData;
}

void cUDPNotifier::init()
{
    std::lock_guard<std::mutex> lock(_mutex);
    // The slot is allocated once and kept when the watcher is registered again. If the allocation
    // fails, or nDataSize is 0, there is no slot: onReceive still sees each packet, but getData
    // returns false.
    if (_pData == nullptr && nDataSize > 0)
        _pData = new (std::nothrow) uint8_t[size_t(nDataSize)]();
    // Drops a packet left unread from an earlier registration.
    _bHasData = false;
}

uint32_t cUDPNotifier::notify(const void* record, long length)
{
    if (record == nullptr || length < 0)
        return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(record);
    std::memcpy(&_current, bytes, sizeof _current);
    _nCurrentLength = length;
    const uint8_t* packet = bytes + sizeof(sUDPReceiveRecord);
    const uint32_t stamp =
        length >= UDP_HEADER::kBYTES ? nuvo::loadLE<uint32_t>(packet + UDP_HEADER::kSTAMP) : 0;
    // onReceive runs before _mutex is taken, so an override may call getData without locking
    // itself out.
    if (!onReceive(packet)) {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_pData != nullptr) {
            // A short datagram leaves the rest of the slot zero, never stale bytes.
            const long copied = length < nDataSize ? length : nDataSize;
            // With nDataSize 48, a 40-byte datagram gives 40 copied bytes and 8 zeros, and a
            // 60-byte one is cut to 48. A packet not yet fetched is overwritten.
            std::memcpy(_pData, packet, size_t(copied));
            std::memset(_pData + copied, 0, size_t(nDataSize - copied));
            _bHasData = true;
        }
    }
    // Updated for consumed packets too, so the stamp can be newer than the packet in the slot.
    nLastStamp.store(stamp, std::memory_order_relaxed);
    return stamp;
}

bool cUDPNotifier::onReceive(const void* packet)
{
    (void)packet;
    return false;
}

// Hands each packet out once. The full nDataSize bytes are written whatever the datagram's length
// was, so dst must have room for them.
bool cUDPNotifier::getData(void* dst)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_bHasData || _pData == nullptr || dst == nullptr)
        return false;
    std::memcpy(dst, _pData, size_t(nDataSize));
    _bHasData = false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// cUDPWatcher

cUDPWatcher::cUDPWatcher(uint16_t tag, int32_t dataSize) : cUDPNotifier(tag, dataSize) {}

cUDPWatcher::~cUDPWatcher()
{
    delete pQueue;
}

// nQueueDepth counts only when the ring is first made, so it has to be set before the first
// addWatcher. A later registration finds the old ring with whatever is still queued in it.
void cUDPWatcher::init()
{
    if (pQueue == nullptr)
        pQueue = new (std::nothrow) cRingQueueBuffer(nDataSize, nQueueDepth);
}

uint32_t cUDPWatcher::notify(const void* record, long length)
{
    if (record == nullptr || length < 0)
        return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(record);
    std::memcpy(&_current, bytes, sizeof _current);
    _nCurrentLength = length;
    const uint8_t* packet = bytes + sizeof(sUDPReceiveRecord);
    const uint32_t stamp =
        length >= UDP_HEADER::kBYTES ? nuvo::loadLE<uint32_t>(packet + UDP_HEADER::kSTAMP) : 0;
    // The ring refuses a packet longer than its slots.
    if (!onReceive(packet) && pQueue != nullptr && pQueue->add(packet, length) >= 0) {
        // Reached only for packets that entered the ring; consumed or refused ones change nothing
        // but nLastStamp.
        nLastReceiveTime.store(_current.clock, std::memory_order_relaxed);
        // The release order comes after the ring write and the time store, so a thread that reads
        // the new count with acquire order also sees that receive time.
        nQueuedCount.fetch_add(1, std::memory_order_release);
    }
    nLastStamp.store(stamp, std::memory_order_relaxed);
    return stamp;
}

bool cUDPWatcher::getData(void* dst)
{
    return pQueue != nullptr && pQueue->get(dst);
}

bool cUDPWatcher::peekData(void* dst)
{
    return pQueue != nullptr && pQueue->read(dst);
}

// ---------------------------------------------------------------------------------------------
// cUDPClient

cUDPClient::cUDPClient() = default;

cUDPClient::~cUDPClient()
{
    // The job has to be gone before the map is cleared and the members die, as it may be inside a
    // dispatch.
    destroy();
    std::lock_guard<std::mutex> lock(_watchMutex);
    _watchers.clear();
}

// The 32-bit value wraps about every 49.7 days, so intervals are to be taken by unsigned
// subtraction.
uint32_t cUDPClient::clock()
{
    return netMilliseconds();
}

int cUDPClient::initialize()
{
    waitWatchJob();
    closeSockets();
    {
        std::lock_guard<std::mutex> lock(_watchMutex);
        _watchers.clear();
    }
    bRunning.store(true);
    nPollInterval = kPOLL_INTERVAL_MS;
    bRegSendReplied = false;
    bRegRecvReplied = false;
    nRegReplyCount = 0;
    nRegReplyTimeSum = 0;
    bSentSinceCheck = false;
    nLastSendTime = 0;
    nKeepAliveCount = 0;
    nLastRecvStamp.store(0);
    return 1;
}

// Callers stop the watch job first. The null pointers afterwards make later sends fail with -1 and
// pollOnce return false.
void cUDPClient::closeSockets()
{
    delete pSendSocket;
    delete pRecvSocket;
    pSendSocket = nullptr;
    pRecvSocket = nullptr;
}

int cUDPClient::create(const cHostEntry& server, const cHostEntry& second)
{
    // A second create would leave a watch job reading a socket about to be replaced.
    waitWatchJob();
    closeSockets();
    serverHost = server;
    setLastSender(second);
    setPeerHost(server);

    pSendSocket = new cUDPSocket;
    pRecvSocket = new cUDPSocket;
    // An override from 0 to 65535 wins, and 0 lets the system pick a free port. A value outside
    // that range, such as -1 or 70000, falls back to the rule.
    const uint16_t port = nReceivePortOverride >= 0 && nReceivePortOverride <= 0xFFFF
                              ? uint16_t(nReceivePortOverride)
                              : receivePortFor(server.port());
    // open answers true on failure, bindTo true on success, hence the mixed signs.
    if (pSendSocket->open() || pRecvSocket->open() || !pRecvSocket->bindTo(port, nBindAddress)) {
        std::fprintf(stderr, "[cUDPClient] sockets not ready (receive port %u)\n",
                     unsigned(port));
        closeSockets();
        return 0;
    }
    cJobThread* queue = cJobThread::_pInstance;
    if (queue == nullptr) {
        std::fprintf(stderr, "[cUDPClient] no job queue: nothing received\n");
        return 0;
    }
    // waitWatchJob has cleared this flag; left false, the loop would end at its first test. The
    // job is filled in completely before addJob, since it may start at once.
    bRunning.store(true);
    watchJob.reset();
    watchJob.callback = &cUDPClient::watchThread;
    watchJob.userData = this;
    const int queued = queue->addJob(&watchJob);
    _bJobStarted = queued != 0;
    return queued;
}

uint16_t cUDPClient::receivePortFor(uint16_t serverPort)
{
    const cSystem* machine = cSystem::_pInstance;
    if (machine == nullptr || machine->_ucFixedPort != 0)
        return serverPort;
    // Seat 3 gives 10000 + 16 x 3 = 10048 and seat 8 gives 10128; a seat outside 0 to 8 counts as
    // seat 0 and gives 10000.
    int32_t seat = machine->getSeatNumber();
    if (seat < 0 || seat > 8)
        seat = 0;
    return uint16_t(kSEAT_PORT_BASE + kSEAT_PORT_STEP * seat);
}

bool cUDPClient::rebindReceiveSocket(uint16_t port)
{
    // Remembered now because waitWatchJob clears _bJobStarted.
    const bool restart = _bJobStarted;
    waitWatchJob();
    delete pRecvSocket;
    pRecvSocket = new cUDPSocket;
    const bool bound = !pRecvSocket->open() && pRecvSocket->bindTo(port, nBindAddress);
    if (!bound) {
        delete pRecvSocket;
        pRecvSocket = nullptr;
    }
    // The job is queued again even when the bind failed; pollOnce then finds no socket and the
    // loop merely idles. A job that was not started before stays stopped.
    if (restart && cJobThread::_pInstance != nullptr && watchJob.reset()) {
        bRunning.store(true);
        _bJobStarted = cJobThread::_pInstance->addJob(&watchJob) != 0;
    }
    return bound;
}

// Returns only when the job is no longer in flight. It must not be called from the watch thread,
// which would wait for itself, nor with the watch mutex held, which the job may need to finish its
// pass.
void cUDPClient::waitWatchJob()
{
    bRunning.store(false);
    if (!_bJobStarted)
        return;
    // The job leaves its loop within one poll interval; a job still queued is taken back.
    if (cJobThread::_pInstance != nullptr)
        cJobThread::_pInstance->cancelJob(&watchJob);
    while (watchJob.isInFlight())
        std::this_thread::sleep_for(std::chrono::milliseconds(kPOLL_INTERVAL_MS));
    _bJobStarted = false;
}

void cUDPClient::destroy()
{
    waitWatchJob();
    closeSockets();
}

void cUDPClient::terminate()
{
    waitWatchJob();
}

long cUDPClient::send(void* packet, long length, const cHostEntry* host)
{
    if (packet == nullptr || host == nullptr || length < UDP_HEADER::kBYTES)
        return -1;
    const cNetStatMonitor* monitor = cNetStatMonitor::_pInstance;
    // With the link down the packet is left unstamped and the send statistics stay as they were.
    if (monitor != nullptr && !monitor->isLinkUp())
        return 0;
    if (pSendSocket == nullptr)
        return -1;
    // The subtraction is modulo 2^32: clock 1000 with time base 1500 gives 4294966796, and a
    // receiver adding the same base gets 1000 back.
    const uint32_t now = clock();
    nuvo::storeLE<uint32_t>(static_cast<uint8_t*>(packet) + UDP_HEADER::kSTAMP,
                            now - uint32_t(nTimeBase));
    bSentSinceCheck = true;
    nLastSendTime = now;
    return pSendSocket->sendTo(*host, packet, length);
}

long cUDPClient::receiverSend(const cHostEntry* host, const void* packet, long length)
{
    if (packet == nullptr || host == nullptr || length < UDP_HEADER::kBYTES
        || pRecvSocket == nullptr)
        return -1;
    // The stamp goes into the caller's own buffer despite the const parameter, so the packet must
    // lie in writable memory.
    uint8_t* bytes = static_cast<uint8_t*>(const_cast<void*>(packet));
    nuvo::storeLE<uint32_t>(bytes + UDP_HEADER::kSTAMP, clock() - uint32_t(nTimeBase));
    return pRecvSocket->sendTo(*host, packet, length);
}

long cUDPClient::send_KeepAlive(const cHostEntry* host, uint32_t id)
{
    if (host == nullptr || pSendSocket == nullptr)
        return -1;
    uint8_t packet[UDP_HEADER::kBYTES] = {};
    nuvo::storeLE<uint16_t>(packet + UDP_HEADER::kTAG, kTAG_KEEP_ALIVE);
    nuvo::storeLE<uint16_t>(packet + UDP_HEADER::kSIZE, uint16_t(UDP_HEADER::kBYTES));
    nuvo::storeLE<uint32_t>(packet + UDP_HEADER::kSENDER, id);
    nuvo::storeLE<uint32_t>(packet + UDP_HEADER::kRECEIVER, id);
    // The send time moves on, but bSentSinceCheck is left alone, so a keep-alive does not count as
    // ordinary traffic. The stamp field stays 0.
    nLastSendTime = clock();
    nKeepAliveCount.fetch_add(1);
    return pSendSocket->sendTo(*host, packet, UDP_HEADER::kBYTES);
}

bool cUDPClient::sendFirstPacket(uint32_t id)
{
    if (pRecvSocket == nullptr)
        return false;
    uint8_t packet[kFIRST_PACKET_BYTES] = {};
    nuvo::storeLE<uint16_t>(packet + UDP_HEADER::kTAG, kTAG_PING);
    nuvo::storeLE<uint16_t>(packet + UDP_HEADER::kSIZE, uint16_t(kFIRST_PACKET_BYTES));
    nuvo::storeLE<uint32_t>(packet + UDP_HEADER::kSENDER, id);
    nuvo::storeLE<uint32_t>(packet + UDP_HEADER::kRECEIVER, id);
    // A copy taken under the mutex, so that the send itself runs without holding it.
    const cHostEntry peer = getPeerHost();
    return pRecvSocket->sendTo(peer, packet, kFIRST_PACKET_BYTES) == kFIRST_PACKET_BYTES;
}

long cUDPClient::sendRegistration(cUDPSocket* socket, const cHostEntry& host, uint32_t id,
                                  uint16_t kind, uint32_t time)
{
    if (socket == nullptr)
        return -1;
    // The zero fill also covers the stamp and the reply bits at offset 18, which a request leaves
    // at 0.
    uint8_t packet[kREGISTRATION_BYTES] = {};
    nuvo::storeLE<uint16_t>(packet + UDP_HEADER::kTAG, kTAG_REGISTRATION);
    nuvo::storeLE<uint16_t>(packet + UDP_HEADER::kSIZE, uint16_t(kREGISTRATION_BYTES));
    nuvo::storeLE<uint32_t>(packet + UDP_HEADER::kSENDER, id);
    nuvo::storeLE<uint32_t>(packet + UDP_HEADER::kRECEIVER, id);
    nuvo::storeLE<uint16_t>(packet + kREGISTRATION_KIND, kind);
    nuvo::storeLE<uint32_t>(packet + kREGISTRATION_TIME, time);
    return socket->sendTo(host, packet, kREGISTRATION_BYTES);
}

bool cUDPClient::sendRegistrationSend(uint32_t id)
{
    return sendRegistration(pSendSocket, serverHost, id, 1, clock()) == kREGISTRATION_BYTES;
}

bool cUDPClient::sendRegistrationRecv(uint32_t id)
{
    return sendRegistration(pRecvSocket, serverHost, id, 2, clock()) == kREGISTRATION_BYTES;
}

bool cUDPClient::sendHolePunching_SV(uint32_t id)
{
    // Sent from the receive socket, so the other side sees the bound receive port as the source.
    return sendRegistration(pRecvSocket, getLastSender(), id, 2, 0) == kREGISTRATION_BYTES;
}

cHostEntry cUDPClient::getLastSender()
{
    std::lock_guard<std::mutex> lock(_watchMutex);
    return _lastSender;
}

void cUDPClient::setLastSender(const cHostEntry& host)
{
    std::lock_guard<std::mutex> lock(_watchMutex);
    _lastSender = host;
}

// Compares addresses only, both in network order; the port is ignored. It takes no lock because
// onReceive already runs under the watch mutex, which is not recursive: calling getPeerHost there
// would deadlock.
bool cUDPClient::isKnownSenderLocked(uint32_t address) const
{
    return (_peerHost.isSet() && _peerHost._addr.sin_addr.s_addr == address)
           || (serverHost.isSet() && serverHost._addr.sin_addr.s_addr == address);
}

cUDPNotifier* cUDPClient::addWatcher(cUDPNotifier* w)
{
    if (w == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(_watchMutex);
    if (_watchers.count(w->nTag) != 0)
        return nullptr;
    // Storage is made before the entry becomes visible to a dispatch. A watcher refused for a
    // taken tag never gets this far.
    w->init();
    _watchers[w->nTag] = w;
    return w;
}

bool cUDPClient::removeWatcher(cUDPNotifier* w)
{
    if (w == nullptr)
        return false;
    // Waits for a dispatch in progress to end, which is why a watcher must not remove itself from
    // onReceive.
    std::lock_guard<std::mutex> lock(_watchMutex);
    return _watchers.erase(w->nTag) != 0;
}

void cUDPClient::setPeerHost(const cHostEntry& host)
{
    std::lock_guard<std::mutex> lock(_watchMutex);
    _peerHost = host;
}

cHostEntry cUDPClient::getPeerHost()
{
    std::lock_guard<std::mutex> lock(_watchMutex);
    return _peerHost;
}

uint16_t cUDPClient::receivePort() const
{
    return pRecvSocket != nullptr ? pRecvSocket->localPort() : 0;
}

bool cUDPClient::pollOnce()
{
    if (pRecvSocket == nullptr)
        return false;
    // The datagram is read in behind the space for the record, so both reach notify as one block
    // without copying the payload.
    uint8_t* datagram = _buffer + sizeof(sUDPReceiveRecord);
    cHostEntry from;
    const long count = pRecvSocket->receiveFrom(&from, datagram, kMAX_DATAGRAM);
    if (count <= 0)
        return false;
    // Not a packet: shorter than a header, or than its own size field says.
    if (count < UDP_HEADER::kBYTES)
        return true;
    const uint16_t tag = nuvo::loadLE<uint16_t>(datagram + UDP_HEADER::kTAG);
    const uint16_t size = nuvo::loadLE<uint16_t>(datagram + UDP_HEADER::kSIZE);
    const uint32_t stamp = nuvo::loadLE<uint32_t>(datagram + UDP_HEADER::kSTAMP);
    // A datagram of 32 bytes whose size field says 40 is dropped, while one that says 24 passes
    // and notify gets the full count of 32. Dropped datagrams still return true, so the loop goes
    // straight on to the next.
    if (count < long(size))
        return true;
    {
        std::lock_guard<std::mutex> lock(_watchMutex);
        // Set for any well-formed datagram, even when no watcher holds its tag.
        _lastSender = from;
        auto found = _watchers.find(tag);
        if (found != _watchers.end() && found->second != nullptr) {
            sUDPReceiveRecord record;
            record.address = from._addr.sin_addr.s_addr;
            record.port = from._addr.sin_port;
            record.size = size;
            record.clock = clock();
            std::memcpy(_buffer, &record, sizeof record);
            found->second->notify(_buffer, count);
        }
    }
    nLastRecvStamp.store(stamp, std::memory_order_relaxed);
    return true;
}

int32_t cUDPClient::watchThread(cJobDesc* job)
{
    cUDPClient* client = static_cast<cUDPClient*>(job->userData);
    // Either signal ends the loop: bRunning, cleared by waitWatchJob, or a stop request on the job
    // itself.
    while (client->bRunning.load() && !job->isStopRequested()) {
        // A burst is read without pauses: with three datagrams waiting, three passes run back to
        // back, and only the fourth, finding nothing, sleeps or yields.
        if (client->pollOnce())
            continue;
        if (client->nPollInterval > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(client->nPollInterval));
        else
            sched_yield();
    }
    return 0;
}
