// The in-shop monitor of a shop with a box host, on loopback and a stepped network clock: the
// monitor at 127.0.0.1, a box played by the test at 127.0.0.2 and the partner at 127.0.0.3, all
// on one port. Box search and announce, pairing through the relay, the eleventh alive record,
// refusals, silences, match mode, live cast, and what forged or short records do (nothing).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <memory>

#include "cabinet/MessagePool.h"
#include "cabinet/cSystem.h"
#include "net/cHostEntry.h"
#include "net/cNetClock.h"
#include "net/cStoreMatch.h"
#include "net/cStorePairLinkMonitor.h"
#include "net/cStoreServerMonitor.h"
#include "net/cUDPSocket.h"
#include "tests/net/SocketTestSupport.h"

namespace store_monitor_test {
namespace {

constexpr uint32_t kOWN = 0x7F000001u;
constexpr uint32_t kBOX = 0x7F000002u;
constexpr uint32_t kPAIR = 0x7F000003u;
constexpr uint32_t kSTRANGER = 0x7F000004u;

// Milliseconds, moved on only by the tests, so timeouts of many seconds run without waiting. The
// pair-link tests further down share this variable, and each fixture sets its own start value in
// SetUp.
uint32_t g_now = 1000000;
uint32_t steppedClock()
{
    return g_now;
}
// What the monitor hears when it asks through the isAttract hook. SetUp puts it back to false,
// since a test that turns it on would otherwise change the next one.
bool g_attract = false;
bool attract()
{
    return g_attract;
}

// A peer socket at one loopback address and the monitor's port.
struct Peer
{
    // A constructor cannot hold a fatal gtest assertion, so the outcome of the bind is kept in
    // `bound` and asserted in SetUp.
    Peer(uint32_t address, uint16_t port) : self(address)
    {
        socket.open();
        bound = socket.bindTo(port, address);
    }
    // The next record the monitor sent here within a short wait; type 0xFFFFFFFF when none.
    sHostStatus next()
    {
        sHostStatus record;
        std::memset(&record, 0, sizeof record);
        record.nType = 0xFFFFFFFFu;
        // 200 tries with 500 us between them, so about 0.1 s of real time before giving up; the
        // stepped clock plays no part here. A datagram of another length is skipped.
        for (int i = 0; i < 200; ++i) {
            cHostEntry from;
            if (socket.receiveFrom(&from, &record, sizeof record) == sHostStatus::kBYTES)
                return record;
            usleep(500);
        }
        // Set again because a datagram of the wrong length may have been written into the record
        // during the loop.
        record.nType = 0xFFFFFFFFu;
        return record;
    }
    // Every record waiting, the last of a type kept: how many of that type came.
    int drain(uint32_t type, sHostStatus* last = nullptr)
    {
        // The short sleep lets datagrams just sent over loopback arrive. The loop then empties the
        // socket up to the first receive that yields no full record, and records of other types
        // are thrown away uncounted. Two drains in a row for different types therefore do not see
        // the same records.
        int count = 0;
        usleep(2000);
        sHostStatus record;
        cHostEntry from;
        while (socket.receiveFrom(&from, &record, sizeof record) == sHostStatus::kBYTES) {
            if (record.nType == type) {
                ++count;
                if (last != nullptr)
                    *last = record;
            }
        }
        return count;
    }
    cUDPSocket socket;
    uint32_t self;
    bool bound = false;
};

// Drives the monitor by hand: deliver() feeds records straight into processPacket(), pass() does
// the periodic work, and what the monitor sends is read from real sockets by the peers. Time moves
// only through g_now, so the outcome does not depend on how fast the machine is.
class StoreMonitor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_now = 1000000;
        g_attract = false;
        // The clock, the hooks and the system instance have to stand before prepare(), which takes
        // the seat and the shop network from the configuration.
        setNetClock(&steppedClock);
        g_storeMonitorHooks.isAttract = &attract;
        machine = std::make_unique<cSystem>();
        cSystem::_pInstance = machine.get();
        machine->_config._bStoreUseServerMonitor = true;
        machine->_config.setSeat(1); // A1
        std::strcpy(machine->_config._szStoreNetwork, "127.0.0.2/8");
        port = socktest::closedPort();
        // The peers bind before the monitor is prepared, so that nothing it sends can be lost for
        // want of a receiver.
        box = std::make_unique<Peer>(kBOX, port);
        pair = std::make_unique<Peer>(kPAIR, port);
        stranger = std::make_unique<Peer>(kSTRANGER, port);
        ASSERT_TRUE(box->bound && pair->bound && stranger->bound);
        monitor.usPort = port;
        monitor.nBindAddress = kOWN;
        monitor.usMatchPort = 0;
        ASSERT_EQ(monitor.prepare(), 1);
    }
    void TearDown() override
    {
        // The monitor goes first, while the system instance, the hooks and the clock it works with
        // are still in place.
        monitor.destroy();
        g_storeMonitorHooks = {};
        cSystem::_pInstance = nullptr;
        setNetClock(nullptr);
    }

    // Builds a valid record as another host would send it. The address is only what the record
    // claims; the true sender is given to deliver(), and a forged record is one where the two
    // differ.
    sHostStatus record(uint32_t type, uint8_t seat, char group, uint32_t address) const
    {
        sHostStatus r;
        r.init();
        r.nType = type;
        r.nFlags = sHostStatus::kFLAG_VALID;
        r.ucSeat = seat;
        r.cGroup = group;
        r.nAddress = address;
        // In seconds: at the start clock of 1000000 ms this gives 6000 where our own time is 1000.
        // A monitor that measured silence by the sender's time would go wrong here.
        r.nTime = g_now / 1000 + 5000; // their clock runs apart from ours
        return r;
    }
    // Skips the socket, so any sender address can be played without binding it. `length` is only
    // what the monitor is told was received; the record behind it is complete even when a short
    // one is played.
    void deliver(uint32_t from, const sHostStatus& r, long length = sHostStatus::kBYTES)
    {
        cHostEntry sender;
        sender.set(from, port);
        monitor.processPacket(sender, &r, length);
    }
    // Box found and the partner paired and linked (eleven alive records).
    void link()
    {
        // The partner's search comes from the box's address but names kPAIR inside, as a relayed
        // search does. The alive records after it must come from kPAIR itself. The clock stands
        // still meanwhile, so the link depends on the count of records and not on time.
        deliver(kBOX, record(HOST_STATUS_BOX_ANNOUNCE, 0xFF, 'Z', kBOX));
        deliver(kBOX, record(HOST_STATUS_PAIR_SEARCH, 2, 'A', kPAIR));
        for (int i = 0; i < 11; ++i)
            deliver(kPAIR, record(HOST_STATUS_ALIVE, 2, 'A', kPAIR));
        // A failed ASSERT leaves only link(); the test that called it goes on.
        ASSERT_EQ(monitor.nLinkState.load(), cStoreMonitor::LINK_LINKED);
    }
    // Passes over `ms` of the clock, the box and the partner sending alive every second when
    // asked.
    void run(uint32_t ms, bool boxAlive, bool pairAlive)
    {
        // Each step is 500 ms and alive records come on every second one: 20000 ms makes 40 passes
        // and 20 alive records from each sender. They are delivered before pass(), so that the
        // pass already counts them when it looks for silence.
        for (uint32_t t = 0; t < ms; t += 500) {
            g_now += 500;
            if (boxAlive && t % 1000 == 0)
                deliver(kBOX, record(HOST_STATUS_ALIVE, 0xFF, 'Z', kBOX));
            if (pairAlive && t % 1000 == 0)
                deliver(kPAIR, record(HOST_STATUS_ALIVE, 2, 'A', kPAIR));
            monitor.pass();
        }
    }

    std::unique_ptr<cSystem> machine;
    uint16_t port = 0;
    std::unique_ptr<Peer> box, pair, stranger;
    cStoreServerMonitor monitor;
};

TEST_F(StoreMonitor, SearchesFindsTheBoxPairsAndLinksAfterTheEleventhAlive)
{
    EXPECT_EQ(monitor.nState.load(), cStoreMonitor::STATE_SEARCHING);
    EXPECT_EQ(monitor.ownHost.ucSeat, 1);
    EXPECT_EQ(monitor.ownHost.cGroup, 'A');
    monitor.pass();
    // next() returns whatever arrives first, so this also checks that the search is the first
    // thing the monitor sends to the box.
    const sHostStatus search = box->next();
    EXPECT_EQ(search.nType, uint32_t(HOST_STATUS_BOX_SEARCH));
    EXPECT_EQ(search.nValue, uint32_t(getReleaseVersionValue()));
    EXPECT_EQ(search.nAddress, kOWN);

    // The record carries address 0 here, so the address checked below can only come from the
    // sender of the packet.
    deliver(kBOX, record(HOST_STATUS_BOX_ANNOUNCE, 0xFF, 'Z', 0));
    EXPECT_EQ(monitor.nState.load(), cStoreMonitor::STATE_RUNNING);
    EXPECT_EQ(monitor.nLinkState.load(), cStoreMonitor::LINK_LOOKING);
    EXPECT_EQ(monitor.boxHost.nAddress, kBOX) << "the sender's address";
    // The clock does not move in this test. The second pass falls in the same millisecond as the
    // first and must not send another alive.
    monitor.pass();
    monitor.pass();
    EXPECT_EQ(box->drain(HOST_STATUS_ALIVE), 1) << "alive to the box once a second";
    monitor.pass();
    monitor.pass();
    // The drain for alive records above has emptied the socket, so this search was sent by the
    // last two passes.
    EXPECT_EQ(box->drain(HOST_STATUS_PAIR_SEARCH), 1) << "pair search through the box";

    // A pair search of another group, of the own seat, or not from the box: no pair.
    deliver(kBOX, record(HOST_STATUS_PAIR_SEARCH, 4, 'B', kSTRANGER));
    deliver(kBOX, record(HOST_STATUS_PAIR_SEARCH, 1, 'A', kSTRANGER));
    deliver(kSTRANGER, record(HOST_STATUS_PAIR_SEARCH, 2, 'A', kSTRANGER));
    EXPECT_EQ(monitor.nLinkState.load(), cStoreMonitor::LINK_LOOKING);

    deliver(kBOX, record(HOST_STATUS_PAIR_SEARCH, 2, 'A', kPAIR));
    EXPECT_EQ(monitor.nLinkState.load(), cStoreMonitor::LINK_COUNTING);
    // Were the forged records counted too, the sixth round would bring the count to eleven (six
    // real and five forged) and the link would stand before the check below.
    for (int i = 0; i < 10; ++i) {
        deliver(kPAIR, record(HOST_STATUS_ALIVE, 2, 'A', kPAIR));
        deliver(kSTRANGER, record(HOST_STATUS_ALIVE, 2, 'A', kPAIR)); // forged: not counted
    }
    EXPECT_EQ(monitor.nLinkState.load(), cStoreMonitor::LINK_COUNTING) << "ten are not enough";
    deliver(kPAIR, record(HOST_STATUS_ALIVE, 2, 'A', kPAIR));
    EXPECT_EQ(monitor.nLinkState.load(), cStoreMonitor::LINK_LINKED);
    EXPECT_TRUE(monitor.isPrimarySeat()) << "A1 is the primary seat";
    EXPECT_NE(monitor.pMatchServer, nullptr);
    monitor.pass();
    monitor.pass();
    EXPECT_EQ(pair->drain(HOST_STATUS_ALIVE), 1) << "alive to the pair once a second";
}

TEST_F(StoreMonitor, RefusalsAndForeignMagicEndInStateThree)
{
    // The expected numbers are those of the monitor's state, link and result. An announced box
    // alone gives state 2 (running) and link 1 (looking), so a row with 2, 1, 0 is one where the
    // refusal was ignored.
    struct Case
    {
        const char* name;
        bool announce;
        uint32_t from;
        uint32_t type;
        uint32_t value;
        bool foreignMagic;
        int32_t state, link, result;
    };
    const Case cases[] = {
        {"deny 6001 from the box", true, kBOX, HOST_STATUS_DENY, 6001, false, 3, 0, 2},
        {"deny before the box is known", false, kSTRANGER, HOST_STATUS_DENY, 6001, false, 3, 0, 2},
        {"deny from another address once known", true, kSTRANGER, HOST_STATUS_DENY, 6001, false, 2,
         1, 0},
        {"deny of another value", true, kBOX, HOST_STATUS_DENY, 5, false, 2, 1, 0},
        {"pair search with a foreign magic", true, kBOX, HOST_STATUS_PAIR_SEARCH, 0, true, 3, 0, 5},
    };
    for (const Case& c : cases) {
        // All cases share one monitor. Result and link are cleared by hand and prepare() brings
        // back the search, so that what one case leaves behind cannot pass for the outcome of the
        // next.
        monitor.nResult = 0;
        monitor.nLinkState = 0;
        ASSERT_EQ(monitor.prepare(), 1);
        if (c.announce)
            deliver(kBOX, record(HOST_STATUS_BOX_ANNOUNCE, 0xFF, 'Z', kBOX));
        sHostStatus r = record(c.type, 0xFF, 'Z', c.from);
        r.nValue = c.value;
        // Seat and group are made those of a fitting partner, for which the search would otherwise
        // start the pairing. The changed magic byte is then the only thing left to refuse.
        if (c.foreignMagic) {
            r.ucSeat = 2;
            r.cGroup = 'A';
            r.magic[3] = 'X';
        }
        deliver(c.from, r);
        EXPECT_EQ(monitor.nState.load(), c.state) << c.name;
        EXPECT_EQ(monitor.nLinkState.load(), c.link) << c.name;
        EXPECT_EQ(monitor.nResult.load(), c.result) << c.name;
    }
}

TEST_F(StoreMonitor, ShortInvalidOrForgedRecordsChangeNothing)
{
    sHostStatus announce = record(HOST_STATUS_BOX_ANNOUNCE, 0xFF, 'Z', kBOX);
    // The record itself is good and would be accepted at full length, as link() shows; only the
    // reported length is short. The second try has full length but no valid flag.
    deliver(kBOX, announce, 1023);
    announce.nFlags = 0;
    deliver(kBOX, announce);
    EXPECT_EQ(monitor.nState.load(), cStoreMonitor::STATE_SEARCHING) << "short or not valid";
    link();
    // A forged box record, a forged match-mode request, live-cast request and control.
    deliver(kSTRANGER, record(HOST_STATUS_ALIVE, 0xFF, 'Z', kSTRANGER));
    EXPECT_EQ(monitor.boxHost.nAddress, kBOX);
    // The record names the linked partner in seat, group and address. Only the sender's address
    // gives it away, so the monitor must compare that and not the contents.
    sHostStatus mode = record(HOST_STATUS_MATCH_MODE, 2, 'A', kPAIR);
    mode.nValue = 1;
    deliver(kSTRANGER, mode);
    EXPECT_FALSE(monitor.bMatchServerRunning.load());
    // In attract, so that the refusal given outside it cannot be the reason why the request has no
    // effect.
    g_attract = true;
    deliver(kSTRANGER, record(HOST_STATUS_LIVECAST_REQUEST, 2, 'A', kPAIR));
    EXPECT_FALSE(monitor.bLiveInfoReceived.load());
    EXPECT_EQ(monitor.nLiveCastRole.load(), 0);
    // A box announce while running is no new box.
    deliver(kSTRANGER, record(HOST_STATUS_BOX_ANNOUNCE, 0xFF, 'Z', kSTRANGER));
    EXPECT_EQ(monitor.boxHost.nAddress, kBOX);
    EXPECT_EQ(monitor.nLinkState.load(), cStoreMonitor::LINK_LINKED);
}

TEST_F(StoreMonitor, SilencesOfPairAndBoxRestartPairingAndTheSearch)
{
    link();
    // 20 s with both sending: regular alive records must keep the link up however long it lasts.
    run(20000, true, true);
    EXPECT_EQ(monitor.nLinkState.load(), cStoreMonitor::LINK_LINKED);
    // The pair's last alive came at clock 1019500 and this run ends at 1042000, a silence of 22.5
    // s. The box keeps sending, so only the pairing may restart and the state stays running.
    run(22000, true, false);
    EXPECT_EQ(monitor.nLinkState.load(), cStoreMonitor::LINK_LOOKING) << "the pair fell silent";
    EXPECT_EQ(monitor.pairHost.nAddress, 0u);
    EXPECT_EQ(monitor.nState.load(), cStoreMonitor::STATE_RUNNING);
    // Empties the box's socket, so that the searches counted at the end were sent after the box
    // fell silent.
    box->drain(HOST_STATUS_BOX_SEARCH);
    // The same 22.5 s for the box: last alive at 1041500, end at 1064000. Losing the box takes the
    // monitor further back than losing the pair, to the search itself.
    run(22000, false, false);
    EXPECT_EQ(monitor.nState.load(), cStoreMonitor::STATE_SEARCHING) << "the box fell silent";
    EXPECT_EQ(monitor.pMatchServer, nullptr) << "the primary seat drops its match server";
    EXPECT_GE(box->drain(HOST_STATUS_BOX_SEARCH), 1) << "a new search";
}

TEST_F(StoreMonitor, MatchModeRunsTheServerWhileEitherSeatMatches)
{
    link();
    monitor.setEnableStoreMatchMode(true);
    EXPECT_TRUE(monitor.bMatchServerRunning.load());
    // The cycle is 10 while the match server runs and goes back to 500 once it stops.
    EXPECT_EQ(monitor.nCycle.load(), 10);
    EXPECT_EQ(monitor.pMatchServer->nStarter, cStoreMatchServer::STARTER_PRIMARY);
    sHostStatus mode = record(HOST_STATUS_MATCH_MODE, 2, 'A', kPAIR);
    mode.nValue = 1;
    deliver(kPAIR, mode);
    // The two seats' requests are held apart: the server stops only when both are off. nStarter
    // tells whose request started it, so it reads OTHER below, when the secondary asks alone.
    monitor.setEnableStoreMatchMode(false);
    EXPECT_TRUE(monitor.bMatchServerRunning.load()) << "the secondary still matches";
    mode.nValue = 0;
    deliver(kPAIR, mode);
    EXPECT_FALSE(monitor.bMatchServerRunning.load());
    EXPECT_EQ(monitor.nCycle.load(), 500);
    mode.nValue = 1;
    deliver(kPAIR, mode);
    EXPECT_TRUE(monitor.bMatchServerRunning.load());
    EXPECT_EQ(monitor.pMatchServer->nStarter, cStoreMatchServer::STARTER_OTHER);
    EXPECT_EQ(monitor.pMatchServer->allowedLogin[1], kPAIR);
}

TEST_F(StoreMonitor, LiveCastHandshake)
{
    link();
    cNetLiveRaceInfo info;
    info.clear();
    info.participants = 1;
    info.courseCode = 2;
    sHostStatus request = record(HOST_STATUS_LIVECAST_REQUEST, 2, 'A', kPAIR);
    std::memcpy(request.payload, &info, sizeof info);

    // Not in attract: refused with code 2.
    deliver(kPAIR, request);
    sHostStatus answer;
    EXPECT_EQ(pair->drain(HOST_STATUS_LIVECAST_CTRL, &answer), 1);
    EXPECT_EQ(answer.nValue, uint32_t(LIVECAST_VIEWER_REFUSE));
    EXPECT_EQ(monitor.nLiveCastRole.load(), 0);

    // A description of three participants: refused even in attract.
    g_attract = true;
    cNetLiveRaceInfo bad = info;
    bad.participants = 3;
    sHostStatus badRequest = request;
    std::memcpy(badRequest.payload, &bad, sizeof bad);
    deliver(kPAIR, badRequest);
    EXPECT_EQ(pair->drain(HOST_STATUS_LIVECAST_CTRL, &answer), 1);
    EXPECT_EQ(answer.nValue, uint32_t(LIVECAST_VIEWER_REFUSE));

    // The first request again, now in attract. The role and the stored description are set on
    // receipt; bLiveInfoReceived stays up until the viewer's ready has gone out.
    deliver(kPAIR, request);
    EXPECT_TRUE(monitor.bLiveInfoReceived.load());
    EXPECT_EQ(monitor.nLiveCastRole.load(), cStoreMonitor::LIVECAST_VIEWER);
    EXPECT_EQ(monitor.getLiveRaceInfo().courseCode, 2u);
    monitor.sendLiveCastingCtrl(LIVECAST_VIEWER_READY);
    EXPECT_EQ(pair->drain(HOST_STATUS_LIVECAST_CTRL, &answer), 1);
    EXPECT_EQ(answer.nValue, uint32_t(LIVECAST_VIEWER_READY));
    EXPECT_FALSE(monitor.bLiveInfoReceived.load());
    sHostStatus control = record(HOST_STATUS_LIVECAST_CTRL, 2, 'A', kPAIR);
    control.nValue = LIVECAST_START;
    deliver(kPAIR, control);
    // Start and end from the caster drive the viewer. The end clears the role as well, which
    // leaves the monitor free to be the caster in the next part.
    EXPECT_TRUE(monitor.bLiveCasting.load());
    control.nValue = LIVECAST_END;
    deliver(kPAIR, control);
    EXPECT_FALSE(monitor.bLiveCasting.load());
    EXPECT_EQ(monitor.nLiveCastRole.load(), 0);

    // The caster's side: request, viewer ready answered with start at once.
    monitor.requestLiveCasting(info);
    sHostStatus sent;
    EXPECT_EQ(pair->drain(HOST_STATUS_LIVECAST_REQUEST, &sent), 1);
    cNetLiveRaceInfo carried;
    std::memcpy(&carried, sent.payload, sizeof carried);
    EXPECT_EQ(carried.participants, 1u);
    control.nValue = LIVECAST_VIEWER_READY;
    // The start goes out from within the handling of the viewer's ready: no pass() runs between
    // delivery and drain.
    deliver(kPAIR, control);
    EXPECT_EQ(pair->drain(HOST_STATUS_LIVECAST_CTRL, &answer), 1);
    EXPECT_EQ(answer.nValue, uint32_t(LIVECAST_START));
    EXPECT_TRUE(monitor.bLiveCasting.load());
    monitor.sendLiveCastingCtrl(LIVECAST_END);
    EXPECT_EQ(monitor.nLiveCastRole.load(), 0);
}

// The pair's request can arrive while its alive records are still being counted: the viewer's
// ready cannot go out yet, and goes out once the link stands.
TEST_F(StoreMonitor, AViewersReadyBeforeTheLinkStandsIsSentOnceLinked)
{
    g_attract = true;
    deliver(kBOX, record(HOST_STATUS_BOX_ANNOUNCE, 0xFF, 'Z', kBOX));
    deliver(kBOX, record(HOST_STATUS_PAIR_SEARCH, 2, 'A', kPAIR));
    // The first of the eleven alive records, which leaves the link counting. The ten further down
    // complete it.
    deliver(kPAIR, record(HOST_STATUS_ALIVE, 2, 'A', kPAIR));
    ASSERT_EQ(monitor.nLinkState.load(), cStoreMonitor::LINK_COUNTING);
    cNetLiveRaceInfo info;
    info.clear();
    info.participants = 1;
    info.courseCode = 2;
    sHostStatus request = record(HOST_STATUS_LIVECAST_REQUEST, 2, 'A', kPAIR);
    std::memcpy(request.payload, &info, sizeof info);
    deliver(kPAIR, request);
    ASSERT_EQ(monitor.nLiveCastRole.load(), cStoreMonitor::LIVECAST_VIEWER);

    sHostStatus answer;
    // Sending while unlinked drops the control but keeps bLiveInfoReceived set. That flag tells
    // the caller to try again, as the second call below does once the link stands.
    monitor.sendLiveCastingCtrl(LIVECAST_VIEWER_READY);
    EXPECT_EQ(pair->drain(HOST_STATUS_LIVECAST_CTRL, &answer), 0) << "nothing goes out unlinked";
    EXPECT_TRUE(monitor.bLiveInfoReceived.load()) << "the ready is still owed";

    for (int i = 0; i < 10; ++i)
        deliver(kPAIR, record(HOST_STATUS_ALIVE, 2, 'A', kPAIR));
    ASSERT_EQ(monitor.nLinkState.load(), cStoreMonitor::LINK_LINKED);
    monitor.sendLiveCastingCtrl(LIVECAST_VIEWER_READY);
    EXPECT_EQ(pair->drain(HOST_STATUS_LIVECAST_CTRL, &answer), 1);
    EXPECT_EQ(answer.nValue, uint32_t(LIVECAST_VIEWER_READY));
    EXPECT_FALSE(monitor.bLiveInfoReceived.load());
}

TEST_F(StoreMonitor, StatusQueryIsAnsweredAndTheSettingSwitchesTheMonitorOff)
{
    // The monitor is still searching and the sender is neither box nor partner: a query is
    // answered in any case, with an alive record sent back to whoever asked.
    deliver(kSTRANGER, record(HOST_STATUS_QUERY, 0, 'Z', kSTRANGER));
    sHostStatus answer;
    EXPECT_EQ(stranger->drain(HOST_STATUS_ALIVE, &answer), 1);
    EXPECT_EQ(answer.ucSeat, 1);

    // A second monitor, because the one in the fixture was prepared with the setting on. The
    // setting is looked at in initialize(), which then returns 0 and starts nothing.
    cStoreServerMonitor off;
    machine->_config._bStoreUseServerMonitor = false;
    EXPECT_EQ(off.initialize(), 0);
    EXPECT_EQ(off.nState.load(), cStoreMonitor::STATE_NOT_STARTED);
}

bool g_startup = true;
bool startupScene()
{
    return g_startup;
}

TEST_F(StoreMonitor, WithoutAShopNetworkNoSearchIsSentAndTheBoxIsMissedAfter30s)
{
    std::strcpy(machine->_config._szStoreNetwork, "");
    testing::internal::CaptureStderr();
    // SetUp has already prepared the monitor with a network, so it is prepared again to take the
    // changed setting. The capture spans this call alone: the message has to come from prepare().
    ASSERT_EQ(monitor.prepare(), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("STORE_NETWORK not set"),
              std::string::npos);
    g_storeMonitorHooks.isStartupScene = &startupScene;
    // 60 steps of 500 ms end at exactly 30 s, where the box does not yet count as missed. The next
    // step takes the clock to 31.5 s.
    for (int i = 0; i < 60; ++i) {
        g_now += 500;
        monitor.pass();
    }
    EXPECT_EQ(monitor.nResult.load(), 0) << "30 s are not over";
    g_now += 1500;
    monitor.pass();
    EXPECT_EQ(monitor.nResult.load(), cStoreMonitor::RESULT_NO_BOX);
    EXPECT_EQ(box->drain(HOST_STATUS_BOX_SEARCH), 0) << "no search without a shop network";
    EXPECT_EQ(monitor.ownHost.nStartupMark, 0) << "in the start-up scene";
}

TEST(StoreNetwork, BroadcastAddressOfTheShopNetwork)
{
    struct Case
    {
        const char* text;
        uint32_t address;
        bool broadcast;
    };
    const Case cases[] = {
        {"10.77.0.0/24", 0x0A4D00FFu, true},
        {"10.77.0.5/24", 0x0A4D0005u, false},
        {"192.168.0.0/16", 0xC0A8FFFFu, true},
        {"10.0.0.1/32", 0x0A000001u, false},
        {"", 0, false},
        {"10.77.0.0", 0, false},
        {"300.1.1.0/24", 0, false},
        {"10.77.0.0/33", 0, false},
        {"10.77.0.0/24x", 0, false},
    };
    for (const Case& c : cases) {
        // Starts as true, so that a call which leaves the flag untouched fails in the rows that
        // expect false.
        bool broadcast = true;
        EXPECT_EQ(cStoreServerMonitor::broadcastOf(c.text, &broadcast), c.address) << c.text;
        EXPECT_EQ(broadcast, c.broadcast) << c.text;
    }
}

} // namespace
} // namespace store_monitor_test

// ---- The pair-link variant: two monitors linked directly, 127.0.0.1 and 127.0.0.2 ----

namespace store_pair_link_test {
namespace {

using store_monitor_test::g_now;

class PairLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_now = 2000000;
        setNetClock([] { return g_now; });
        machine = std::make_unique<cSystem>();
        cSystem::_pInstance = machine.get();
        port = socktest::closedPort();
        for (int i = 0; i < 2; ++i) {
            side[i].usPort = port;
            side[i].nBindAddress = 0x7F000001u + uint32_t(i);
            side[i].destination.set(0x7F000002u - uint32_t(i), port);
        }
    }
    void TearDown() override
    {
        side[0].destroy();
        side[1].destroy();
        cSystem::_pInstance = nullptr;
        setNetClock(nullptr);
    }
    bool prepare(int i, int32_t seat)
    {
        // Both sides read the same configuration, so the seat is set right before the side that is
        // to have it is prepared. Each monitor must keep its own from then on: after the second
        // call the configuration holds the seat of side 1 only.
        machine->_config.setSeat(seat);
        return side[i].preparePairLink() == 1;
    }
    void passes(int count, uint32_t ms = 500)
    {
        // One clock step serves both sides. The real sleeps give the datagrams time to arrive, so
        // side 1 can answer within a round what side 0 sent in it.
        for (int n = 0; n < count; ++n) {
            g_now += ms;
            side[0].pass();
            usleep(500);
            side[1].pass();
            usleep(500);
        }
    }
    std::unique_ptr<cSystem> machine;
    uint16_t port = 0;
    cStorePairLinkMonitor side[2];
};

TEST_F(PairLink, TwoSeatsLinkAndTheFirstRunsTheMatchServer)
{
    ASSERT_TRUE(prepare(0, 1));
    ASSERT_TRUE(prepare(1, 2));
    EXPECT_EQ(side[0].nLinkState.load(), cStoreMonitor::LINK_LOOKING);
    passes(4);
    for (cStorePairLinkMonitor& m : side) {
        EXPECT_EQ(m.nState.load(), cStoreMonitor::STATE_RUNNING);
        EXPECT_EQ(m.nLinkState.load(), cStoreMonitor::LINK_LINKED);
        EXPECT_EQ(m.nResult.load(), 0);
        EXPECT_EQ(m.getBoxHost(), nullptr);
    }
    EXPECT_TRUE(side[0].isPrimarySeat());
    EXPECT_FALSE(side[1].isPrimarySeat());
    EXPECT_NE(side[0].pMatchServer, nullptr);
    // Match mode from the secondary starts the primary's server at its request.
    side[1].setEnableStoreMatchMode(true);
    // Side 0 passes first in the round, so the request must be on its way before side 1 has its
    // own pass.
    passes(1);
    EXPECT_TRUE(side[0].bMatchServerRunning.load());
    EXPECT_EQ(side[0].pMatchServer->nStarter, cStoreMatchServer::STARTER_OTHER);
    // The partner falls silent: after 10 s the link is looked for again.
    for (int n = 0; n < 24; ++n) {
        // 24 steps make 12 s, past the limit of 10 s. Only side 0 passes; side 1 is left alone and
        // so sends nothing.
        g_now += 500;
        side[0].pass();
    }
    EXPECT_EQ(side[0].nLinkState.load(), cStoreMonitor::LINK_LOOKING);
}

TEST_F(PairLink, ASeatConflictRefusesAndUnansweredSearchesGiveUp)
{
    ASSERT_TRUE(prepare(0, 1));
    ASSERT_TRUE(prepare(1, 1));
    passes(2);
    // The side that hears the other's search first refuses it.
    EXPECT_EQ(side[1].nResult.load(), cStoreMonitor::RESULT_REFUSED);
    EXPECT_EQ(side[1].nState.load(), cStoreMonitor::STATE_FAILED);
    EXPECT_NE(side[0].nLinkState.load(), cStoreMonitor::LINK_LINKED);

    cStorePairLinkMonitor lonely;
    lonely.usPort = socktest::closedPort();
    lonely.nBindAddress = 0x7F000001u;
    lonely.destination.set(0x7F000005u, lonely.usPort);
    machine->_config.setSeat(2);
    ASSERT_EQ(lonely.preparePairLink(), 1);
    for (int n = 0; n < 16; ++n) {
        g_now += 1000;
        lonely.pass();
    }
    EXPECT_EQ(lonely.nState.load(), cStoreMonitor::STATE_RUNNING);
    EXPECT_EQ(lonely.nResult.load(), cStoreMonitor::RESULT_PAIR_TIMEOUT);
    lonely.destroy();

    // Seat 0 stands for a machine without a partner: nothing is prepared and the return value is
    // 0, yet the state is running, so the 0 alone does not mean a failure.
    machine->_config.setSeat(0);
    cStorePairLinkMonitor alone;
    EXPECT_EQ(alone.preparePairLink(), 0);
    EXPECT_EQ(alone.nState.load(), cStoreMonitor::STATE_RUNNING) << "stand-alone";
    EXPECT_EQ(alone.nLinkState.load(), cStoreMonitor::LINK_STANDALONE);
}

TEST_F(PairLink, RecordsFromElsewhereAreIgnored)
{
    ASSERT_TRUE(prepare(0, 1));
    sHostStatus accept;
    accept.init();
    accept.nType = HOST_STATUS_PAIR_ACCEPT;
    cHostEntry stranger;
    stranger.set(0x7F000009u, port);
    // The same record is used three times: from a wrong address, one byte short, and as it should
    // be. Only the last may link, which shows that sender and length decide and that the record
    // itself was good. One accept is enough here; no alive records are counted as with a box.
    side[0].processPacket(stranger, &accept, sizeof accept);
    EXPECT_EQ(side[0].nLinkState.load(), cStoreMonitor::LINK_LOOKING);
    side[0].processPacket(side[0].destination, &accept, sizeof accept - 1);
    EXPECT_EQ(side[0].nLinkState.load(), cStoreMonitor::LINK_LOOKING);
    side[0].processPacket(side[0].destination, &accept, sizeof accept);
    EXPECT_EQ(side[0].nLinkState.load(), cStoreMonitor::LINK_LINKED);
}

} // namespace
} // namespace store_pair_link_test
