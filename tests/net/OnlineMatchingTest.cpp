// The online match interface's job against the fake match server in this process, on a stepped
// network clock: a phantom opponent of the fake answers the hole punching and the direct-path
// test (or stays silent). The whole road to a start time with result 1 in its reply variants
// (plain, replies split inside a block, the decision with new addresses), and the failures:
// entry refused, server unreachable, offer withdrawn, a new offer, no hole punching, the
// direct-path test switched off, the opponent's record failing, a reply of no known size, and
// leave while waiting for an offer.
#include "DbTestSupport.h"

#include <algorithm>
#include <functional>

#include "app/cJobThread.h"
#include "net/Torv_TCP_Match.h"
#include "net/Torv_UDP_Match.h"
#include "net/cMatchInterfaceQuarnet.h"
#include "net/cUDPClient.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cPlayerDB.h"
#include "tests/net/RivalRecordDB.h"
#include "tests/net/SocketTestSupport.h"
#include "tools/netfakes/FakeMatchServer.h"

namespace online_matching_test {
namespace {

using nettest::RivalRecordDB;

// The network clock: four milliseconds a millisecond by a ticker thread (the direct-path test's
// 3.8 s take about one), and jumps by the test.
class Ticker
{
public:
    // The clock is declared first and the thread last, and the thread starts in the constructor
    // body, so the lambda finds both the clock and the stop flag already constructed.
    Ticker() : clock(500000)
    {
        thread = std::thread([this] {
            while (!stop.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Tests call advance from their own thread as well, so their jumps come on top of
                // this steady pace. 3800 ms of network time takes 3800 / 4 = 950 steps, each with
                // a sleep of at least 1 ms.
                dbtest::SteppedClock::advance(4);
            }
        });
    }
    ~Ticker()
    {
        // The flag must be set before the join, or the loop would not end. Joining here, before
        // the members are destroyed, means no advance runs once the clock is gone.
        stop = true;
        thread.join();
    }
    dbtest::SteppedClock clock;
    std::atomic<bool> stop{false};
    std::thread thread;
};

// Fixture that builds the surroundings the match interface works in: settings, network wrapper,
// job queue, session and record database, each published through its global instance pointer. A
// test picks the fake's options, calls startFake() and then begin(), and follows the match by
// polling its progress. Jobs run on other threads, so results are awaited rather than read
// straight after a call.
class OnlineMatching : public ::testing::Test
{
protected:
    void SetUp() override
    {
        machine._config._usMatchServerPortTcp = 1; // set by start()
        std::snprintf(machine._config._szServerKeyFile, sizeof machine._config._szServerKeyFile,
                      "%s", keys.path.c_str());
        // All the address entries lead to this machine, so it does not matter which of them the
        // interface picks.
        for (auto& host : machine._config._aszMatchServerAddr)
            std::snprintf(host, sizeof host, "%s", "127.0.0.1");
        cSystem::_pInstance = &machine;
        wrapper.placeId = 0x4321;
        cQuarnetWrapper::_pInstance = &wrapper;
        queue.initialize(3);
        cJobThread::_pInstance = &queue;
        session.initialize();
        cPlayerData& own = session.getPlayer()->data;
        // These values are distinctive because they are looked for again on the far side: the user
        // id must arrive at the fake as playerId, and the place id 0x4321 as placeId.
        own.userId = 0x51515151u;
        own.driverClass.classNo = 7;
        own.battleCounters[0] = 8;
        own.battleCounters[1] = 6;
        cGameSession::_pInstance = &session;
        session.setMatchInterface(&match);
        cPlayerDB::_pInstance = &records;
        // The receive socket on 127.0.0.2 at the server's UDP port (fixed port): no clash with
        // the fake on 127.0.0.1, nor with suites run side by side.
        match.nBindAddress = 0x7F000002u;
    }
    void TearDown() override
    {
        // Leaving comes first, while the fake, the session and the global pointers are still in
        // place for a job that may be running. It also suits tests that have already left, since a
        // second leave just returns 1.
        match.leave();
        match.cleanup();
        if (fake)
            fake->stop();
        // The match is declared after the session and so is destroyed before it; detaching it here
        // keeps the session from holding a pointer to a dead object.
        session.setMatchInterface(nullptr);
        cGameSession::_pInstance = nullptr;
        cPlayerDB::_pInstance = nullptr;
        cJobThread::_pInstance = nullptr;
        cQuarnetWrapper::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
    }

    // The fake with these options (keys and a phantom by default), the settings pointed at it.
    void startFake(netfakes::MatchFakeOptions options)
    {
        // Overwrites any keys the caller put in the options, so the fake has the same test keys in
        // each test.
        options.keys = dbtest::testKeys();
        fake = std::make_unique<netfakes::FakeMatchServer>(options);
        // A fatal assertion returns from this helper alone, which is why it has to be void; the
        // same goes for begin().
        ASSERT_TRUE(fake->start());
        // The ports are asked of the running fake, so this follows start() and has to be done
        // before begin().
        machine._config._usMatchServerPortTcp = fake->tcpPort();
        machine._config._usMatchServerPortUdpSend = fake->udpSendPort();
        machine._config._usMatchServerPortUdpRecv = fake->udpRecvPort();
    }
    static netfakes::MatchFakeOptions phantom()
    {
        netfakes::MatchFakeOptions options;
        options.phantom = true;
        return options;
    }
    void begin()
    {
        ASSERT_EQ(match.initialize(), 1);
        ASSERT_EQ(match.entry(), 1);
    }
    // Polls the progress every millisecond until `done` or `ms` of real time; the last progress.
    int32_t waitFor(const std::function<bool(int32_t)>& done, int ms = 15000)
    {
        // The limit is real time from the steady clock, so neither the ticker nor a test's jump of
        // the network clock shortens it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        int32_t progress = match.getProgress();
        while (!done(progress) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            progress = match.getProgress();
        }
        // On a time-out this is simply the last value seen, so callers compare it again. Polling
        // can miss a short-lived step; wait here for steps that last until something happens, and
        // use traced() for those passed through.
        return progress;
    }
    int32_t waitProgress(int32_t want, int ms = 15000)
    {
        return waitFor([want](int32_t p) { return p == want; }, ms);
    }
    static bool ended(int32_t p)
    {
        // Both ways of ending stop the wait, so a test that expects one and gets the other fails
        // at once instead of using up the time limit.
        return p == cMatchInterface::MATCH_FINISHED || p == cMatchInterface::MATCH_ERROR;
    }
    // Plays the game's part from 12 to the start time; false when a step did not come.
    bool playToStart()
    {
        if (waitProgress(cMatchInterface::WAIT_REQ_OPPONENT) != cMatchInterface::WAIT_REQ_OPPONENT
            || match.requestOpponentInfo() != 1)
            return false;
        if (waitProgress(cMatchInterface::WAIT_COURSE_SELECT_READY)
            != cMatchInterface::WAIT_COURSE_SELECT_READY)
            return false;
        // A non-fatal check, because a fatal one cannot be used in a function that returns bool.
        EXPECT_EQ(match.getStartTime(), -1) << "no start time yet";
        match.sendCourseSelectReady();
        if (waitProgress(cMatchInterface::WAIT_COURSE_SELECTED)
            != cMatchInterface::WAIT_COURSE_SELECTED)
            return false;
        // Course 0x0203 with boost on; the start-time test reads both back from the match, and the
        // boost from the session too.
        match.sendCourseNumber(0x0203, true);
        if (waitProgress(cMatchInterface::WAIT_RESOURCE_LOAD_READY)
            != cMatchInterface::WAIT_RESOURCE_LOAD_READY)
            return false;
        match.sendRaceStartReady();
        // Up to 5000 tries with at least 1 ms between them, so five seconds or more. The loop is
        // skipped if start is already positive, so a test that plays several matches must set it
        // back to -1 first.
        for (int i = 0; i < 5000 && start <= 0; ++i) {
            start = match.getStartTime();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return start > 0 && waitFor(&ended) == cMatchInterface::MATCH_FINISHED;
    }
    // The last connection as the fake saw it.
    netfakes::MatchFakeCabinet cabinet() const { return fake->cabinets().back(); }
    // Whether the progress took these values in this order (others between them allowed).
    bool traced(std::initializer_list<int32_t> steps)
    {
        const std::vector<int32_t> history = match.getProgressHistory();
        auto at = history.begin();
        for (int32_t step : steps) {
            at = std::find(at, history.end(), step);
            if (at == history.end())
                return false;
            // Moving past the match makes a repeated step need a second occurrence. With the
            // history 9, 10, 11, 12 the steps {9, 10, 10} fail: the search for the second 10
            // starts at 11.
            ++at;
        }
        return true;
    }

    // Members are destroyed in reverse order, so the match goes before the fake, the ticker and
    // the objects that the global pointers named.
    dbtest::KeyFile keys;
    cSystem machine;
    cQuarnetWrapper wrapper;
    cJobThread queue;
    cGameSession session;
    RivalRecordDB records;
    Ticker ticker;
    std::unique_ptr<netfakes::FakeMatchServer> fake;
    cMatchInterfaceQuarnet match;
    int32_t start = -1;
};

TEST_F(OnlineMatching, ReachesTheStartTimeInEveryReplyForm)
{
    struct Case
    {
        const char* name;
        bool split, newAddresses;
    };
    const Case cases[] = {
        {"plain", false, false},
        {"replies split inside a block", true, false},
        {"decision with new addresses", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        netfakes::MatchFakeOptions options = phantom();
        options.splitReplies = c.split;
        options.newAddresses = c.newAddresses;
        startFake(options);
        // The three cases share one fixture, so what the last match left behind is reset by hand;
        // the request count below must come out as exactly 1 for each case.
        start = -1;
        records.enemyRequests = 0;
        begin();
        ASSERT_TRUE(playToStart()) << "progress " << match.getProgress();
        EXPECT_EQ(match.getResult(), cMatchInterfaceQuarnet::RESULT_OK);
        EXPECT_TRUE(traced({3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 20}));
        EXPECT_EQ(match.getCourseNumber(), 0x0203u);
        EXPECT_TRUE(match.isBoostEnable());
        EXPECT_TRUE(session.isBoostEnable());
        // The start time can be asked for repeatedly: it stays the same, and the finished progress
        // stays as it is.
        EXPECT_EQ(match.getStartTime(), start) << "asked again";
        EXPECT_EQ(match.getProgress(), cMatchInterface::MATCH_FINISHED)
            << "a late getStartTime does not take the match back";

        // The offer's and the decision's values.
        const int8_t tuning[4] = {3, -2, 7, -5};
        EXPECT_EQ(std::memcmp(machine._acTuning, tuning, 4), 0);
        EXPECT_EQ(uint32_t(match.opponent.firstWord), 0x0BADF00Du);
        EXPECT_EQ(match.opponent.reserved, 0x5A);
        EXPECT_EQ(match.opponent.ownIndex, 0);
        EXPECT_EQ(match.opponent.placeId, 0x1234);
        EXPECT_EQ(match.opponent.region, 9);
        EXPECT_EQ(std::string(match.opponent.shopName), std::string(63, 'P'))
            << "a shop name of 64 bytes without NUL is cut to 63";
        EXPECT_STREQ(match.opponent.shopNickname, "phantom");
        const std::vector<uint8_t> key = fake->lastKey();
        EXPECT_EQ(std::memcmp(match.opponent.udpKey, key.data(), 16), 0);
        EXPECT_EQ(records.enemyRequests.load(), 1);
        // Two values of the offer travel on into the record request: the reserved byte 0x5A as its
        // argument and the first word 0x0BADF00D as the id asked for.
        EXPECT_EQ(records.lastArgument, 0x5A);
        EXPECT_EQ(records.requestedId, 0x0BADF00Du);

        // What the server saw.
        const netfakes::MatchFakeCabinet seen = cabinet();
        EXPECT_TRUE(seen.certified);
        EXPECT_EQ(seen.playerId, 0x51515151u);
        EXPECT_EQ(seen.placeId, 0x4321u);
        EXPECT_EQ(seen.matchOk, 1u);
        // Fatal, because the three entries are indexed next: round-trip time, loss and
        // registration time, in that order.
        ASSERT_EQ(seen.offerOk.size(), 3u);
        EXPECT_EQ(seen.offerOk[0], match.nOfferRtt.load());
        // The loss figure is (35 - replies) * 10000 / 35, so 35 replies give 0 and a single
        // missing one would give 285.
        EXPECT_EQ(seen.offerOk[1], 0u) << "the phantom answers every probe";
        EXPECT_EQ(seen.offerOk[2], match.nOfferRegistration.load());
        EXPECT_GT(fake->phantomAnswers(), 35u) << "hole punching and the 35 probes";
        if (c.newAddresses) {
            EXPECT_EQ(match.pUdp->nOwnId.load(), seen.udpId) << "the decision's new id";
        }

        // The interface is shut down before its server goes, and is initialized anew by the next
        // case. The reset leaves the pointer null, so TearDown does not stop the fake a second
        // time.
        match.cleanup();
        fake->stop();
        fake.reset();
    }
}

TEST_F(OnlineMatching, EntryRefusedEndsWithResult3)
{
    netfakes::MatchFakeOptions options = phantom();
    options.entryReply = 3;
    startFake(options);
    begin();
    // A refusal ends in MATCH_FINISHED just as a success does; the result is what tells them
    // apart.
    EXPECT_EQ(waitFor(&ended), cMatchInterface::MATCH_FINISHED);
    EXPECT_EQ(match.getResult(), cMatchInterfaceQuarnet::RESULT_REFUSED);
}

TEST_F(OnlineMatching, AnUnreachableServerEndsWithResult2AfterTheRetries)
{
    for (auto& host : machine._config._aszMatchServerAddr)
        std::snprintf(host, sizeof host, "%s", "127.0.0.1");
    // No fake is started in this test, so its pointer stays null and TearDown skips it.
    machine._config._usMatchServerPortTcp = socktest::closedPort();
    machine._config._usMatchServerPortUdpSend = socktest::closedPort();
    machine._config._usMatchServerPortUdpRecv = socktest::closedPort();
    begin();
    EXPECT_EQ(waitFor(&ended), cMatchInterface::MATCH_FINISHED);
    EXPECT_EQ(match.getResult(), cMatchInterfaceQuarnet::RESULT_NO_SERVER);
}

TEST_F(OnlineMatching, AWithdrawnOfferGoesBackToWaitingOnTheSameConnection)
{
    netfakes::MatchFakeOptions options = phantom();
    options.withdrawOffer = true;
    startFake(options);
    begin();
    ASSERT_EQ(waitProgress(cMatchInterface::WAIT_REQ_OPPONENT),
              cMatchInterface::WAIT_REQ_OPPONENT);
    // After the withdrawal the progress falls from 11 back to 8, and the second offer then runs
    // through the same steps up to 12.
    EXPECT_TRUE(traced({9, 10, 11, 8, 9, 10, 11, 12}));
    const std::vector<netfakes::MatchFakeCabinet> seen = fake->cabinets();
    EXPECT_EQ(seen.size(), 2u) << "the phantom and one connection: kept";
    EXPECT_EQ(seen.back().offersSent, 2u);
    // Two offers were sent, yet the list holds the three figures of one answer, not six.
    EXPECT_EQ(seen.back().offerOk.size(), 3u);
}

TEST_F(OnlineMatching, ANewOfferWhileWaitingForTheDecisionRestartsHolePunching)
{
    netfakes::MatchFakeOptions options = phantom();
    options.reoffer = true;
    startFake(options);
    begin();
    ASSERT_EQ(waitProgress(cMatchInterface::WAIT_REQ_OPPONENT),
              cMatchInterface::WAIT_REQ_OPPONENT);
    // Here the new offer takes the progress from 11 back to 9; the withdrawn offer above goes back
    // to 8.
    EXPECT_TRUE(traced({9, 10, 11, 9, 10, 11, 12}));
    EXPECT_EQ(cabinet().offersSent, 2u);
}

TEST_F(OnlineMatching, WithoutHolePunchingTheOfferIsAcceptedWithTheSkippedFigures)
{
    netfakes::MatchFakeOptions options = phantom();
    options.phantomSilent = true;
    startFake(options);
    begin();
    ASSERT_EQ(waitProgress(cMatchInterface::UDP_HOLE_PUNCHING),
              cMatchInterface::UDP_HOLE_PUNCHING);
    // About 400 ms of network time at the ticker's pace, which must stay below the hole punching
    // limit for the next check to hold.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(match.getProgress(), cMatchInterface::UDP_HOLE_PUNCHING) << "still trying";
    EXPECT_TRUE(cabinet().offerOk.empty());
    // Jumps the whole limit at once, so the attempt expires without waiting for the ticker to get
    // there.
    dbtest::SteppedClock::advance(cMatchInterfaceQuarnet::kHOLE_PUNCHING_MS);
    ASSERT_EQ(waitProgress(cMatchInterface::WAIT_REQ_OPPONENT),
              cMatchInterface::WAIT_REQ_OPPONENT)
        << "the decision still comes";
    EXPECT_FALSE(traced({10}));
    EXPECT_EQ(cabinet().offerOk, (std::vector<uint16_t>{1000, 50, 0}));
}

TEST_F(OnlineMatching, WithTheDirectPathTestOffTheSkippedFiguresGoAtOnce)
{
    // Set before begin(), so the match runs with it from the start. The phantom does answer in
    // this test, so the skipped figures come from the switch and not from failed hole punching.
    machine._ucDirectPathTest = 0;
    startFake(phantom());
    begin();
    ASSERT_EQ(waitProgress(cMatchInterface::WAIT_REQ_OPPONENT),
              cMatchInterface::WAIT_REQ_OPPONENT);
    EXPECT_EQ(cabinet().offerOk, (std::vector<uint16_t>{1000, 50, 0}));
    EXPECT_EQ(match.nTestProbes.load(), 0u) << "no direct-path test ran";
    // Holds as long as 10 does not occur twice after the first 9; a single 10 is allowed, unlike
    // in the silent-phantom test.
    EXPECT_FALSE(traced({9, 10, 10}));
}

TEST_F(OnlineMatching, AFailingOpponentRecordEndsWithResult5)
{
    // The failure shows only once the record is requested, so the match still gets as far as 12
    // normally.
    records.result = cPlayerDB::kRESULT_FAILED;
    startFake(phantom());
    begin();
    ASSERT_EQ(waitProgress(cMatchInterface::WAIT_REQ_OPPONENT),
              cMatchInterface::WAIT_REQ_OPPONENT);
    ASSERT_EQ(match.requestOpponentInfo(), 1);
    // The first request has already moved the progress on from 12, so a second one is turned down.
    // The failed record then ends in MATCH_ERROR, not in MATCH_FINISHED.
    EXPECT_EQ(match.requestOpponentInfo(), 0) << "only at 12";
    EXPECT_EQ(waitFor(&ended), cMatchInterface::MATCH_ERROR);
    EXPECT_EQ(match.getResult(), cMatchInterfaceQuarnet::RESULT_NO_RECORD);
}

TEST_F(OnlineMatching, AReplyOfNoKnownSizeDropsTheConnectionAndTheEntryIsTriedAgain)
{
    netfakes::MatchFakeOptions options = phantom();
    options.badReplyType = 30;
    startFake(options);
    begin();
    ASSERT_EQ(waitProgress(cMatchInterface::WAIT_ENTRY), cMatchInterface::WAIT_ENTRY);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(match.pTcp->bConnected) << "lost at the unknown reply";
    EXPECT_EQ(match.getProgress(), cMatchInterface::WAIT_ENTRY) << "until the entry's time-out";
    dbtest::SteppedClock::advance(cMatchInterfaceQuarnet::kENTRY_WAIT_MS);
    // Three entries are the phantom, the dropped connection and the new one. At least three,
    // because the ticker runs on and further tries may follow.
    EXPECT_TRUE(socktest::waitFor([&] { return fake->cabinets().size() >= 3; }, 5000))
        << "a second connection";
}

TEST_F(OnlineMatching, AStalledEntryIsTriedAgainOnANewConnection)
{
    netfakes::MatchFakeOptions options = phantom();
    options.stallAfter = 2; // the login result goes, the entry's answer never
    startFake(options);
    begin();
    ASSERT_EQ(waitProgress(cMatchInterface::WAIT_ENTRY), cMatchInterface::WAIT_ENTRY);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(match.getProgress(), cMatchInterface::WAIT_ENTRY);
    // The phantom and the stalled connection: before the time-out no second try is made.
    EXPECT_EQ(fake->cabinets().size(), 2u);
    dbtest::SteppedClock::advance(cMatchInterfaceQuarnet::kENTRY_WAIT_MS);
    EXPECT_TRUE(socktest::waitFor([&] { return fake->cabinets().size() >= 3; }, 5000))
        << "a second connection";
}

TEST_F(OnlineMatching, AConnectionClosedWhileWaitingForAnOfferWaitsForLeave)
{
    netfakes::MatchFakeOptions options = phantom();
    options.closeAfterEntry = true;
    startFake(options);
    begin();
    ASSERT_EQ(waitProgress(cMatchInterface::WAIT_OFFER), cMatchInterface::WAIT_OFFER);
    EXPECT_TRUE(socktest::waitFor([&] { return !match.pTcp->bConnected; }, 2000))
        << "the close is seen as a lost connection";
    // A minute passes on the network clock in one jump; the real pause after it gives the job time
    // to react, if it were going to.
    dbtest::SteppedClock::advance(60000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(match.getProgress(), cMatchInterface::WAIT_OFFER) << "no deadline of its own";
    EXPECT_EQ(match.leave(), 1);
    EXPECT_FALSE(match.matchJob.isInFlight());
}

TEST_F(OnlineMatching, LeaveWhileWaitingForAnOfferEndsTheJobAtOnce)
{
    startFake({}); // no phantom: no offer ever comes
    begin();
    ASSERT_EQ(waitProgress(cMatchInterface::WAIT_OFFER), cMatchInterface::WAIT_OFFER);
    // Measured on the steady clock, since the network clock runs at its own pace and would give a
    // wrong duration.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(match.leave(), 1);
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_FALSE(match.matchJob.isInFlight());
    // A pass and its 5 ms pause, with room for a loaded machine; far below leave's 3 s.
    EXPECT_LT(took, std::chrono::milliseconds(500));
    // Leaving is neither of the two endings: the progress becomes MATCH_DISABLED and the result
    // stays 0.
    EXPECT_EQ(match.getProgress(), cMatchInterface::MATCH_DISABLED);
    EXPECT_EQ(match.getResult(), 0);
    // The fake takes note of the leave in its own time, so the count is polled for instead of
    // checked once.
    ASSERT_TRUE(socktest::waitFor([&] { return cabinet().leaves == 1; }));
    EXPECT_EQ(match.leave(), 1) << "a second leave returns at once";
}

} // namespace
} // namespace online_matching_test
