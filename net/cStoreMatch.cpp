/*
 * Runs both ends of an in-shop match over UDP. A client method fills a packet and hands it to
 * sendCommand, which stamps and sends it under a lock; receiveCommand filters what comes back, and
 * handle turns it into stored data and atomic flags. On the server, execute drains the socket and
 * dispatch picks a handler by command and sender. From entry to race start the seats advance in
 * stages: nPending counts those that finished the current stage, and the second one to finish
 * resets it for the next.
 */
#include "net/cStoreMatch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "carmodel/spec/cCarSpec.h"
#include "core/nuvoset/Platform.h"
#include "net/cNetClock.h"
#include "net/cUDPSocket.h"
#include "player/cPlayerData.h"

namespace {

bool sameHost(const cHostEntry& a, const cHostEntry& b)
{
    // An unset entry matches nothing, not even another unset one, so seatOf cannot find a seat
    // that nobody has taken.
    return a.isSet() && b.isSet() && a.address() == b.address() && a.port() == b.port();
}

// The record's bytes as they travel: its references zeroed, for they mean nothing to a peer.
void recordBytes(const cPlayerData& record, uint8_t* out)
{
    static_assert(sizeof(cPlayerData) >= sSMLoginBlock::kRECORD_BYTES);
    // A copy carries no avatar portrait, so its bytes hold none of the avatar's pointers.
    const cPlayerData player = record;
    std::memcpy(out, static_cast<const void*>(&player), sSMLoginBlock::kRECORD_BYTES);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(&player);
    for (const void* field : {static_cast<const void*>(&player.avatarTexture),
                              static_cast<const void*>(&player.avatarPrintImage),
                              static_cast<const void*>(&player.teamSticker.texture)}) {
        // The offset is measured in the local copy and applied to the output. A field beyond the
        // first 1024 bytes was not copied and is skipped: with 8-byte pointers, one at offset 1016
        // is zeroed (1016 + 8 = 1024), while one at 1024 would lie outside the output.
        const size_t offset = size_t(static_cast<const uint8_t*>(field) - base);
        if (offset + sizeof(void*) <= size_t(sSMLoginBlock::kRECORD_BYTES))
            std::memset(out + offset, 0, sizeof(void*));
    }
}

// The entry block's five carried words and values of the record.
uint32_t* carriedWords(cPlayerData& player)
{
    // Callers copy sizeof(values), five words or 20 bytes, from or to this address, so
    // battleCounters must stay at least that long.
    return player.battleCounters;
}

} // namespace

void pktSMServer::clear(uint32_t command)
{
    // Zeroes the payload too: all 1488 bytes are sent whatever nSize says, so whatever a caller
    // leaves unset travels as zeros.
    std::memset(this, 0, sizeof(*this));
    nCommand = command;
}

// ---- client ----------------------------------------------------------------------------------

cStoreMatchClient::cStoreMatchClient()
{
    init();
}

cStoreMatchClient::~cStoreMatchClient()
{
    disconnect();
}

// Returns the client to its state before login but keeps the server address, the socket and the
// seat word. nHighestCommand must drop to 0, or the next match's SMS_LOGIN_OK would count as stale
// behind the last match's higher commands. The time base is lost as well; resetting nMinLatency
// makes checkLatency ping again to restore it.
void cStoreMatchClient::init()
{
    for (std::atomic<bool>* flag :
         {&bAborted, &bLoggedIn, &bEntered, &bOpponentLogin, &bOpponentEntry, &bCourseSelectReady,
          &bCourseDecided, &bStartTime, &bLeaving, &bBoost})
        flag->store(false);
    nHighestCommand = 0;
    nPlayerIndex = -1;
    nTimeBase = 0;
    nMinLatency = kNO_LATENCY;
    nPingCountdown = 0;
    nPings = 0;
    nCourseCode = 0;
    nStartTime = 0;
    opponentLogin = {};
    opponentEntry = {};
}

bool cStoreMatchClient::connect(unsigned long address, uint16_t port)
{
    // The lock keeps a send on another thread from using the socket while it is being replaced.
    std::lock_guard<std::mutex> lock(_sendMutex);
    delete pSocket;
    pSocket = new cUDPSocket;
    server.set(uint32_t(address), port);
    return !pSocket->open();
}

void cStoreMatchClient::disconnect()
{
    std::lock_guard<std::mutex> lock(_sendMutex);
    delete pSocket;
    pSocket = nullptr;
}

// Only the socket is new: connect does not call init, so the flags, the time base and
// nHighestCommand carry on from before.
bool cStoreMatchClient::reconnect()
{
    return connect(server.address(), server.port());
}

int32_t cStoreMatchClient::localTime() const
{
    return int32_t(netMilliseconds()) - nTimeBase.load();
}

bool cStoreMatchClient::sendCommand(pktSMServer& packet)
{
    std::lock_guard<std::mutex> lock(_sendMutex);
    if (pSocket == nullptr)
        return false;
    // Stamped on the client's adjusted clock just before sending. The server returns the stamp in
    // its ping reply, where calcLatency derives the round trip from it. A true result means that
    // the socket took the whole packet, not that the server received it.
    packet.nStamp = uint32_t(localTime());
    return pSocket->sendTo(server, &packet, pktSMServer::kBYTES) == pktSMServer::kBYTES;
}

bool cStoreMatchClient::sendCommand(SMS_COMMAND command)
{
    pktSMServer packet;
    packet.clear(command);
    return sendCommand(packet);
}

// Success means only that the login was sent; bLoggedIn rises when handle sees the server's
// SMS_LOGIN_OK.
bool cStoreMatchClient::login(const cPlayerData* player)
{
    if (player == nullptr)
        return false;
    pktSMServer packet;
    packet.clear(SMS_LOGIN);
    sSMLoginBlock block = {};
    recordBytes(*player, block.record);
    block.seat = nSeatWord;
    block.playerIndex = -1;
    std::memcpy(packet.payload, &block, sizeof(block));
    packet.nSize = sizeof(block);
    return sendCommand(packet);
}

bool cStoreMatchClient::entry(const cPlayerData* player, unsigned long option)
{
    if (player == nullptr)
        return false;
    cPlayerData& record = const_cast<cPlayerData&>(*player);
    pktSMServer packet;
    packet.clear(SMS_ENTRY);
    sSMEntryBlock block = {};
    if (const cCarSpec* car = record.garage.getCar(record.garage.currentCar))
        std::memcpy(block.car, car, sizeof(block.car));
    else {
        // With no current car, the block carries a car as init leaves it rather than plain zero
        // bytes.
        cCarSpec empty;
        empty.init();
        std::memcpy(block.car, &empty, sizeof(block.car));
    }
    for (int i = 0; i < sSMEntryBlock::kRECORDS; ++i) {
        block.records[i].carId = record.bestTimes[i].carId;
        block.records[i].flags = record.bestTimes[i].flags;
        block.records[i].time = record.bestTimes[i].time;
    }
    std::memcpy(block.values, carriedWords(record), sizeof(block.values));
    block.option = uint32_t(option);
    // The record keeps the clamped count too, so what this seat shows matches what it sent.
    record.storyRounds = std::clamp<int32_t>(record.storyRounds, 0, sSMEntryBlock::kCOUNT_MAX);
    block.count = uint16_t(record.storyRounds);
    block.value = record.progressA;
    std::memcpy(packet.payload, &block, sizeof(block));
    packet.nSize = sizeof(block);
    return sendCommand(packet);
}

bool cStoreMatchClient::sendCourseNumber(uint32_t course, bool boost)
{
    pktSMServer packet;
    packet.clear(SMS_COURSE_NUMBER);
    // The server forwards this payload unchanged, and handle reads the course from word 0 and the
    // boost from word 1, so the order here must match the order there.
    const uint32_t words[3] = {course, boost ? 1u : 0u, 0u};
    std::memcpy(packet.payload, words, sizeof(words));
    packet.nSize = sizeof(words);
    return sendCommand(packet);
}

// Pings until one correction has been 2 ms or less. The countdown counts calls, not time: the
// first call after init sends at once, and an unanswered ping is repeated on the 100th call after
// it. A reply sets the countdown to 0, so the next call pings again without that wait.
void cStoreMatchClient::checkLatency()
{
    if (nMinLatency.load() <= kGOOD_LATENCY)
        return;
    if (--nPingCountdown > 0)
        return;
    nPingCountdown = kPING_PERIOD;
    sendCommand(SMS_PING);
}

// Takes the server's present time as its stamp plus half the round trip and moves the time base by
// the difference. Example: base 0, sent at 4980, received at 5000, server time 9000. The round
// trip is 20, d is 5000 - 9000 - 10 = -4010, and with the base at -4010 localTime gives 9010, the
// server's time now.
void cStoreMatchClient::calcLatency(const pktSMServer& reply)
{
    const int32_t now = localTime();
    const int32_t sent = int32_t(reply.nStamp);
    const int32_t serverTime = int32_t(reply.nServerTime);
    // Unsigned arithmetic: clocks far apart must not overflow a signed difference.
    const int32_t roundTrip = int32_t(uint32_t(now) - uint32_t(sent));
    const int32_t d = int32_t(uint32_t(now) - uint32_t(serverTime) - uint32_t(roundTrip / 2));
    nTimeBase = int32_t(uint32_t(nTimeBase.load()) + uint32_t(d));
    // INT32_MIN has no positive counterpart in 32 bits, so std::abs of it would overflow.
    const int32_t magnitude = d == INT32_MIN ? INT32_MAX : std::abs(d);
    ++nPings;
    if (magnitude <= kGOOD_LATENCY && nMinLatency.load() > kGOOD_LATENCY)
        nuvo::Platform::printf("[cStoreMatchClient] the clock aligned after %d pings: base %d, the "
                               "last round trip %d ms\n", int(nPings), int(nTimeBase.load()),
                               int(roundTrip));
    // This is the smallest correction so far, not a travel time. The first one is usually large
    // because it spans the gap between the two clocks; a small one shows that the base already
    // fitted.
    nMinLatency = std::min(nMinLatency.load(), magnitude);
    nPingCountdown = 0;
}

uint32_t cStoreMatchClient::receiveCommand()
{
    if (pSocket == nullptr)
        return 0;
    pktSMServer packet;
    cHostEntry from;
    // One byte more than a packet, so a longer datagram is told from a whole one.
    uint8_t buffer[pktSMServer::kBYTES + 1];
    const long got = pSocket->receiveFrom(&from, buffer, sizeof(buffer));
    // The port is compared as well as the address, so a packet from another socket on the server's
    // host is dropped.
    if (got != pktSMServer::kBYTES || from.address() != server.address()
        || from.port() != server.port())
        return 0;
    std::memcpy(&packet, buffer, sizeof(packet));
    if (packet.nSize > pktSMServer::kPAYLOAD)
        return 0;
    return handle(packet);
}

uint32_t cStoreMatchClient::handle(const pktSMServer& packet)
{
    const uint32_t command = packet.nCommand;
    if (command >= SMS_LOGIN_OK && command <= SMS_START_TIME) {
        // Drops a command that arrives behind a later one: after SMS_ENTRY_OK (0x10000003), an
        // SMS_LOGIN_OK (0x10000002) is stale. An equal command passes and is handled again.
        // SMS_ABORT and SMS_PING lie outside the checked range, so they are taken at any stage.
        if (int32_t(command) < nHighestCommand)
            return SMS_STALE;
        nHighestCommand = int32_t(command);
    }
    switch (command) {
    case SMS_PING:
        calcLatency(packet);
        break;
    case SMS_ABORT:
        bAborted = true;
        break;
    case SMS_LOGIN_OK:
        bLoggedIn = true;
        break;
    case SMS_ENTRY_OK:
        bEntered = true;
        break;
    case SMS_OPPONENT_LOGIN:
        std::memcpy(&opponentLogin, packet.payload, sizeof(opponentLogin));
        // Only 0 and 1 are player indices; anything else leaves the index unknown.
        nPlayerIndex = opponentLogin.playerIndex == 0 || opponentLogin.playerIndex == 1
                           ? opponentLogin.playerIndex
                           : -1;
        // Raised only after the block and the index are stored, so a thread that sees the flag go
        // up finds both in place. The other cases with a payload keep the same order.
        bOpponentLogin = true;
        break;
    case SMS_OPPONENT_ENTRY:
        std::memcpy(&opponentEntry, packet.payload, sizeof(opponentEntry));
        bOpponentEntry = true;
        // Sent from here without the owner's help. If SMS_OPPONENT_ENTRY comes twice, the second
        // answer does no harm, because the server takes SMS_MATCH_OK only from a seat in
        // SEAT_OFFER_OK.
        sendCommand(SMS_MATCH_OK);
        break;
    case SMS_COURSE_SELECT:
        bCourseSelectReady = true;
        break;
    case SMS_COURSE_DECIDED: {
        uint32_t words[2];
        std::memcpy(words, packet.payload, sizeof(words));
        nCourseCode = words[0];
        bBoost = words[1] == 1;
        bCourseDecided = true;
        break;
    }
    case SMS_START_TIME: {
        uint32_t start;
        std::memcpy(&start, packet.payload, sizeof(start));
        nStartTime = int32_t(start);
        bStartTime = true;
        break;
    }
    default:
        break;
    }
    return command;
}

// Meant for use once bOpponentLogin and bOpponentEntry are both up; until then the blocks hold the
// zeros from init. The login bytes must go in first, since they overwrite the start of the record
// and the entry values are then laid over them.
void cStoreMatchClient::setOpponentInfo(cPlayerData* player) const
{
    if (player == nullptr)
        return;
    // The peer's bytes replace the avatar's pointers too: what was ours is freed first, and
    // whatever came in their place is dropped.
    player->avatar.release();
    std::memcpy(static_cast<void*>(player), opponentLogin.record, sSMLoginBlock::kRECORD_BYTES);
    player->avatar.disown();
    player->avatarTexture = nullptr;
    player->avatarPrintImage = nullptr;
    player->teamSticker.texture = nullptr;
    cCarSpec car;
    std::memcpy(static_cast<void*>(&car), opponentEntry.car, sizeof(car));
    player->garage.add(&car, false);
    std::memcpy(carriedWords(*player), opponentEntry.values, sizeof(opponentEntry.values));
    player->storyRounds = std::min<int32_t>(opponentEntry.count, sSMEntryBlock::kCOUNT_MAX);
    player->progressA = opponentEntry.value;
    for (int i = 0; i < sSMEntryBlock::kRECORDS; ++i) {
        cRecordData& slot = player->bestTimes[i];
        slot.carId = opponentEntry.records[i].carId;
        slot.flags = opponentEntry.records[i].flags;
        // The entry block carries only car, flags and time. The remaining fields are reset so that
        // the slot keeps nothing from its earlier contents, with -1 for both ranks.
        slot.reserved = 0;
        slot.time = opponentEntry.records[i].time;
        slot.details[0] = slot.details[1] = slot.details[2] = 0;
        slot.netRank = -1;
        slot.shopRank = -1;
    }
}

// ---- server ----------------------------------------------------------------------------------

cStoreMatchServer::cStoreMatchServer() = default;

cStoreMatchServer::~cStoreMatchServer()
{
    delete pSocket;
}

// Also serves as a restart: an earlier socket is deleted first, which frees its port for the new
// bind. On failure the seats and nServerState stay as they were. On success the state is set last,
// after seats and counters are fresh.
int cStoreMatchServer::start(SERVER_STARTER starter)
{
    delete pSocket;
    pSocket = new cUDPSocket;
    if (pSocket->open() || !pSocket->bindTo(nPort, 0)) {
        delete pSocket;
        pSocket = nullptr;
        return 0;
    }
    for (sSeat& seat : seats)
        seat = sSeat();
    nLogins = 0;
    nPending = 0;
    nStarter = starter;
    nServerState = STATE_STARTED;
    return 1;
}

uint16_t cStoreMatchServer::boundPort() const
{
    return pSocket != nullptr ? pSocket->localPort() : 0;
}

int cStoreMatchServer::shutdown()
{
    // The aborts must go out before the socket is deleted, because sendTo does nothing without
    // one.
    abortSeats();
    delete pSocket;
    pSocket = nullptr;
    nServerState = STATE_SHUT_DOWN;
    return 1;
}

void cStoreMatchServer::abortSeats()
{
    // Every seat that logged in, whichever index it took: seat 1 may be the only one.
    for (int s = 0; s < 2; ++s)
        if (seats[s].nSeatState != SEAT_NONE)
            sendTo(s, SMS_ABORT, nullptr, 0);
}

void cStoreMatchServer::execute()
{
    uint8_t buffer[pktSMServer::kBYTES + 1];
    // Both conditions are tested again after each packet, since dispatch may reach onRecvAbort,
    // which deletes the socket and leaves STATE_STARTED.
    while (pSocket != nullptr && nServerState.load() == STATE_STARTED) {
        cHostEntry from;
        const long got = pSocket->receiveFrom(&from, buffer, sizeof(buffer));
        // A result of 0 ends the loop only if nothing more is waiting; otherwise the length check
        // below skips it and reading goes on.
        if (got < 0 || (got == 0 && pSocket->polling() == 0))
            return;
        if (got != pktSMServer::kBYTES)
            continue;
        std::memcpy(&packet, buffer, sizeof(packet));
        if (packet.nSize > pktSMServer::kPAYLOAD)
            continue;
        lastSender = from;
        dispatch();
        std::this_thread::yield();
    }
}

int cStoreMatchServer::seatOf(const cHostEntry& host) const
{
    for (int s = 0; s < 2; ++s) {
        if (sameHost(seats[s].host, host))
            return s;
    }
    return -1;
}

// Pings and alive queries are answered for any sender, and onReceiveLogin does its own address
// check. Everything else needs a sender that already holds a seat. The handlers in the second
// switch also require the exact state before theirs, so repeated or early packets change nothing.
void cStoreMatchServer::dispatch()
{
    switch (packet.nCommand) {
    case SMS_PING:
        onRecvPing();
        return;
    case SMS_ALIVE_QUERY:
        onIsServerAlive();
        return;
    case SMS_LOGIN:
        onReceiveLogin();
        return;
    case SMS_COURSE_NUMBER:
        if (seatOf(lastSender) >= 0)
            onRecvCourseNumber();
        return;
    case SMS_LEAVE:
        if (seatOf(lastSender) >= 0)
            onRecvAbort();
        return;
    default:
        break;
    }
    const int seat = seatOf(lastSender);
    if (seat < 0)
        return;
    switch (packet.nCommand) {
    case SMS_ENTRY:
        onReceiveEntry(seat);
        break;
    case SMS_OFFER_OK:
        onOfferOK(seat);
        break;
    case SMS_MATCH_OK:
        onMatchOK(seat);
        break;
    case SMS_COURSE_SELECT_READY:
        onCourseSelectReady(seat);
        break;
    case SMS_RACE_START_READY:
        onRecvRaceStartReady(seat);
        break;
    default:
        break;
    }
}

void cStoreMatchServer::reply(uint32_t command, const cHostEntry& to)
{
    if (pSocket == nullptr)
        return;
    // Reuses the received packet, so its stamp, size and payload return to the sender as they
    // came. The ping depends on this for its stamp.
    packet.nCommand = command;
    pSocket->sendTo(to, &packet, pktSMServer::kBYTES);
}

void cStoreMatchServer::sendTo(int seat, uint32_t command, const void* payload, uint32_t size)
{
    if (pSocket == nullptr || !seats[seat].host.isSet())
        return;
    pktSMServer out;
    out.clear(command);
    // A payload that does not fit is left out, and the packet then goes with nSize 0.
    if (payload != nullptr && size <= pktSMServer::kPAYLOAD) {
        std::memcpy(out.payload, payload, size);
        out.nSize = size;
    }
    pSocket->sendTo(seats[seat].host, &out, pktSMServer::kBYTES);
}

void cStoreMatchServer::onRecvPing()
{
    packet.nServerTime = netMilliseconds();
    reply(SMS_PING, lastSender);
}

void cStoreMatchServer::onIsServerAlive()
{
    reply(SMS_ALIVE_REPLY, lastSender);
}

void cStoreMatchServer::onReceiveLogin()
{
    const uint32_t address = lastSender.address();
    // Address 0 is refused explicitly because unused allowedLogin entries are 0 and would
    // otherwise match it.
    if (address == 0 || (address != allowedLogin[0] && address != allowedLogin[1]))
        return;
    sSMLoginBlock block;
    std::memcpy(&block, packet.payload, sizeof(block));
    if (block.seat > 1)
        return;
    sSeat& seat = seats[block.seat];
    // A seat that logs in again before its entry is not counted twice; its host and record are
    // replaced and SMS_LOGIN_OK is sent once more.
    if (seat.nSeatState != SEAT_LOGGED_IN) {
        if (nLogins >= 2)
            return;
        ++nLogins;
    }
    seat.host = lastSender;
    seat.login = block;
    seat.nSeatState = SEAT_LOGGED_IN;
    reply(SMS_LOGIN_OK, lastSender);
}

void cStoreMatchServer::onReceiveEntry(int s)
{
    sSeat& seat = seats[s];
    if (seat.nSeatState != SEAT_LOGGED_IN)
        return;
    std::memcpy(&seat.entry, packet.payload, sizeof(seat.entry));
    // Goes out ahead of SMS_OPPONENT_LOGIN, because the client treats a lower-numbered command as
    // stale once a higher one has arrived.
    reply(SMS_ENTRY_OK, lastSender);
    seat.nSeatState = SEAT_ENTERED;
    if (++nPending < 2)
        return;
    const bool first0 = (seats[0].entry.option & 1) != 0;
    const bool first1 = (seats[1].entry.option & 1) != 0;
    // Seat 0 gets index 0 if its option bit is set, even when both are; if only seat 1 has the
    // bit, seat 1 gets it. With neither set, nStarter decides. Example: options 0 and 1 give
    // index0 = 1, so seat 0 is told 1 and seat 1 is told 0.
    const int32_t index0 = first0 || (!first1 && nStarter == STARTER_PRIMARY) ? 0 : 1;
    const int32_t index[2] = {index0, 1 - index0};
    for (int to = 0; to < 2; ++to) {
        sSMLoginBlock other = seats[1 - to].login;
        other.seat = 0xFFFFFFFFu;
        other.playerIndex = index[to];
        sendTo(to, SMS_OPPONENT_LOGIN, &other, sizeof(other));
    }
    nPending = 0;
}

// The entries are held back until both seats have accepted, then each seat is sent the other's.
void cStoreMatchServer::onOfferOK(int s)
{
    if (seats[s].nSeatState != SEAT_ENTERED)
        return;
    seats[s].nSeatState = SEAT_OFFER_OK;
    if (++nPending < 2)
        return;
    for (int to = 0; to < 2; ++to)
        sendTo(to, SMS_OPPONENT_ENTRY, &seats[1 - to].entry, sizeof(sSMEntryBlock));
    nPending = 0;
}

void cStoreMatchServer::onMatchOK(int s)
{
    if (seats[s].nSeatState != SEAT_OFFER_OK)
        return;
    // Nothing is sent at this stage; the count only has to return to 0 so that the course-select
    // stage starts afresh.
    seats[s].nSeatState = SEAT_MATCH_OK;
    if (++nPending >= 2)
        nPending = 0;
}

void cStoreMatchServer::onCourseSelectReady(int s)
{
    if (seats[s].nSeatState != SEAT_MATCH_OK)
        return;
    seats[s].nSeatState = SEAT_COURSE_SELECT_READY;
    if (++nPending < 2)
        return;
    sendTo(0, SMS_COURSE_SELECT, nullptr, 0);
    sendTo(1, SMS_COURSE_SELECT, nullptr, 0);
    nPending = 0;
}

// One packet from either seat decides for both, with no wait for a second. The payload goes
// unchanged to both seats, the sender included, so both take course and boost from the same
// message. Both states are set whatever they were, which lets onRecvRaceStartReady accept them.
void cStoreMatchServer::onRecvCourseNumber()
{
    const pktSMServer course = packet;
    for (int to = 0; to < 2; ++to) {
        if (pSocket != nullptr && seats[to].host.isSet()) {
            pktSMServer out = course;
            out.nCommand = SMS_COURSE_DECIDED;
            pSocket->sendTo(seats[to].host, &out, pktSMServer::kBYTES);
        }
        seats[to].nSeatState = SEAT_COURSE_DECIDED;
    }
}

void cStoreMatchServer::onRecvRaceStartReady(int s)
{
    if (seats[s].nSeatState != SEAT_COURSE_DECIDED)
        return;
    seats[s].nSeatState = SEAT_START_READY;
    if (++nPending < 2)
        return;
    const uint32_t clock = netMilliseconds();
    // Read once and sent to both seats, so they share one moment on the server's clock: a second
    // ready at 60000 gives a start at 69000. The delay leaves time for the packets to arrive
    // before the start.
    const uint32_t start = clock + kSTART_DELAY_MS;
    nSecondReadyClock = clock;
    nSentStartTime = start;
    sendTo(0, SMS_START_TIME, &start, sizeof(start));
    sendTo(1, SMS_START_TIME, &start, sizeof(start));
    nPending = 0;
}

void cStoreMatchServer::onRecvAbort()
{
    // Both seats are told, the one that left included, and this has to happen while the socket
    // still exists.
    abortSeats();
    delete pSocket;
    pSocket = nullptr;
    nServerState = STATE_CLOSED;
}
