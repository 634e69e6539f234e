// Fuzz target: datagrams of any bytes, length, sender and ids offered to the battle receivers as
// the UDP client's watch thread offers them, on both roles of the condition select, online (the
// match's key and ids) or in a shop, with goal packets merged against our own measurement; in a
// shop also the condition select's listening steps on a frame clock, and the opponent's record
// as the versus screens hold it, through the race's start screen.
//
// The input is a set-up byte (bit 0 online, bit 1 our seat online: 1 the chooser), a 32-bit seat
// word (in a shop the match interface's own index, from which the controller takes the player
// actor index and so the role: 1 the chooser, any other value the waiter), a 32-bit start of the
// frame clock, then steps, each an opcode byte, op & 7 its kind:
//   0 or 1: a datagram: a u16 length (little-endian, at most 1,472), then its bytes; bit 3: from
//           the peer's address; bit 4: the pair's ids forced in (offsets 8 and 12); bit 5: the
//           tag and size field forced to a battle packet's (bit 6: the goal packet, else the
//           course selection packet); bit 7: enciphered as the online peer's UDP side does it.
//           The datagram goes to the receiver its tag names, as the client dispatches.
//   2, 6, 7: a frame: the receivers drained as the screens drain them.
//   3:      our goal measurement: two u32 totals and a float's bits.
//   4:      the frame clock moves on by a u16 of milliseconds.
//   5:      the records: both drivers' teams (the word after the home area), the player's online
//           battles and wins, the opponent's five carried online counts, both classes, and the
//           opponent's name, team and shop name as whole fields (no terminator needed), then the
//           start screen filled from the session's player and opponent.
// Checked: every taken choice passes the selection checks and names an offered course; the
// waiter never takes the choice of a phase-3 packet; a merged goal lies between both sides'
// values, or is ours whole when the peer's was refused; no ring holds more than 64 packets; no
// more selections are taken than course selection datagrams came from the peer's address with
// the pair's ids. In a shop: the role follows the seat (chooser only for index 1); the listening
// step (the waiter's 30 s wait for the chooser's decision, then both roles' 3 s in the boost
// choice) counts the peer gone exactly past its limit since the last taken selection, and always
// once that long has passed without a datagram from the peer under the pair's ids: a stranger
// never keeps a silent opponent's battle alive. The start screen: both blocks written, texts
// terminated within their fields, emblems 0 to 17 (17 for class 0 and below), the special layer
// only for class 16, the win rate 0 to 1,000 tenths (0 without battles), counts and losses not
// negative and losses never above the battles, the blank store name without Japanese text, and
// module list 1 only for one team (neither 0 nor -1). Bounded: a datagram's length, the seat to
// a role, and every count the peer sends to the layout's signed range.
#include <arpa/inet.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/cRingQueueBuffer.h"
#include "core/nuvoset/ByteOrder.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/UdpCipherFuzz.h"
#include "net/Torv_UDP_Match.h"
#include "net/cMatchInterfaceQuarnet.h"
#include "net/cMatchInterfaceStoreNet.h"
#include "net/cUDPClient.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "seq/battle/GoalMerge.h"
#include "seq/battle/PeerSilence.h"
#include "seq/battle/StartScreen.h"
#include "seq/battle/cBattlePacketWatchers.h"
#include "seq/versus/seqVSBattleMode.h"

namespace {

using fuzzsupport::check;
using namespace battle;

constexpr uint32_t kOWN_ID = 0x00A1;
constexpr uint32_t kPEER_ID = 0x00B1;
const unsigned char kKEY[16] = {0x3A, 0x91, 0x5C, 0x07, 0xE4, 0x28, 0xBF, 0x66,
                                0x10, 0xD2, 0x7B, 0x49, 0x83, 0xF5, 0x2E, 0xC8};

using Reader = fuzzsupport::ByteReader;

void offerTo(cUDPNotifier& watcher, const std::vector<uint8_t>& bytes, bool fromPeer)
{
    std::vector<uint8_t> buffer(sizeof(sUDPReceiveRecord) + bytes.size());
    sUDPReceiveRecord record;
    record.address = htonl(fromPeer ? cHostEntry::kLOOPBACK : 0x7F000002u);
    record.port = htons(40000);
    record.size = bytes.size() >= 4 ? nuvo::loadLE<uint16_t>(bytes.data() + 2) : 0;
    record.clock = 0;
    std::memcpy(buffer.data(), &record, sizeof record);
    if (!bytes.empty())
        std::memcpy(buffer.data() + sizeof record, bytes.data(), bytes.size());
    watcher.notify(buffer.data(), long(bytes.size()));
}

bool between(double v, double a, double b)
{
    return v >= std::min(a, b) && v <= std::max(a, b);
}

void checkMerge(const sGoalRecord& own, const sGoalRecord& peer, const sGoalMerge& m)
{
    if (m.outcome != MERGE_MEANS) {
        check(m.result.total[0] == own.total[0] && m.result.total[1] == own.total[1]);
        check(std::memcmp(&m.result.difference, &own.difference, sizeof(float)) == 0);
        return;
    }
    check(std::isfinite(peer.difference));
    for (int i = 0; i < 2; ++i) {
        const uint32_t r = m.result.total[i];
        if (own.total[i] == 0 || peer.total[i] == 0)
            check(r == (own.total[i] == 0 ? peer.total[i] : own.total[i]));
        else
            check(between(r, own.total[i], peer.total[i]));
    }
    if (std::isfinite(own.difference))
        check(between(m.result.difference, own.difference, peer.difference));
}

// A text field filled whole from the input, its last byte too: a peer's text needs no end.
void fillText(Reader& r, char* field, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        field[i] = char(r.byte());
}

bool terminatedWithin(const char* text, size_t size)
{
    return std::memchr(text, 0, size) != nullptr;
}

void checkDriver(const sStartDriver& d, int32_t driverClass)
{
    check(terminatedWithin(d.name, sizeof d.name));
    check(terminatedWithin(d.team, sizeof d.team));
    check(terminatedWithin(d.store, sizeof d.store));
    check(d.emblem >= 0 && d.emblem <= 17);
    check((d.emblem == 17) == (driverClass <= 0));
    check(d.topLayer == (driverClass == 16));
    check(d.topPattern == (d.topLayer ? 15 : 0));
    check(d.winRate >= 0 && d.winRate <= 1000);
    if (d.battles == 0)
        check(d.winRate == 0);
    check(d.battles >= 0 && d.wins >= 0 && d.losses >= 0);
    check(d.losses <= d.battles);
}

// The records through the session as the versus screens hold them, then the start screen.
void recordsStep(Reader& r, cGameSession& session, cPlayer& rival)
{
    cPlayerData& own = session.getPlayer()->data;
    own.teamId = int32_t(r.u32());
    rival.data.teamId = int32_t(r.u32());
    own.battleCounters[0] = r.u32();
    own.battleCounters[1] = r.u32();
    for (int i = 0; i < 5; ++i)
        rival.data.battleCounters[i] = r.u32();
    own.driverClass.classNo = int32_t(r.u32());
    rival.data.driverClass.classNo = int32_t(r.u32());
    fillText(r, rival.data.name, sizeof rival.data.name);
    fillText(r, rival.data.teamName, sizeof rival.data.teamName);
    fillText(r, rival.data.shopName, sizeof rival.data.shopName);

    const int32_t momlist = enterStartScreen(nullptr);
    check(momlist == (own.teamId == rival.data.teamId && own.teamId != 0 && own.teamId != -1 ? 1 : 0));
    sStartWrites w;
    check(fillStartScreen(nullptr, &w));
    check(w.count == 2 * sStartWrites::kPER_DRIVER);
    check(w.writes[0].kind == WRITE_TEXT && w.writes[sStartWrites::kPER_DRIVER].kind == WRITE_RIVAL_NAME);
    checkDriver(w.drivers[0], own.driverClass.classNo);
    checkDriver(w.drivers[1], rival.data.driverClass.classNo);
    check(std::strcmp(w.drivers[0].store, " ") == 0); // no cabinet language: not Japanese
    for (int i = 0; i < w.count; ++i) {
        const long code = w.writes[i].code;
        check((code >= 100 && code <= 111) || (code >= 200 && code <= 211));
    }
}

// The in-shop condition select's listening: the waiter waits for the chooser's decision, then
// both are in the boost choice.
struct Listening
{
    ListenStep step = LISTEN_WAIT_COURSE;
    uint32_t begun = 0;
    uint32_t lastHeard = 0;
    bool gone = false;

    void begin(ListenStep s, uint32_t now)
    {
        step = s;
        begun = lastHeard = now;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader r{data, size};
    const uint8_t setup = r.byte();
    const bool online = (setup & 1) != 0;
    const uint32_t seatWord = r.u32();
    uint32_t now = r.u32();

    cMatchInterfaceStoreNet shop;
    cMatchInterfaceQuarnet quarnet;
    cMatchInterface* match = &shop;
    if (online) {
        quarnet.pUdp = new Torv_UDP_Match;
        quarnet.pUdp->nOwnId = kOWN_ID;
        quarnet.pUdp->nPeerId = kPEER_ID;
        quarnet.pUdp->setKey(kKEY);
        match = &quarnet;
    }
    cGameSession session;
    session.initialize();
    cGameSession::_pInstance = &session;
    auto* rival = new cPlayer;
    session.setOpponent(rival);
    int32_t seat = (setup >> 1) & 1;
    if (!online) {
        // The seat as the in-shop match client learnt it; the controller takes the role from it.
        shop.opponent.ownIndex = int32_t(seatWord);
        session.setMatchInterface(&shop);
        seat = seqVSBattleMode::checkPlayerActorID();
        check(seat == (int32_t(seatWord) == 1 ? 1 : 0));
        check(session.getPlayerActorIndex() == seat);
    }
    const bool chooser = seat == 1;
    cHostEntry host;
    host.set(cHostEntry::kLOOPBACK, 5000);
    sBattlePeer peer;
    check(battlePeerFor(match, host, seat, &peer));

    cCourseSelectWatcher watcher(peer);
    cGoalPacketNotifier notifier(peer);
    watcher.init();
    notifier.init();
    sSelectionOffer offer;
    for (int32_t i = 0; i < 12; i += 2)
        offer.offer(i, i % 5);

    uint32_t choice = kNO_CHOICE;
    long eligible = 0; // course selection datagrams from the peer's address with the pair's ids
    long taken = 0;
    // The last frame that drained with such a datagram waiting: the screens hear a packet in the
    // frame they take it.
    uint32_t lastEligibleFrame = now;
    bool eligibleWaiting = false;
    Listening listen;
    listen.begin(chooser ? LISTEN_CHOOSER_BOOST : LISTEN_WAIT_COURSE, now);
    sGoalRecord own;
    std::vector<uint8_t> datagram;
    while (r.more()) {
        const uint8_t op = r.byte();
        switch (op & 7) {
        case 0:
        case 1: {
            const size_t length = r.u16() % (size_t(cUDPClient::kMAX_DATAGRAM) + 1);
            datagram.assign(length, 0);
            for (size_t i = 0; i < length; ++i)
                datagram[i] = r.byte();
            if ((op & 32) != 0 && length >= 4) {
                const bool goal = (op & 64) != 0;
                nuvo::storeLE<uint16_t>(datagram.data(), goal ? kGOAL_TAG : kCOURSE_SELECT_TAG);
                nuvo::storeLE<uint16_t>(datagram.data() + 2, uint16_t(goal ? kGOAL_BYTES : kCOURSE_SELECT_BYTES));
            }
            if ((op & 16) != 0 && length >= 16) {
                nuvo::storeLE<uint32_t>(datagram.data() + 8, peer.senderId);
                nuvo::storeLE<uint32_t>(datagram.data() + 12, peer.receiverId);
            }
            if ((op & 128) != 0 && online)
                fuzzsupport::encipherAsPeer(datagram, kKEY);
            const bool fromPeer = (op & 8) != 0;
            const uint16_t tag = length >= 2 ? nuvo::loadLE<uint16_t>(datagram.data()) : 0;
            if (tag == kGOAL_TAG)
                offerTo(notifier, datagram, fromPeer);
            else if (tag == kCOURSE_SELECT_TAG) {
                offerTo(watcher, datagram, fromPeer);
                if (fromPeer && length >= 16 && nuvo::loadLE<uint32_t>(datagram.data() + 8) == peer.senderId &&
                    nuvo::loadLE<uint32_t>(datagram.data() + 12) == peer.receiverId) {
                    ++eligible;
                    eligibleWaiting = true;
                }
            }
            check(watcher.pQueue->getCount() <= watcher.nQueueDepth);
            break;
        }
        case 4: now += r.u16(); break;
        case 5: recordsStep(r, session, *rival); break;
        default: {
            sCourseSelection s;
            bool decided = false;
            if (eligibleWaiting)
                lastEligibleFrame = now;
            eligibleWaiting = false;
            while (watcher.takeSelection(match, offer, &s)) {
                check(++taken <= eligible);
                check(checkCourseSelection(s, offer) == SELECTION_OK);
                check(isMusicChoice(s.music));
                listen.lastHeard = now;
                // The waiter's boost step takes the choice from any packet but the chooser's last
                // ones; the other steps from every packet.
                const bool takes = takesChoice(listen.step, s);
                check(takes == (listen.step != LISTEN_WAITER_BOOST || s.phase != PHASE_SENT_TO_SERVER));
                if (!chooser && takes)
                    choice = s.choice;
                if (listen.step == LISTEN_WAIT_COURSE && s.phase == PHASE_COURSE_DECIDED)
                    decided = true;
            }
            const sCourseChoice c = unpackCourseChoice(choice);
            check(c.course == sCourseChoice::kNO_COURSE || offer.courseType[c.course] == c.courseType);
            if (!online && !listen.gone) {
                const int32_t sinceHeard = int32_t(now - listen.lastHeard);
                const int32_t limit = listen.step == LISTEN_WAIT_COURSE ? 30000 : 3000;
                const bool silent = peerSilent(listen.step, int32_t(now), int32_t(listen.lastHeard));
                check(silent == (sinceHeard > limit));
                // Only the peer under the pair's ids is heard.
                const uint32_t quietFrom =
                    int32_t(lastEligibleFrame - listen.begun) > 0 ? lastEligibleFrame : listen.begun;
                if (int32_t(now - quietFrom) > limit)
                    check(silent);
                listen.gone = silent;
                if (!silent && decided)
                    listen.begin(LISTEN_WAITER_BOOST, now);
            }
            sGoalRecord theirs;
            if (notifier.takeGoal(match, &theirs))
                checkMerge(own, theirs, mergeGoal(own, theirs));
            break;
        }
        case 3: {
            own.total[0] = r.u32();
            own.total[1] = r.u32();
            const uint32_t bits = r.u32();
            std::memcpy(&own.difference, &bits, sizeof bits);
            break;
        }
        }
    }
    check(watcher.counts.droppedHeader.load() <= watcher.counts.offered.load());
    check(notifier.counts.droppedHeader.load() <= notifier.counts.offered.load());
    session.setMatchInterface(nullptr);
    cGameSession::_pInstance = nullptr;
    session.destroy();
    return 0;
}
