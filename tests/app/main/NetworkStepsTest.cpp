// The network boot step, the network configuration step and the pair-link step on a sequence
// manager of their own, the game clock stepped by the test in 16 ms frames. The host's network
// answers come from amOsinfo's scripts; the in-shop monitor is a stand-in whose words the test
// sets; the configuration request runs on a real job queue against a scripted database.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/base/cTimer.h"
#include "app/cJobThread.h"
#include "app/cSequenceManager.h"
#include "app/main/cApplication.h"
#include "app/main/seqInitNetConfig.h"
#include "app/main/seqInitNetwork.h"
#include "app/main/seqInitPairLink.h"
#include "cabinet/amBackup.h"
#include "cabinet/amOsinfo.h"
#include "cabinet/cSystem.h"
#include "engine/render/sFix.h"
#include "engine/system/sSystem.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "net/cStoreMonitor.h"
#include "platform/netservice/NetServiceClient.h"
#include "platform/netservice/TestHooks.h"
#include "player/cCardIF.h"
#include "player/cPlayerDB.h"

namespace network_steps_test {

constexpr uint32_t kFRAME = 16;
constexpr uint32_t kBASE = 70000;
constexpr uint32_t kSHOP = 0xC0A80500u; // 192.168.5.0/24
constexpr uint32_t kROUTER = kSHOP | 254u;

// From a state's entry to the tick its wait of `delayMs` ends: the wait starts at the state's
// first tick, a frame later, and ends on the first frame at or past it.
constexpr uint32_t afterWait(uint32_t delayMs)
{
    return (kFRAME + delayMs + kFRAME - 1) / kFRAME * kFRAME;
}

// An in-shop monitor whose words the test sets; it counts what the step asks of it.
class StandInStoreMonitor : public cStoreMonitor
{
public:
    int initialize() override
    {
        ++initializes;
        nState = stateAfterInitialize;
        return 1;
    }
    void terminate() override {}
    void destroy() override {}
    void setAcceptPairingMode() override { ++acceptPairing; }
    void forceStandAloneMode() override { ++standAlone; }
    const sHostStatus* getOwnHost() override { return nullptr; }
    const sHostStatus* getPairHost() override { return nullptr; }

    int32_t stateAfterInitialize = STATE_SEARCHING;
    int initializes = 0;
    int acceptPairing = 0;
    int standAlone = 0;
};

// A sequence that ends after a few ticks: the ranking updater's place.
class EndsSoon : public cSequence
{
public:
    void onTick(void*) override
    {
        if (++ticks >= 3)
            kill();
    }
    int ticks = 0;
};
int g_rankingMade = 0;
cSequence* makeEndsSoon()
{
    ++g_rankingMade;
    return new EndsSoon;
}

class NetworkStepsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cTimer::advanceFrame(kBASE);
        timer = new cTimer;
        cTimer::_pInstance = timer;
        cApplication::pInst = &app;
        cSequenceManager::_pInstance = &manager;
        machine = std::make_unique<cSystem>();
        cSystem::_pInstance = machine.get();
        std::strcpy(machine->_config._szStoreNetwork, "192.168.5.0/24");
        cStoreMonitor::_pInstance = &store;
        cNetStatMonitor::_pInstance = &monitor;
        fixWasActive = _sFix::isActive();
        if (!fixWasActive)
            _sFix::initialize(false, nullptr);
        _sSystem::ulWindowSizeX = 640;
        _sSystem::ulWindowSizeY = 480;
        amOsinfoDefaultConfig(&os);
        amOsinfoConfigure(&os);
        g_rankingMade = 0;
        seqInitNetwork::makeRankingUpdater = nullptr;
    }
    void TearDown() override
    {
        for (int i = 0; i < 8 && manager.orderCount > 0; ++i)
            manager.routine(false);
        seqInitNetwork::makeRankingUpdater = nullptr;
        amOsinfoDefaultConfig(&os);
        amOsinfoConfigure(&os);
        cNetStatMonitor::_pInstance = nullptr;
        cStoreMonitor::_pInstance = nullptr;
        cSystem::_pInstance = nullptr;
        cSequenceManager::_pInstance = nullptr;
        cApplication::pInst = &gApp;
        cTimer::_pInstance = nullptr;
        delete timer;
        _sFix::clear();
        if (!fixWasActive)
            _sFix::terminate();
    }
    void frame()
    {
        ms += kFRAME;
        cTimer::advanceFrame(kBASE + ms);
        _sFix::clear();
        manager.routine(false);
    }
    // The shop's DHCP answer after `pending` polls.
    void shopAnswer(uint32_t address, uint32_t mask, uint32_t gateway, uint32_t dns,
                    uint32_t pending = 3)
    {
        amOsinfoNetworkProperty reported{AM_OSINFO_FLAG_DHCP, address, mask, gateway, {dns, 0}};
        amOsinfoShopConfig(&os, reported, pending);
        amOsinfoConfigure(&os);
    }

    struct Run
    {
        std::vector<int32_t> states; // as entered
        std::vector<uint32_t> enteredAt;
        std::vector<int32_t> codes; // the error code as each state was entered
        int32_t errorCode = 0;
        bool online = false;
        bool ended = false;
        uint32_t endedAt = 0;
    };
    // Runs a network step until it ends or `limitMs` pass; the states with the game-clock time
    // (past the start) at which each was entered.
    Run runNetwork(uint32_t limitMs, seqInitNetwork** keep = nullptr)
    {
        Run r;
        auto* step = new seqInitNetwork;
        const int32_t slot = manager.regist(step, -1);
        const uint32_t start = ms;
        int32_t seen = 0;
        frame();
        while (manager.get(slot) && ms - start < limitMs) {
            for (; seen < step->traceCount; ++seen) {
                r.states.push_back(step->trace[seen]);
                r.enteredAt.push_back(ms - start);
                r.codes.push_back(step->errorCode);
            }
            r.errorCode = step->errorCode;
            r.online = step->online != 0;
            if (step->nextLife == cSequence::LIFE_EXITING && !r.ended) {
                r.ended = true;
                r.endedAt = ms - start;
            }
            frame();
        }
        if (keep)
            *keep = manager.get(slot) ? step : nullptr;
        return r;
    }

    cTimer* timer = nullptr;
    cApplication app;
    cSequenceManager manager;
    std::unique_ptr<cSystem> machine;
    StandInStoreMonitor store;
    cNetStatMonitor monitor;
    amOsinfoConfig os{};
    bool fixWasActive = false;
    uint32_t ms = 0;
};

using S = seqInitNetwork;

TEST(NetworkStepAddress, ShopAddressNeedsTheNetworkA24BitMaskAndTheRouter)
{
    const struct
    {
        const char* label;
        uint32_t address, mask, gateway, dns;
        bool accepted;
    } cases[] = {
        {"shop address", kSHOP | 17, 0xFFFFFF00u, kROUTER, kROUTER, true},
        {"another network", 0xC0A80611u, 0xFFFFFF00u, kROUTER, kROUTER, false},
        {"16-bit mask", kSHOP | 17, 0xFFFF0000u, kROUTER, kROUTER, false},
        {"foreign gateway", kSHOP | 17, 0xFFFFFF00u, kSHOP | 1, kROUTER, false},
        {"foreign name server", kSHOP | 17, 0xFFFFFF00u, kROUTER, 0x08080808u, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S::isShopAddress(kSHOP, c.address, c.mask, c.gateway, c.dns), c.accepted)
            << c.label;
}

// The default host answers: every DHCP read fails. One DHCP restart, then 500: eth0 goes to the
// fallback address (host 1 of the shop network), the error shows 5 s, and the step ends offline.
TEST_F(NetworkStepsTest, DhcpFailureIsRetriedOnceThenEndsOfflineAfterFiveSeconds)
{
    seqInitNetwork* left = nullptr;
    const Run r = runNetwork(20000, &left);
    EXPECT_EQ(r.states, (std::vector<int32_t>{S::Initialize, S::WaitDHCP, S::NetworkInfraNG, S::Exit}));
    EXPECT_EQ(r.errorCode, 500);
    EXPECT_FALSE(r.online);
    ASSERT_TRUE(r.ended);
    ASSERT_EQ(r.enteredAt.size(), 4u);
    EXPECT_EQ(r.enteredAt[3] - r.enteredAt[2], afterWait(5000)) << "5 s on screen";
    amOsinfoRequests asked{};
    amOsinfoGetRequests(&asked);
    EXPECT_EQ(asked.dhcpRestarts, 1u);
    EXPECT_EQ(asked.lastDhcpMode, 0);
    EXPECT_EQ(asked.modifications, 1u);
    EXPECT_EQ(asked.lastAddress, kSHOP | 1u);
    EXPECT_EQ(asked.lastMask, 0xFFFFFF00u);
    EXPECT_TRUE(monitor.bStoreNotConfirmed.load()) << "offline on exit";
    EXPECT_EQ(store.standAlone, 1);
}

// DHCP switched off in the eth0 record: 500 at once, without reading the property.
TEST_F(NetworkStepsTest, DhcpOffInTheEth0RecordFailsAtOnce)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("netstep_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    ASSERT_EQ(amBackupInit(folder.c_str()), 0);
    amSysDataNetwork eth0{};
    eth0.flags = 0;
    ASSERT_GE(amBackupRecordWriteDup(&amSysDataRecord_Eth0, &eth0), 0);
    const Run r = runNetwork(20000);
    amBackupExit();
    std::filesystem::remove_all(folder);
    ASSERT_GE(r.states.size(), 3u);
    EXPECT_EQ(r.states[2], S::NetworkInfraNG);
    EXPECT_EQ(r.enteredAt[2] - r.enteredAt[1], kFRAME) << "on its first tick, no 30 s wait";
    EXPECT_EQ(r.errorCode, 500);
    amOsinfoRequests asked{};
    amOsinfoGetRequests(&asked);
    EXPECT_EQ(asked.propertyReads, 0u);
    EXPECT_EQ(asked.modifications, 0u) << "the fallback address is for a failed DHCP only";
}

// An address outside the shop's terms is refused like a failure; a client that never answers is
// given up at the 30 s deadline.
TEST_F(NetworkStepsTest, ForeignAddressAndSilentClientGive500)
{
    shopAnswer(kSHOP | 17, 0xFFFF0000u, kROUTER, kROUTER);
    Run r = runNetwork(20000);
    ASSERT_GE(r.states.size(), 3u);
    EXPECT_EQ(r.states[2], S::NetworkInfraNG);
    EXPECT_EQ(r.errorCode, 500);
    amOsinfoRequests asked{};
    amOsinfoGetRequests(&asked);
    EXPECT_EQ(asked.lastAddress, kSHOP | 1u);

    shopAnswer(kSHOP | 17, 0xFFFFFF00u, kROUTER, kROUTER, 1000000);
    r = runNetwork(40000);
    ASSERT_GE(r.states.size(), 3u);
    EXPECT_EQ(r.states[2], S::NetworkInfraNG);
    EXPECT_EQ(r.enteredAt[2] - r.enteredAt[1], afterWait(30000))
        << "the deadline is set on the state's first tick";
}

// After DHCP the shop router's name decides: loopback waits out 30 s then 504 (continue, to the
// in-shop link); a first byte other than 10 is 504 at once; two routers that differ are 505,
// which stops the boot.
TEST_F(NetworkStepsTest, RouterChecksGive504Or505)
{
    const struct
    {
        const char* label;
        const char* router;
        const char* broadband;
        int32_t code;
        uint32_t waitMs; // from CheckNetworkInfra to NetworkInfraNG
    } cases[] = {
        {"not known yet", "127.0.0.1", "127.0.0.1", 504, 30000},
        {"not a 10 address", "192.168.5.254", "192.168.5.254", 504, 0},
        {"routers differ", "10.1.2.254", "10.9.9.9", 505, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        shopAnswer(kSHOP | 17, 0xFFFFFF00u, kROUTER, kROUTER);
        std::strcpy(machine->_config._szStoreRouterHost, c.router);
        std::strcpy(machine->_config._szBroadbandRouterHost, c.broadband);
        seqInitNetwork* left = nullptr;
        const Run r = runNetwork(50000, &left);
        ASSERT_GE(r.states.size(), 4u);
        EXPECT_EQ(r.states[2], S::CheckNetworkInfra);
        EXPECT_EQ(r.states[3], S::NetworkInfraNG);
        EXPECT_EQ(r.codes[3], c.code);
        EXPECT_GE(r.enteredAt[3] - r.enteredAt[2], c.waitMs);
        EXPECT_LE(r.enteredAt[3] - r.enteredAt[2], afterWait(c.waitMs));
        if (c.code == 504) {
            // 5 s later the in-shop link, which is disabled here: 599, the boot stops.
            ASSERT_GE(r.states.size(), 6u);
            EXPECT_EQ(r.states[4], S::InitStoreNetwork);
            EXPECT_EQ(r.enteredAt[4] - r.enteredAt[3], afterWait(5000));
            EXPECT_EQ(r.errorCode, 599);
            EXPECT_EQ(r.states[5], S::StoreNetworkNG);
        } else {
            EXPECT_EQ(r.states.size(), 4u) << "stops with the error on screen";
        }
        EXPECT_NE(left, nullptr) << "a stopped boot does not end";
        if (left)
            manager.killSequence(left->slot);
        frame();
        frame();
    }
}

// The in-shop link's error kinds: the table of codes, which continue after 5 s and whether the
// cabinet is then online.
TEST_F(NetworkStepsTest, InShopErrorKindsMapToTheirCodes)
{
    machine->_config._bStoreUseServerMonitor = true;
    std::strcpy(machine->_config._szStoreRouterHost, "10.1.2.254");
    std::strcpy(machine->_config._szBroadbandRouterHost, "10.1.2.254");
    const struct
    {
        int32_t kind;
        int32_t code;
        bool continues;
        bool online;
    } cases[] = {
        {1, 6000, true, false}, {2, 6001, false, false}, {3, 6002, true, true},
        {5, 6004, false, false}, {4, 599, false, false}, {7, 599, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        shopAnswer(kSHOP | 17, 0xFFFFFF00u, kROUTER, kROUTER);
        store.nState = cStoreMonitor::STATE_NOT_STARTED;
        store.nResult = c.kind;
        seqInitNetwork* left = nullptr;
        const Run r = runNetwork(8000, &left);
        ASSERT_GE(r.states.size(), 5u);
        EXPECT_EQ(r.states[3], S::InitStoreNetwork);
        EXPECT_EQ(r.states[4], S::StoreNetworkNG);
        EXPECT_EQ(r.errorCode, c.code);
        EXPECT_EQ(r.online, c.online);
        if (c.continues) {
            ASSERT_GE(r.states.size(), 6u);
            EXPECT_EQ(r.states[5], S::WaitQuarnet);
            EXPECT_EQ(r.enteredAt[5] - r.enteredAt[4], afterWait(5000));
        } else {
            EXPECT_EQ(r.states.size(), 5u);
        }
        if (left)
            manager.killSequence(left->slot);
        frame();
        frame();
    }
}

// The link comes up (box linked, stand-alone pairing): online, the network service awaited. No
// service within 30 s: the notice 5 s, then the ranking updater, whose end ends the step.
TEST_F(NetworkStepsTest, LinkedBoxThenServiceTimeOutThenRanking)
{
    machine->_config._bStoreUseServerMonitor = true;
    std::strcpy(machine->_config._szStoreRouterHost, "10.1.2.254");
    std::strcpy(machine->_config._szBroadbandRouterHost, "10.1.2.254");
    shopAnswer(kSHOP | 17, 0xFFFFFF00u, kROUTER, kROUTER);
    store.nResult = 0;
    seqInitNetwork::makeRankingUpdater = &makeEndsSoon;
    auto* step = new seqInitNetwork;
    const int32_t slot = manager.regist(step, -1);
    std::vector<int32_t> states;
    int32_t seen = 0;
    uint32_t linkedAt = 0;
    while (manager.get(slot) && ms < 60000) {
        frame();
        if (!manager.get(slot))
            break;
        if (store.initializes == 1 && !linkedAt) {
            linkedAt = ms;
            store.nState = cStoreMonitor::STATE_RUNNING;
            store.nLinkState = cStoreMonitor::LINK_STANDALONE;
        }
        for (; seen < step->traceCount; ++seen)
            states.push_back(step->trace[seen]);
    }
    EXPECT_EQ(states, (std::vector<int32_t>{S::Initialize, S::WaitDHCP, S::CheckNetworkInfra,
                                            S::InitStoreNetwork, S::WaitQuarnet, S::QuarnetNG,
                                            S::UpdateRankTable, S::Exit}));
    EXPECT_EQ(g_rankingMade, 1);
    EXPECT_FALSE(monitor.bStoreNotConfirmed.load()) << "online on exit";
    EXPECT_EQ(store.standAlone, 0);
    EXPECT_GE(ms, 35000u);
    EXPECT_LT(ms, 36000u);
}

// At the 180 s deadline a link without an error kind is given kind 3 (pair not found): 6002.
TEST_F(NetworkStepsTest, InShopTimeOutIsPairNotFound)
{
    machine->_config._bStoreUseServerMonitor = true;
    std::strcpy(machine->_config._szStoreRouterHost, "10.1.2.254");
    std::strcpy(machine->_config._szBroadbandRouterHost, "10.1.2.254");
    shopAnswer(kSHOP | 17, 0xFFFFFF00u, kROUTER, kROUTER);
    store.nResult = 0;
    seqInitNetwork* left = nullptr;
    const Run r = runNetwork(190000, &left);
    ASSERT_GE(r.states.size(), 6u);
    EXPECT_EQ(r.states[4], S::StoreNetworkNG);
    EXPECT_EQ(r.enteredAt[4] - r.enteredAt[3], afterWait(180000));
    EXPECT_EQ(store.nResult.load(), 3);
    EXPECT_EQ(r.errorCode, 6002);
    EXPECT_EQ(r.states[5], S::WaitQuarnet);
    if (left)
        manager.killSequence(left->slot);
}

// The network service itself through its client stand-in: available, the step goes on to the
// server checks when online (no checkers here: they end at once) and to Exit when offline.
TEST_F(NetworkStepsTest, AvailableServiceLeadsToTheServerChecksOnlyWhenOnline)
{
    machine->_config._bStoreUseServerMonitor = true;
    std::strcpy(machine->_config._szStoreRouterHost, "10.1.2.254");
    std::strcpy(machine->_config._szBroadbandRouterHost, "10.1.2.254");
    for (const int32_t kind : {0, 1}) {
        SCOPED_TRACE(kind == 0 ? "box linked" : "no box (6000)");
        netservice::test::reset();
        netservice::Settings service;
        service.apply("NetService", "AVAILABLE", "1");
        netservice::configure(service);
        cQuarnetWrapper wrapper;
        wrapper.options.shutdownAgentPort = 1;
        cQuarnetWrapper::_pInstance = &wrapper;
        shopAnswer(kSHOP | 17, 0xFFFFFF00u, kROUTER, kROUTER);
        store.stateAfterInitialize =
            kind == 0 ? cStoreMonitor::STATE_RUNNING : cStoreMonitor::STATE_SEARCHING;
        store.nLinkState = cStoreMonitor::LINK_STANDALONE;
        store.nResult = kind;
        seqInitNetwork::makeRankingUpdater = &makeEndsSoon;
        g_rankingMade = 0;
        auto* step = new seqInitNetwork;
        const int32_t slot = manager.regist(step, -1);
        std::vector<int32_t> states;
        int32_t seen = 0;
        const uint32_t start = ms;
        while (manager.get(slot) && ms - start < 40000) {
            frame();
            wrapper.execute();
            monitor.execute(); // the server checks step here, as in the application's frame
            if (manager.get(slot) == nullptr)
                break;
            for (; seen < step->traceCount; ++seen)
                states.push_back(step->trace[seen]);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        wrapper.terminate();
        cQuarnetWrapper::_pInstance = nullptr;
        if (kind == 0) {
            EXPECT_EQ(states, (std::vector<int32_t>{S::Initialize, S::WaitDHCP,
                                                    S::CheckNetworkInfra, S::InitStoreNetwork,
                                                    S::WaitQuarnet, S::CheckDBServer,
                                                    S::CheckMatchServer, S::UpdateRankTable,
                                                    S::Exit}));
            EXPECT_EQ(g_rankingMade, 1);
        } else {
            EXPECT_EQ(states, (std::vector<int32_t>{S::Initialize, S::WaitDHCP,
                                                    S::CheckNetworkInfra, S::InitStoreNetwork,
                                                    S::StoreNetworkNG, S::WaitQuarnet, S::Exit}));
            EXPECT_EQ(g_rankingMade, 0) << "no server checks and no ranking update";
        }
    }
    netservice::test::reset();
}

// The debug lines blink: hidden while bits 8 and 9 of the game clock are both clear.
TEST(NetworkStepBlink, LineHidden256MsOfEvery1024)
{
    int shown = 0;
    for (int32_t t = 0; t < 1024; ++t)
        shown += S::isLineShown(t) ? 1 : 0;
    EXPECT_EQ(shown, 768);
    EXPECT_FALSE(S::isLineShown(255));
    EXPECT_TRUE(S::isLineShown(256));
    EXPECT_FALSE(S::isLineShown(1024));
}

// ---- The network configuration step ----

// A database whose getConfig queues a job that answers after `delayMs` with `reply`, or never
// (delay < 0) until asked to stop.
class ScriptedDB : public cPlayerDB
{
public:
    int32_t get(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t getEnemy(cJobDesc*, cPlayerData*, long) override { return 1; }
    int32_t update(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t create(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t checkTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t checkLocalTARanking(cJobDesc*, cPlayerData*, unsigned long) override { return 1; }
    int32_t updateCarBestRecord(cJobDesc*) override { return 1; }
    int32_t updateTenBestRecord(cJobDesc*) override { return 1; }
    int32_t updateLocalCarBestRecord(cJobDesc*) override { return 1; }
    int32_t updateLocalTenBestRecord(cJobDesc*) override { return 1; }
    int32_t inherit(cJobDesc*, unsigned long*, unsigned long*) override { return 1; }
    int32_t reissue(cJobDesc*, unsigned long) override { return 1; }
    int32_t reissueCheck(cJobDesc*, unsigned long, cPlayerData*) override { return 1; }
    int32_t garageUpdate(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t getRecover(cJobDesc*, unsigned long, cPlayerData*) override { return 1; }
    int32_t updateUserVersion(cJobDesc*, cPlayerData*) override { return 1; }
    int32_t getConfig(cJobDesc* job, long* values, long*) override
    {
        ++requests;
        target = values;
        job->callback = &run;
        job->userData = this;
        return cJobThread::_pInstance->addJob(job) ? 0 : 1;
    }

    static int32_t run(cJobDesc* job)
    {
        auto* self = static_cast<ScriptedDB*>(job->userData);
        if (self->hang) {
            while (!job->isStopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            cCardIF::setJobResult(job, cPlayerDB::kRESULT_FAILED);
            self->stopped = true;
            return 0;
        }
        for (int i = 0; i < 5; ++i)
            self->target[i] = self->reply[i];
        cCardIF::setJobResult(job, self->result);
        return 0;
    }

    long reply[5] = {2, 0, 0, 1, -1};
    int32_t result = 0;
    bool hang = false;
    std::atomic<bool> stopped{false};
    long* target = nullptr;
    int requests = 0;
};

class NetConfigStepTest : public NetworkStepsTest
{
protected:
    void SetUp() override
    {
        NetworkStepsTest::SetUp();
        queue = new cJobThread;
        cJobThread::_pInstance = queue;
        queue->initialize(1);
        cPlayerDB::_pInstance = &db;
    }
    void TearDown() override
    {
        cPlayerDB::_pInstance = nullptr;
        NetworkStepsTest::TearDown();
        cJobThread::_pInstance = nullptr;
        delete queue;
    }
    // The monitor says the database may be used (link, shop, box, service, server alive).
    void databaseUsable(cQuarnetWrapper& wrapper)
    {
        monitor.setLinkUp(true);
        monitor.bStoreNotConfirmed = false;
        monitor.bStoreOk = true;
        monitor.bDBServerAlive = true;
        wrapper.serviceAvailable = true;
        cQuarnetWrapper::_pInstance = &wrapper;
    }
    // Runs the step; the frame clock past the start when it was killed.
    uint32_t runConfig(seqInitNetConfig** keep, uint32_t limitMs)
    {
        auto* step = new seqInitNetConfig;
        *keep = step;
        const int32_t slot = manager.regist(step, -1);
        const uint32_t start = ms;
        uint32_t endedAt = 0;
        while (manager.get(slot) && ms - start < limitMs) {
            frame();
            if (!endedAt && step->nextLife == cSequence::LIFE_EXITING) {
                endedAt = ms - start;
                outcome = step->applied;
                timedOut = step->timedOut;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return endedAt;
    }

    cJobThread* queue = nullptr;
    ScriptedDB db;
    int32_t outcome = -1;
    bool timedOut = false;
};

TEST_F(NetConfigStepTest, ReplyIsAppliedOnlyWithItsMarkAndOtherwiseTheDefaults)
{
    cQuarnetWrapper wrapper;
    const struct
    {
        const char* label;
        bool usable;
        long mark;
        int32_t result;
        int32_t applied;
    } cases[] = {
        {"valid reply", true, -1, 0, 1},
        {"fifth value not -1", true, 0, 0, 0},
        {"job failed", true, -1, 4, 0},
        {"database not usable", false, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.usable)
            databaseUsable(wrapper);
        else
            monitor.bDBServerAlive = false;
        machine->_netConfig._ucInterimCard = 1;
        db.reply[4] = c.mark;
        db.result = c.result;
        const int before = db.requests;
        seqInitNetConfig* step = nullptr;
        runConfig(&step, 5000);
        EXPECT_EQ(outcome, c.applied);
        EXPECT_EQ(db.requests - before, c.usable ? 1 : 0);
        if (c.applied == 1) {
            EXPECT_EQ(machine->_netConfig.getServerMode(), 1) << "value 0 - 1";
            EXPECT_TRUE(machine->_netConfig.isInterimCard()) << "value 3 = 1";
        } else {
            EXPECT_EQ(machine->_netConfig.getServerMode(), 0);
            EXPECT_FALSE(machine->_netConfig.isInterimCard()) << "the defaults clear it";
        }
    }
    cQuarnetWrapper::_pInstance = nullptr;
}

// A request that hangs: at 30 s the running job is asked to stop (it cannot be cancelled any
// more), and the step ends as soon as it reports done, with the defaults.
TEST_F(NetConfigStepTest, RunningRequestIsStoppedAtThirtySeconds)
{
    cQuarnetWrapper wrapper;
    databaseUsable(wrapper);
    db.hang = true;
    seqInitNetConfig* step = nullptr;
    const uint32_t endedAt = runConfig(&step, 40000);
    EXPECT_TRUE(db.stopped.load());
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(outcome, 0);
    EXPECT_GE(endedAt, 30000u);
    EXPECT_LE(endedAt, 30000u + 20 * kFRAME) << "ends once the worker has stopped";
    cQuarnetWrapper::_pInstance = nullptr;
}

// ---- The pair-link step ----

TEST_F(NetworkStepsTest, PairLinkSeatZeroEndsStandAloneWithTheOfflineFlag)
{
    machine->_config.setSeat(0);
    monitor.bStoreNotConfirmed = false;
    amOsinfoNetworkProperty reported{0, 0xC0A80064u, 0xFFFFFF00u, 0, {0, 0}};
    os.reported = reported;
    amOsinfoConfigure(&os);
    auto* step = new seqInitPairLink;
    const int32_t slot = manager.regist(step, -1);
    for (int i = 0; i < 10 && manager.get(slot); ++i)
        frame();
    EXPECT_EQ(manager.get(slot), nullptr);
    EXPECT_TRUE(monitor.bStoreNotConfirmed.load());
    EXPECT_EQ(store.initializes, 0);
    amOsinfoRequests asked{};
    amOsinfoGetRequests(&asked);
    EXPECT_EQ(asked.lastAddress, 0xC0A80064u) << "PAIR_SEAT_ADDR_0";
    EXPECT_EQ(asked.lastMask, 0xFFFFFF00u);
}

// A paired seat: its address, the link monitor started; the pair not found gives 6002 for 5 s,
// then accepting-pairing mode; a seat conflict (6001) stops; carrier down (6003) goes
// stand-alone.
TEST_F(NetworkStepsTest, PairLinkErrorsByKind)
{
    const struct
    {
        int32_t kind;
        int32_t code;
        bool ends;
        int accept;
        int standAlone;
    } cases[] = {{3, 6002, true, 1, 0}, {4, 6003, true, 0, 1}, {2, 6001, false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        machine->_config.setSeat(1);
        store.nState = cStoreMonitor::STATE_NOT_STARTED;
        store.nResult = 0;
        store.acceptPairing = store.standAlone = store.initializes = 0;
        std::strcpy(machine->_config._aszPairSeatAddr[1], "192.168.0.101");
        os.reported.address = 0xC0A80065u;
        amOsinfoConfigure(&os);
        auto* step = new seqInitPairLink;
        const int32_t slot = manager.regist(step, -1);
        const uint32_t start = ms;
        uint32_t ngAt = 0;
        int32_t code = -1;
        while (manager.get(slot) && ms - start < 12000) {
            frame();
            if (!manager.get(slot))
                break;
            code = step->errorCode;
            if (store.initializes == 1 && store.nResult.load() == 0) {
                store.nState = cStoreMonitor::STATE_FAILED;
                store.nResult = c.kind;
            }
            if (!ngAt && step->state == seqInitPairLink::PairLinkNG)
                ngAt = ms;
        }
        EXPECT_EQ(store.initializes, 1);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(manager.get(slot) == nullptr, c.ends);
        if (c.ends) {
            EXPECT_GE(ms - ngAt, 5000u) << "the error shows 5 s before the step goes on";
        }
        EXPECT_EQ(store.acceptPairing, c.accept);
        EXPECT_EQ(store.standAlone, c.standAlone);
        if (manager.get(slot))
            manager.killSequence(slot);
        frame();
        frame();
    }
}

// A seat above 2 has no fixed address: the catch-all error, and the step stays.
TEST_F(NetworkStepsTest, PairLinkSeatWithoutAnAddressStops)
{
    machine->_config.setSeat(5);
    auto* step = new seqInitPairLink;
    const int32_t slot = manager.regist(step, -1);
    for (int i = 0; i < 20; ++i)
        frame();
    ASSERT_NE(manager.get(slot), nullptr);
    EXPECT_EQ(step->state, seqInitPairLink::PairLinkNG);
    EXPECT_EQ(step->errorCode, 599);
    amOsinfoRequests asked{};
    amOsinfoGetRequests(&asked);
    EXPECT_EQ(asked.modifications, 0u);
    manager.killSequence(slot);
}

} // namespace network_steps_test
