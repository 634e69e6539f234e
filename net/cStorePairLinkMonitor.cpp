/*
 * Links this cabinet with one fixed destination by a search, accept and acknowledge exchange, then
 * watches that the other side keeps talking. The preparation step fills the records, binds the
 * socket and creates the match server on seat 1; the inherited job then calls pass repeatedly.
 * Each pass first hands waiting packets to processPacket, which moves the state words, and then
 * sends searches or alive records according to those words. Records, socket and match server are
 * shared with other threads under the inherited recursive mutex, so a method holding it may call
 * sendType.
 */
#include "net/cStorePairLinkMonitor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cabinet/cSystem.h"
#include "net/cNetClock.h"
#include "net/cSocket.h"
#include "net/cStoreMatch.h"
#include "net/cUDPSocket.h"

cStorePairLinkMonitor::cStorePairLinkMonitor()
{
    usPort = 13345;
}

int cStorePairLinkMonitor::preparePairLink()
{
    const cSystem* machine = cSystem::_pInstance;
    if (machine == nullptr)
        return 0;
    const cConfig& config = machine->_config;
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    nState = STATE_SEARCHING;
    nLinkState = LINK_STANDALONE;
    // Seat 0 has no partner: it counts as running at once, and the 0 returned here keeps
    // initialize from starting the job.
    if (config._nSeatNumber == 0) {
        nState = STATE_RUNNING;
        return 0;
    }
    // Only kPORT and 0 give way to the settings; any other port set beforehand is kept.
    if (usPort == kPORT || usPort == 0)
        usPort = config._usStoreNetmonitorPort;
    ownHost.init();
    pairHost.init();
    boxHost.init();
    ownHost.nAddress = nBindAddress != 0 ? nBindAddress : cSocket::_localHostEntry.address();
    ownHost.nFlags = 0;
    ownHost.usPlaceId = 0;
    ownHost.ucSeat = uint8_t(config._nSeatNumber);
    ownHost.cGroup = 'Z';
    ownHost.setSerial(machine->getSerialId());
    pairHost.nAddress = destination.address();
    delete pSocket;
    pSocket = new cUDPSocket;
    if (pSocket->open() || !pSocket->bindTo(usPort, nBindAddress)) {
        std::fprintf(stderr, "[cStorePairLinkMonitor] port %u could not be bound\n", usPort);
        delete pSocket;
        pSocket = nullptr;
        nState = STATE_FAILED;
        return 0;
    }
    if (ownHost.ucSeat == 1) {
        // The order matters: deleteMatchServer also clears bPrimarySeat, so the flag has to be set
        // after it.
        deleteMatchServer();
        pMatchServer = new cStoreMatchServer;
        bPrimarySeat = true;
    }
    nLinkState = LINK_LOOKING;
    nPairingTries = 0;
    // Dating the last search one interval back makes the first pass send a search at once.
    nLastPairingSend = netMilliseconds() - kPAIRING_MS;
    return 1;
}

int cStorePairLinkMonitor::initialize()
{
    // The job test comes first because preparation deletes the socket that a running job reads.
    if (_bJobStarted || preparePairLink() == 0)
        return 0;
    return startJob();
}

void cStorePairLinkMonitor::setAcceptPairingMode()
{
    // With the state already running, pass no longer counts tries, so the search goes on without a
    // timeout result, and a seat conflict leaves the link looking instead of failed.
    nState = STATE_RUNNING;
    nLinkState = LINK_LOOKING;
}

void cStorePairLinkMonitor::forceStandAloneMode()
{
    nLinkState = LINK_STANDALONE;
    nState = STATE_RUNNING;
}

bool cStorePairLinkMonitor::isPrimarySeat()
{
    return linked() && ownHost.ucSeat == 1;
}

void cStorePairLinkMonitor::sendType(uint32_t type, uint32_t value)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    ownHost.nType = type;
    ownHost.nValue = value;
    ownHost.nTime = timeOfDay();
    if (pSocket != nullptr && destination.isSet())
        pSocket->sendTo(destination, &ownHost, sHostStatus::kBYTES);
}

void cStorePairLinkMonitor::processPacket(const cHostEntry& sender, const void* data, long length)
{
    if (data == nullptr || length != sHostStatus::kBYTES || !destination.isSet()
        || sender.address() != destination.address())
        return;
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    std::memcpy(&pairHost, data, sizeof(pairHost));
    // Sends go to the destination whatever the record says of itself.
    pairHost.nAddress = destination.address();
    const uint32_t type = pairHost.nType;
    switch (type) {
    case HOST_STATUS_PAIR_SEARCH:
        // Both cabinets claim the same seat. A monitor still searching fails for good; one already
        // running keeps looking, so that a corrected partner can still link.
        if (pairHost.ucSeat == ownHost.ucSeat) {
            sendType(HOST_STATUS_DENY, 0);
            nResult = RESULT_REFUSED;
            if (nState.load() == STATE_RUNNING) {
                nLinkState = LINK_LOOKING;
            } else {
                nState = STATE_FAILED;
                nLinkState = LINK_STANDALONE;
            }
        } else {
            sendType(HOST_STATUS_PAIR_ACCEPT, 0);
            nLinkState = LINK_COUNTING;
        }
        break;
    case HOST_STATUS_PAIR_ACCEPT:
    case HOST_STATUS_ACCEPT_ACK:
        nState = STATE_RUNNING;
        nLinkState = LINK_LINKED;
        nResult = RESULT_NONE;
        // Our clock minus theirs, so that pass can compare times from two clocks that differ.
        nPairTimeOffset = int64_t(timeOfDay()) - int64_t(pairHost.nTime);
        // Only an accept is answered, and an acknowledgement is not, so the exchange ends after
        // search, accept and acknowledgement.
        if (type == HOST_STATUS_PAIR_ACCEPT)
            sendType(HOST_STATUS_ACCEPT_ACK, 0);
        else
            nPairingTries = 0;
        break;
    case HOST_STATUS_MATCH_MODE:
        onMatchMode(pairHost.nValue);
        break;
    case HOST_STATUS_LIVECAST_REQUEST:
        onLiveCastRequest(sender, pairHost);
        break;
    case HOST_STATUS_LIVECAST_CTRL:
        onLiveCastCtrl(pairHost.nValue);
        break;
    default:
        break;
    }
}

void cStorePairLinkMonitor::pass()
{
    if (!receivePackets())
        return;
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (bMatchServerRunning.load() && pMatchServer != nullptr)
        pMatchServer->execute();
    const uint32_t now = netMilliseconds();
    if (nLinkState.load() == LINK_LOOKING && now - nLastPairingSend >= kPAIRING_MS) {
        nLastPairingSend = now;
        sendType(HOST_STATUS_PAIR_SEARCH, 0);
        // Tries count only while searching. The 16th search makes 16 > 15 and reports the timeout,
        // but the link stays at looking, so searches continue and a late partner can still link.
        if (nState.load() == STATE_SEARCHING && ++nPairingTries > kPAIRING_TRIES) {
            nState = STATE_RUNNING;
            nResult = RESULT_PAIR_TIMEOUT;
        }
    }
    ownHost.nTime = timeOfDay();
    if (linked()) {
        const int32_t cycle = nCycle.load() > 0 ? nCycle.load() : 1;
        if (++_nPassCount >= 1000 / cycle) {
            _nPassCount = 0;
            sendType(HOST_STATUS_PAIR_ALIVE, 0);
        }
        // With our clock at 1000 and theirs at 940 the offset is 60. If nothing newer arrives, at
        // 1011 the sum is 1011 - 60 - 940 = 11, above 10, and the search resumes.
        if (int64_t(timeOfDay()) - nPairTimeOffset - int64_t(pairHost.nTime) > kPAIR_SILENCE_S)
            nLinkState = LINK_LOOKING;
    }
}
