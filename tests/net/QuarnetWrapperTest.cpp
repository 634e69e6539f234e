// The network-service wrapper over the service stand-in: the per-play reports (results, pending,
// errors), the service's statuses and the SLS report once per change to available, the shutdown
// watch against a fake agent (refused, accepted, in pieces, behind stray bytes, closed), the watch
// report against a fake fetcher on a stepped frame clock (search, learnt fetcher, stored report,
// expiry, errors restarting the search, silence without a shop network), and the shop texts.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "net/cQuarnetWrapper.h"
#include "net/cUDPSocket.h"
#include "platform/netservice/TestHooks.h"
#include "tests/net/SocketTestSupport.h"
#include "tools/netfakes/FakeFetcher.h"
#include "tools/netfakes/FakeShutdownAgent.h"

namespace {

using socktest::kLOOPBACK;
using socktest::waitFor;

std::atomic<int> g_slsReports{0};
cJobDesc* g_slsJob = nullptr;

void countSlsReport(cJobDesc* job, std::mutex* mutex)
{
    EXPECT_NE(mutex, nullptr);
    g_slsJob = job;
    g_slsReports.fetch_add(1);
}

netservice::Settings availableShop()
{
    netservice::Settings settings;
    settings.available = true;
    std::strcpy(settings.info.shopName, "Test Shop");
    std::strcpy(settings.info.shopNickName, "TS");
    std::strcpy(settings.info.location, "Harbour Street");
    std::strcpy(settings.info.baseUri, "http://127.0.0.1/base");
    settings.info.region = 26;
    settings.info.placeId = 0x2345;
    settings.info.serviceValue = 77;
    return settings;
}

class QuarnetWrapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        netservice::test::reset();
        g_slsReports.store(0);
        g_slsJob = nullptr;
        cQuarnetWrapper::setSlsReport(&countSlsReport);
        cTimer::advanceFrame(1000);
        // No agent: the shutdown watch stays closed unless a test starts one.
        wrapper.options.shutdownAgentPort = socktest::closedPort();
    }
    void TearDown() override
    {
        wrapper.terminate();
        cQuarnetWrapper::setSlsReport(nullptr);
        netservice::test::reset();
    }

    // Starts the client and waits until it runs; with `available`, pumps until the service
    // opened.
    void start(bool available)
    {
        netservice::configure(available ? availableShop() : netservice::Settings());
        wrapper.initialize();
        ASSERT_TRUE(wrapper.isInitialized());
        ASSERT_TRUE(waitFor([&] { return wrapper.clientRunning.load(); }))
            << "the client's thread never reported running";
        wrapper.execute();
        ASSERT_EQ(wrapper.serviceAvailable.load(), available);
    }

    cQuarnetWrapper wrapper;
};

TEST_F(QuarnetWrapperTest, ConstructionHoldsTheOfflineShop)
{
    char text[64];
    EXPECT_TRUE(wrapper.getShopName(text, sizeof text));
    EXPECT_STREQ(text, "オフライン店舗");
    EXPECT_TRUE(wrapper.getShopNickName(text, sizeof text));
    EXPECT_STREQ(text, "オフライン店舗");
    EXPECT_TRUE(wrapper.getLocation(text, sizeof text));
    EXPECT_STREQ(text, "所在地不明");
    EXPECT_EQ(wrapper.getRegion(), 12);
    EXPECT_EQ(wrapper.getPlaceId(), 61440);
    EXPECT_EQ(wrapper.lastNetworkError.load(), 599);
    EXPECT_FALSE(wrapper.clientRunning.load());
    EXPECT_FALSE(wrapper.serviceAvailable.load());
    for (uint32_t address : wrapper.serverAddress)
        EXPECT_EQ(address, kLOOPBACK);
    const char* names[] = {"CARD GAME PLAY DONE", "NETGAME CONTINUE", "NORMALGAME CONTINUE",
                           "BUY NEW CAR"};
    for (int i = 0; i < cQuarnetWrapper::kBILLING_ITEM_COUNT; ++i) {
        EXPECT_EQ(wrapper.billingItems[i].code, i);
        EXPECT_EQ(wrapper.billingItems[i].units, 1u);
        EXPECT_EQ(wrapper.billingItems[i].sentCount, 0);
        EXPECT_STREQ(wrapper.billingItems[i].name, names[i]);
    }
    // Bounded copies: a short buffer gets a terminated prefix, an empty one nothing.
    char small[4];
    EXPECT_TRUE(wrapper.getLocation(small, sizeof small));
    EXPECT_EQ(std::strlen(small), 3u);
    EXPECT_FALSE(wrapper.getLocation(small, 0));
    EXPECT_FALSE(wrapper.getShopName(nullptr, 8));
}

TEST_F(QuarnetWrapperTest, ServiceOpensWithTheShopAndSendsOneSlsReport)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    char text[64];
    wrapper.getShopName(text, sizeof text);
    EXPECT_STREQ(text, "Test Shop");
    wrapper.getBaseUri(text, sizeof text);
    EXPECT_STREQ(text, "http://127.0.0.1/base");
    EXPECT_EQ(wrapper.getPlaceId(), 0x2345);
    EXPECT_EQ(wrapper.getRegion(), 26);
    EXPECT_EQ(wrapper.serviceValue.load(), 77u);
    EXPECT_EQ(g_slsReports.load(), 1);
    EXPECT_EQ(g_slsJob, &wrapper.job) << "the report goes on the wrapper's own job";
    for (int i = 0; i < 5; ++i)
        wrapper.execute();
    EXPECT_EQ(g_slsReports.load(), 1) << "once per change to available, not per frame";

    time_t now = 0;
    EXPECT_TRUE(wrapper.getServerTime(&now));
    EXPECT_LE(std::llabs(static_cast<long long>(now - std::time(nullptr))), 2);
    netservice::test::failServerTime(true);
    EXPECT_FALSE(wrapper.getServerTime(&now));

    wrapper.setOfflineStoreInfo();
    wrapper.getShopName(text, sizeof text);
    EXPECT_STREQ(text, "オフライン店舗");
    EXPECT_EQ(wrapper.getPlaceId(), 61440);
}

TEST_F(QuarnetWrapperTest, UnavailableServiceKeepsTheOfflineShop)
{
    ASSERT_NO_FATAL_FAILURE(start(false));
    for (int i = 0; i < 5; ++i)
        wrapper.execute();
    EXPECT_FALSE(wrapper.serviceAvailable.load());
    EXPECT_EQ(wrapper.getPlaceId(), 61440);
    EXPECT_EQ(g_slsReports.load(), 0);
    EXPECT_EQ(wrapper.sendBillingRequest(QUARNET_ID_BILLING_CARD_GAME_PLAY_DONE, 0), 3);
    time_t now = 0;
    EXPECT_FALSE(wrapper.getServerTime(&now)) << "no server time while the service is closed";
    EXPECT_GT(netservice::test::calls().availabilityCalls, 0)
        << "statuses go to the availability handling while unavailable";
}

TEST_F(QuarnetWrapperTest, BillingResultsFollowTheServiceState)
{
    // Before the client runs: 3.
    EXPECT_EQ(wrapper.sendBillingRequest(QUARNET_ID_BILLING_CARD_GAME_PLAY_DONE, 0), 3);
    ASSERT_NO_FATAL_FAILURE(start(true));

    struct Case
    {
        const char* name;
        int32_t item;
        int32_t expected;
    };
    const Case cases[] = {
        {"item above 3", 4, 1},      {"negative item", -1, 1},   {"first report", 0, 0},
        {"second before 104", 1, 2}, {"third before 104", 3, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapper.sendBillingRequest(QUARNET_ID_BILLING_ITEM(c.item), 0), c.expected)
            << c.name;
    EXPECT_TRUE(wrapper.reportPending.load());
    EXPECT_TRUE(wrapper.reportInFlight.load());
    wrapper.execute(); // the stand-in accepts with 104
    EXPECT_FALSE(wrapper.reportPending.load());
    EXPECT_FALSE(wrapper.reportInFlight.load());
    EXPECT_EQ(wrapper.sendBillingRequest(QUARNET_ID_BILLING_CARD_GAME_PLAY_DONE, 0), 0);
    wrapper.execute();
    EXPECT_EQ(wrapper.sendBillingRequest(QUARNET_ID_BILLING_BUY_NEW_CAR, 0), 0);
    wrapper.execute();
    EXPECT_EQ(wrapper.billingItems[0].sentCount, 2);
    EXPECT_EQ(wrapper.billingItems[3].sentCount, 1);
    const netservice::test::Calls calls = netservice::test::calls();
    EXPECT_EQ(calls.reportItems, (std::vector<int32_t>{0, 0, 3}));
    EXPECT_EQ(calls.reportUnits, (std::vector<int32_t>{1, 1, 1}));
}

TEST_F(QuarnetWrapperTest, ReportErrorsClearTheFlagsWithTheClientsLastError)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    netservice::test::setReportPolls(3);
    netservice::test::injectReportErrors(1, -1234);
    ASSERT_EQ(wrapper.sendBillingRequest(QUARNET_ID_BILLING_NETGAME_CONTINUE, 0), 0);
    wrapper.execute();
    wrapper.execute();
    EXPECT_TRUE(wrapper.reportPending.load()) << "still in flight after two of three pumps";
    wrapper.execute(); // -697: the last error replaces it and clears the flags
    EXPECT_FALSE(wrapper.reportPending.load());
    EXPECT_FALSE(wrapper.reportInFlight.load());
    EXPECT_EQ(wrapper.sendBillingRequest(QUARNET_ID_BILLING_NETGAME_CONTINUE, 0), 0);

    struct Case
    {
        const char* name;
        long status;
        int32_t result;
        bool flagsKept;
    };
    const Case cases[] = {
        {"non-negative kept", 5, 5, true},
        {"zero kept", 0, 0, true},
        {"-697 becomes the last error", -697, -1234, false},
        {"-597 becomes the last error", -597, -1234, false},
        {"other negatives kept", -3, -3, false},
    };
    for (const Case& c : cases) {
        wrapper.reportPending.store(true);
        wrapper.reportInFlight.store(true);
        EXPECT_EQ(wrapper.checkBillingResult(c.status), c.result) << c.name;
        EXPECT_EQ(wrapper.reportPending.load(), c.flagsKept) << c.name;
        EXPECT_EQ(wrapper.reportInFlight.load(), c.flagsKept) << c.name;
    }
}

TEST_F(QuarnetWrapperTest, LostOrClosedServiceClearsAvailabilityAndReopens)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    int expectedReports = 1;
    for (int32_t status : {int32_t(netservice::STATUS_LOST), int32_t(netservice::STATUS_CLOSED)}) {
        netservice::test::pushStatus(status);
        wrapper.execute();
        EXPECT_FALSE(wrapper.serviceAvailable.load()) << status;
        EXPECT_EQ(wrapper.sendBillingRequest(QUARNET_ID_BILLING_CARD_GAME_PLAY_DONE, 0), 3);
        wrapper.execute(); // ready again: the availability handling reopens
        EXPECT_TRUE(wrapper.serviceAvailable.load()) << status;
        EXPECT_EQ(g_slsReports.load(), ++expectedReports) << "one SLS report per reopening";
    }
}

TEST_F(QuarnetWrapperTest, TerminateFinishesAndJoinsTheClient)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    EXPECT_NE(wrapper.work, nullptr);
    EXPECT_NE(wrapper.largeWork, nullptr);
    wrapper.terminate();
    EXPECT_FALSE(wrapper.isInitialized());
    EXPECT_EQ(wrapper.work, nullptr);
    EXPECT_EQ(wrapper.largeWork, nullptr);
    EXPECT_FALSE(wrapper.clientRunning.load());
    EXPECT_FALSE(netservice::isStarted());
    const netservice::test::Calls calls = netservice::test::calls();
    EXPECT_EQ(calls.starts, 1);
    EXPECT_EQ(calls.joins, 1);
    wrapper.terminate(); // a second terminate does nothing
    EXPECT_EQ(netservice::test::calls().finishes, 1);
}

TEST(StoreNickNameTest, CopiesWholeDoubleByteCharactersWithoutHashes)
{
    struct Case
    {
        const char* name;
        std::string source;
        std::string expected;
    };
    const std::string kanji = "\x93\x8C"; // a double-byte character
    const Case cases[] = {
        {"plain", "Shop 1", "Shop 1"},
        {"hash dropped", "#Shop#1#", "Shop1"},
        {"double bytes kept", kanji + "A" + kanji, kanji + "A" + kanji},
        {"30 bytes at most", std::string(40, 'x'), std::string(30, 'x')},
        {"no character cut at the end", std::string(29, 'x') + kanji, std::string(29, 'x')},
        {"lead byte without trail dropped", std::string("A\x93") + " B", "A B"},
        {"0x7F is no trail", std::string("\x93\x7F") + "C",
         "\x7F"
         "C"},
        {"lead at the end dropped", std::string("Z\x81"), "Z"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        char out[cQuarnetWrapper::kNICKNAME_LIMIT + 1];
        std::memset(out, 'q', sizeof out);
        cQuarnetWrapper::copyStoreNickName(out, c.source.c_str());
        EXPECT_EQ(std::string(out), c.expected) << c.name;
    }
    char out[4] = "abc";
    cQuarnetWrapper::copyStoreNickName(out, nullptr);
    EXPECT_STREQ(out, "");
}

// ---- The shutdown watch ----

class ShutdownWatchTest : public QuarnetWrapperTest
{
protected:
    void SetUp() override
    {
        QuarnetWrapperTest::SetUp();
        ASSERT_TRUE(agent.listen());
        wrapper.options.shutdownAgentPort = agent.port();
        ASSERT_NO_FATAL_FAILURE(start(false));
        ASSERT_TRUE(wrapper.availableWatchShutdown()) << "connected to the agent";
        ASSERT_TRUE(agent.accept(2000));
    }

    // Frames until the agent has the cabinet's answer.
    bool answer(uint32_t* value)
    {
        for (int i = 0; i < 400; ++i) {
            wrapper.execute();
            if (agent.readAnswer(value, 5))
                return true;
        }
        return false;
    }

    netfakes::FakeShutdownAgent agent;
};

TEST_F(ShutdownWatchTest, RequestWhileNotAllowedIsRefusedAndTheWatchStays)
{
    uint32_t value = 0;
    ASSERT_TRUE(agent.sendRequest());
    ASSERT_TRUE(answer(&value));
    EXPECT_EQ(value, 0xFF01FF01u);
    EXPECT_FALSE(wrapper.shutdownRequested.load());
    EXPECT_TRUE(wrapper.availableWatchShutdown());

    // A later request, now allowed, in two pieces.
    wrapper.shutdownAllowed.store(true);
    const unsigned char request[4] = {0x01, 0x00, 0x00, 0xFF};
    ASSERT_TRUE(agent.sendBytes(request, 2));
    for (int i = 0; i < 20; ++i)
        wrapper.execute();
    EXPECT_FALSE(wrapper.shutdownRequested.load()) << "half a request is no request";
    ASSERT_TRUE(agent.sendBytes(request + 2, 2));
    ASSERT_TRUE(answer(&value));
    EXPECT_EQ(value, 0xFE010001u);
    EXPECT_TRUE(wrapper.shutdownRequested.load());
    EXPECT_TRUE(agent.peerClosed(2000)) << "the cabinet shut the connection down";
}

TEST_F(ShutdownWatchTest, OtherValuesAreIgnoredAndAClosedWatchStaysClosed)
{
    const unsigned char other[4] = {0x02, 0x00, 0x00, 0xFF};
    ASSERT_TRUE(agent.sendBytes(other, 4));
    uint32_t value = 0;
    for (int i = 0; i < 50; ++i)
        wrapper.execute();
    EXPECT_FALSE(agent.readAnswer(&value, 20)) << "no answer to another value";
    EXPECT_TRUE(wrapper.availableWatchShutdown());

    agent.closeConnection();
    EXPECT_TRUE(waitFor([&] {
        wrapper.execute();
        return !wrapper.availableWatchShutdown();
    })) << "the agent's close ends the watch";
    EXPECT_FALSE(agent.accept(200)) << "and it is not reopened";
}

// The request is matched on the last four bytes received, so stray bytes in front of it put
// nothing out of step: two of them, then two requests, each answered; then a request in two
// pieces behind a stray byte, still joined.
TEST_F(ShutdownWatchTest, StrayBytesArePassedOverAndLaterRequestsAnswered)
{
    const unsigned char stray[2] = {0x55, 0x01};
    ASSERT_TRUE(agent.sendBytes(stray, 2));
    uint32_t value = 0;
    for (int i = 0; i < 20; ++i)
        wrapper.execute();
    EXPECT_FALSE(agent.readAnswer(&value, 20)) << "no answer to stray bytes";
    for (int request = 0; request < 2; ++request) {
        SCOPED_TRACE(request);
        ASSERT_TRUE(agent.sendRequest());
        ASSERT_TRUE(answer(&value)) << "a request after stray bytes goes unanswered";
        EXPECT_EQ(value, 0xFF01FF01u);
    }
    EXPECT_FALSE(agent.readAnswer(&value, 20)) << "one answer per request";

    wrapper.shutdownAllowed.store(true);
    const unsigned char first[3] = {0x07, 0x01, 0x00};
    const unsigned char second[2] = {0x00, 0xFF};
    ASSERT_TRUE(agent.sendBytes(first, 3));
    for (int i = 0; i < 20; ++i)
        wrapper.execute();
    EXPECT_FALSE(wrapper.shutdownRequested.load());
    ASSERT_TRUE(agent.sendBytes(second, 2));
    ASSERT_TRUE(answer(&value));
    EXPECT_EQ(value, 0xFE010001u);
    EXPECT_TRUE(wrapper.shutdownRequested.load());
    EXPECT_TRUE(agent.peerClosed(2000));
}

TEST_F(QuarnetWrapperTest, NoAgentLeavesTheWatchClosedQuickly)
{
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(start(false));
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_FALSE(wrapper.availableWatchShutdown());
    EXPECT_LT(took, std::chrono::seconds(2));
}

// ---- The watch report ----

const uint32_t kPAST_DEADLINE = 1000000000u;   // 2001
const uint32_t kFUTURE_DEADLINE = 4000000000u; // 2096

class WatchReportTest : public QuarnetWrapperTest
{
protected:
    void SetUp() override
    {
        QuarnetWrapperTest::SetUp();
        ASSERT_TRUE(fetcher.start());
        fetcher.setReport(netfakes::FakeFetcher::makeReport(7, 1000, 400, kPAST_DEADLINE, 4));
        std::strcpy(wrapper.options.storeNetwork, "127.0.0.0/24");
        wrapper.options.fetcherPort = fetcher.port();
    }

    // One frame at `frameTime`.
    void frameAt(uint32_t frameTime)
    {
        cTimer::advanceFrame(frameTime);
        wrapper.execute();
    }
    // Until the fetcher's answer waits on the cabinet's socket.
    bool answerWaiting()
    {
        return waitFor([&] {
            cUDPSocket* socket = wrapper.watchReport.socket();
            return socket && socket->polling() == 1;
        });
    }

    netfakes::FakeFetcher fetcher;
};

TEST_F(WatchReportTest, FetcherIsLearntItsReportStoredAndTheExpiryFlagSet)
{
    ASSERT_NO_FATAL_FAILURE(start(false));
    cWatchReport& watch = wrapper.watchReport;
    EXPECT_EQ(watch.state, cWatchReport::STATE_SEARCHING);
    EXPECT_EQ(watch.broadcast.address(), 0x7F0000FFu) << "the /24 network's broadcast address";
    EXPECT_EQ(watch.broadcast.port(), fetcher.port());

    frameAt(1000); // the first step runs at once: a broadcast
    ASSERT_TRUE(waitFor([&] { return fetcher.polls() == 1; })) << "the broadcast reached it";
    ASSERT_TRUE(answerWaiting());
    frameAt(30999);
    EXPECT_EQ(watch.state, cWatchReport::STATE_SEARCHING) << "steps are 30 s apart";
    frameAt(31000);
    EXPECT_EQ(watch.state, cWatchReport::STATE_TALKING);
    EXPECT_EQ(watch.fetcher.address(), kLOOPBACK);
    EXPECT_EQ(watch.fetcher.port(), fetcher.port());

    frameAt(61000); // a poll straight to the fetcher, from a fresh socket
    ASSERT_TRUE(waitFor([&] { return fetcher.polls() == 2; }));
    EXPECT_EQ(fetcher.lastSender(), kLOOPBACK);
    ASSERT_TRUE(answerWaiting());
    EXPECT_FALSE(wrapper.fetchedUpdateExpired.load());
    frameAt(91000);
    ASSERT_TRUE(watch.haveReport);
    EXPECT_EQ(watch.lastReport.kind, 7);
    EXPECT_EQ(watch.lastReport.values[0], 0x01020304u);
    EXPECT_EQ(watch.lastReport.values[1], 0x05060708u);
    EXPECT_EQ(watch.lastReport.totalSize, 1000u);
    EXPECT_EQ(watch.lastReport.received, 400u);
    EXPECT_EQ(watch.lastReport.more[3], 0x44444444u);
    EXPECT_EQ(watch.lastReport.deadline, kPAST_DEADLINE);
    EXPECT_EQ(watch.lastReport.byte41, 0x5A);
    EXPECT_EQ(watch.lastReport.transferState, 4);
    EXPECT_TRUE(wrapper.fetchedUpdateExpired.load());
}

TEST_F(WatchReportTest, AFetcherThatStopsAnsweringRestartsTheSearch)
{
    ASSERT_NO_FATAL_FAILURE(start(false));
    cWatchReport& watch = wrapper.watchReport;
    uint32_t t = 1000;
    frameAt(t);
    ASSERT_TRUE(answerWaiting());
    frameAt(t += 30000);
    ASSERT_EQ(watch.state, cWatchReport::STATE_TALKING);
    fetcher.setSilent(true);
    // The first poll is not yet unanswered; each later one is an error, and more than five
    // start the search over.
    int steps = 0;
    while (watch.state == cWatchReport::STATE_TALKING && steps < 20) {
        const int polls = fetcher.polls();
        frameAt(t += 30000);
        ++steps;
        if (watch.state == cWatchReport::STATE_TALKING) {
            ASSERT_TRUE(waitFor([&] { return fetcher.polls() == polls + 1; })) << steps;
        }
    }
    EXPECT_EQ(steps, 1 + int(cWatchReport::kMAX_ERRORS) + 1);
    EXPECT_EQ(watch.state, cWatchReport::STATE_SEARCHING);
    EXPECT_EQ(watch.errorCount, 0u);
    EXPECT_EQ(watch.fetcher.address(), 0x7F0000FFu) << "back to the broadcast address";
}

TEST_F(WatchReportTest, SilentWithoutAShopNetworkAndDeafOutsideIt)
{
    struct Case
    {
        const char* name;
        const char* network;
    };
    const Case silent[] = {
        {"unset", ""},
        {"not /24", "127.0.0.0/16"},
        {"no mask", "127.0.0.0"},
        {"short address", "127.0.0/24"},
        {"trailing text", "127.0.0.0/24x"},
        {"not a number", "shop/24"},
    };
    for (const Case& c : silent) {
        cWatchReport watch;
        EXPECT_FALSE(watch.initialize(c.network, fetcher.port())) << c.name;
        EXPECT_EQ(watch.state, cWatchReport::STATE_OFF) << c.name;
        watch.execute(1000);
        EXPECT_EQ(watch.socket(), nullptr) << c.name;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(fetcher.polls(), 0) << "nothing was sent";

    // Another /24 of the loopback range: the broadcast is delivered locally, but the fetcher
    // answers from 127.0.0.1, outside the shop network, and is not taken.
    cWatchReport watch;
    ASSERT_TRUE(watch.initialize("127.0.1.0/24", fetcher.port()));
    watch.execute(1000);
    ASSERT_TRUE(waitFor([&] { return watch.socket()->polling() == 1; }));
    watch.execute(31000);
    EXPECT_EQ(watch.state, cWatchReport::STATE_SEARCHING);
    cHostEntry inside;
    inside.set(0x7F0001FEu, 1);
    cHostEntry outside;
    outside.set(0x7F0002FEu, 1);
    EXPECT_TRUE(watch.inStoreNetwork(inside));
    EXPECT_FALSE(watch.inStoreNetwork(outside));
    EXPECT_FALSE(watch.inStoreNetwork(cHostEntry()));
}

bool fixedClock(const void* context, time_t* now)
{
    *now = *static_cast<const time_t*>(context);
    return true;
}

TEST(TransferReportTest, ExpiryNeedsAnIncompleteTransferPastItsDeadline)
{
    struct Case
    {
        const char* name;
        uint32_t total;
        uint32_t received;
        uint32_t deadline;
        uint8_t state;
        bool expired;
    };
    const time_t serverNow = 3000000000; // the server's clock, not the cabinet's
    const Case cases[] = {
        {"state 4 past deadline", 100, 10, 2999999999u, 4, true},
        {"state 5 past deadline", 100, 10, 2999999999u, 5, true},
        {"deadline now is not past", 100, 10, 3000000000u, 4, false},
        {"future deadline", 100, 10, 3000000001u, 4, false},
        {"complete", 100, 100, 1u, 4, false},
        {"state 3", 100, 10, 1u, 3, false},
        {"state 6", 100, 10, 1u, 6, false},
    };
    for (const Case& c : cases) {
        cWatchReport watch;
        const std::vector<uint8_t> report =
            netfakes::FakeFetcher::makeReport(1, c.total, c.received, c.deadline, c.state);
        watch.handleReport(report.data(), report.size(), &fixedClock, &serverNow);
        EXPECT_TRUE(watch.haveReport) << c.name;
        EXPECT_EQ(watch.expired, c.expired) << c.name;
    }
    // Short datagrams are dropped; a longer one keeps its first 44 bytes.
    std::vector<uint8_t> report = netfakes::FakeFetcher::makeReport(1, 100, 10, 1u, 4);
    for (size_t length : {size_t(0), size_t(2), size_t(43)}) {
        cWatchReport watch;
        watch.handleReport(report.data(), length, &fixedClock, &serverNow);
        EXPECT_FALSE(watch.haveReport) << length;
        EXPECT_FALSE(watch.expired) << length;
    }
    report.resize(256, 0xEE);
    cWatchReport watch;
    watch.handleReport(report.data(), report.size(), &fixedClock, &serverNow);
    EXPECT_TRUE(watch.expired);
    EXPECT_EQ(watch.lastReport.totalSize, 100u);
}

TEST_F(QuarnetWrapperTest, WatchReportClockPrefersTheServerTime)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    tm future = {};
    future.tm_year = 2090 - 1900;
    future.tm_mon = 0;
    future.tm_mday = 2;
    netservice::test::setServerTime(future);
    // A deadline in 2080: past by the server's time, ahead by the cabinet's.
    const uint32_t deadline = 3471292800u;
    const std::vector<uint8_t> report = netfakes::FakeFetcher::makeReport(1, 9, 1, deadline, 5);
    cWatchReport byServer;
    byServer.handleReport(report.data(), report.size(), &cQuarnetWrapper::watchReportClock,
                          &wrapper);
    EXPECT_TRUE(byServer.expired);
    netservice::test::failServerTime(true);
    cWatchReport byCabinet;
    byCabinet.handleReport(report.data(), report.size(), &cQuarnetWrapper::watchReportClock,
                           &wrapper);
    EXPECT_FALSE(byCabinet.expired) << "without a server time the cabinet's clock decides";
}

} // namespace
