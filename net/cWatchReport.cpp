/*
 * Finds the shop's download fetcher by broadcast, then polls it and checks the transfer reports it
 * returns. execute() limits the pace and step() does one exchange according to the state, reading
 * an answer no earlier than the step after the poll that asked for it. Too many unanswered polls
 * lead back to the search through restart(), and a socket that cannot be opened turns everything
 * off until initialize() is called again.
 */
#include "net/cWatchReport.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

#include "net/cUDPSocket.h"

namespace {

const uint32_t kSHOP_NETWORK_MASK = 0xFFFFFF00u; // a fixed /24 shop subnet
const uint8_t kPOLL_BYTE = 1;

uint32_t bigEndian32(const uint8_t* at)
{
    // Each byte is widened before the shift; as a plain int, a first byte of 128 or more would
    // overflow at 24 bits.
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}

bool localClock(time_t* now)
{
    *now = std::time(nullptr);
    return true;
}

} // namespace

bool parseStoreNetwork(const char* text, uint32_t* network)
{
    if (!text || !*text)
        return false;
    const char* slash = std::strchr(text, '/');
    if (!slash || std::strcmp(slash, "/24") != 0)
        return false;
    char dotted[16];
    const size_t length = size_t(slash - text);
    // The buffer holds the longest dotted address, 15 characters, and its terminator.
    if (length == 0 || length >= sizeof dotted)
        return false;
    std::memcpy(dotted, text, length);
    dotted[length] = '\0';
    in_addr address;
    if (inet_pton(AF_INET, dotted, &address) != 1)
        return false;
    *network = ntohl(address.s_addr) & kSHOP_NETWORK_MASK;
    return true;
}

bool sQuarnetTransReport::parse(const uint8_t* bytes, size_t length)
{
    // This one check covers all the fixed offsets read below, the highest being 42.
    if (!bytes || length < kSIZE)
        return false;
    kind = bytes[0];
    values[0] = bigEndian32(bytes + 1);
    values[1] = bigEndian32(bytes + 5);
    totalSize = bigEndian32(bytes + 9);
    // Bytes 13 to 16 are skipped and not kept in the record.
    received = bigEndian32(bytes + 17);
    for (int i = 0; i < 4; ++i)
        more[i] = bigEndian32(bytes + 21 + 4 * i);
    deadline = bigEndian32(bytes + 37);
    byte41 = bytes[41];
    transferState = bytes[42];
    return true;
}

bool sQuarnetTransReport::isIncomplete() const
{
    return received < totalSize && (transferState == 4 || transferState == 5);
}

cWatchReport::cWatchReport() = default;

cWatchReport::~cWatchReport()
{
    terminate();
}

bool cWatchReport::openSocket()
{
    // Datagrams still waiting on the old socket go with it, so late answers to the search are not
    // read as reports.
    delete _socket;
    _socket = new cUDPSocket;
    if (_socket->open() || !_socket->enableBroadcast()) {
        delete _socket;
        _socket = nullptr;
        return false;
    }
    return true;
}

bool cWatchReport::initialize(const char* storeNetwork, uint16_t fetcherPort)
{
    // Done first, so that a malformed network leaves the watch off even if it was running before.
    terminate();
    uint32_t network = 0;
    if (!parseStoreNetwork(storeNetwork, &network))
        return false;
    _network = network;
    _port = fetcherPort;
    restart();
    return state != STATE_OFF;
}

void cWatchReport::restart()
{
    broadcast.set(_network | ~kSHOP_NETWORK_MASK, _port);
    fetcher = broadcast;
    errorCount = 0;
    _polled = false;
    state = openSocket() ? STATE_SEARCHING : STATE_OFF;
}

void cWatchReport::terminate()
{
    delete _socket;
    _socket = nullptr;
    state = STATE_OFF;
    // Lets the first step after the next set-up run at once. The last report and the expired mark
    // are kept.
    stepped = false;
    _polled = false;
}

bool cWatchReport::inStoreNetwork(const cHostEntry& from) const
{
    return from.isSet() && (from.address() & kSHOP_NETWORK_MASK) == _network;
}

void cWatchReport::execute(uint32_t frameTime, ServerClock serverClock, const void* clockContext)
{
    if (state == STATE_OFF || !_socket)
        return;
    // Unsigned: a clock that went backwards gives a huge difference and steps at once.
    if (stepped && frameTime - lastStep < kSTEP_INTERVAL_MS)
        return;
    stepped = true;
    lastStep = frameTime;
    step(serverClock, clockContext);
}

void cWatchReport::step(ServerClock serverClock, const void* clockContext)
{
    uint8_t buffer[kRECEIVE_SIZE];
    cHostEntry from;
    if (state == STATE_SEARCHING) {
        if (_socket->polling()) {
            const long count = _socket->receiveFrom(&from, buffer, sizeof buffer);
            // Only an answer from inside the shop network is a fetcher.
            if (count >= 0 && inStoreNetwork(from)) {
                // Only the address is learnt; the port stays the configured one, whatever port the
                // answer came from.
                fetcher.set(from.address(), _port);
                if (!openSocket()) {
                    state = STATE_OFF;
                    return;
                }
                state = STATE_TALKING;
                errorCount = 0;
                _polled = false;
            }
            // A waiting datagram uses up the step even if it was refused, so no broadcast goes out
            // this time.
            return;
        }
        _socket->sendTo(broadcast, &kPOLL_BYTE, 1);
        return;
    }

    if (!_socket->polling()) {
        // A fetcher that stopped answering counts like a failed send, so that the search
        // starts over instead of polling a lost address for ever.
        const bool sent = _socket->sendTo(fetcher, &kPOLL_BYTE, 1) == 1;
        // The first poll costs nothing if it was sent; each later step without a report adds one.
        // The sixth error exceeds the limit of 5 and restarts the search, six steps after that
        // first poll.
        if (!sent || _polled)
            ++errorCount;
        _polled = true;
        if (errorCount > kMAX_ERRORS)
            restart();
        return;
    }
    const long count = _socket->receiveFrom(&from, buffer, sizeof buffer);
    // Errors and datagrams of one byte or none leave _polled set, so they do not count as an
    // answer.
    if (count <= 1)
        return;
    if (!inStoreNetwork(from) || from.address() != fetcher.address())
        return;
    // Two bytes or more from the fetcher prove it is alive, even if the report is then too short
    // to parse.
    _polled = false;
    errorCount = 0;
    handleReport(buffer, size_t(count), serverClock, clockContext);
}

void cWatchReport::handleReport(const uint8_t* bytes, size_t length, ServerClock serverClock,
                                const void* clockContext)
{
    sQuarnetTransReport report;
    if (!report.parse(bytes, length))
        return;
    lastReport = report;
    haveReport = true;
    if (!report.isIncomplete())
        return;
    time_t now = 0;
    // The local clock steps in both when no server clock was given and when it has no time to
    // deliver.
    if (!serverClock || !serverClock(clockContext, &now))
        localClock(&now);
    // A deadline equal to the current time is not yet missed. Later reports do not clear the mark.
    if (time_t(report.deadline) < now)
        expired = true;
}
