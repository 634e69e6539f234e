// The application's answers to the in-shop monitor's questions: a live cast of the paired cabinet
// is taken only while the root sequence runs the attract loop, and the start-up scene lasts while
// the scene kind is 0; the monitor step fills the hooks and its tear-down clears them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "app/cSequence.h"
#include "app/cSequenceManager.h"
#include "app/main/cApplication.h"
#include "app/main/seqStartup.h"
#include "cabinet/cSystem.h"
#include "net/cHostEntry.h"
#include "net/cStoreServerMonitor.h"
#include "net/cUDPSocket.h"

namespace store_monitor_hooks_test {
namespace {

constexpr uint32_t kBOX = 0x0A4D0001u;
constexpr uint32_t kPAIR = 0x0A4D0003u;

// A missing name fails the running test but does not stop it, so step 0 is returned just to keep
// the reference valid.
const cApplication::CreateStep& storeMonitorStep()
{
    for (int32_t i = 0; i < cApplication::kCreateStepCount; ++i) {
        if (std::strcmp(cApplication::kCreateSteps[i].name, "in-shop server monitor") == 0)
            return cApplication::kCreateSteps[i];
    }
    ADD_FAILURE() << "no in-shop server monitor step";
    return cApplication::kCreateSteps[0];
}

sHostStatus record(uint32_t type, uint8_t seat, char group, uint32_t address)
{
    sHostStatus r;
    r.init();
    r.nType = type;
    r.nFlags = sHostStatus::kFLAG_VALID;
    r.ucSeat = seat;
    r.cGroup = group;
    r.nAddress = address;
    return r;
}

// Runs the real monitor step on a local application and machine, then brings the monitor to a
// linked pair by feeding it records directly, so no second cabinet is needed. The globals point at
// the fixture's members only between SetUp and TearDown.
class StoreMonitorHooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        machine = std::make_unique<cSystem>();
        cSystem::_pInstance = machine.get();
        // The machine is configured before the step builds the monitor. It takes seat 1; the pair
        // below speaks as seat 2.
        machine->_config._bStoreUseServerMonitor = true;
        machine->_config.setSeat(1);
        cApplication::pInst = &app;
        app.sequenceManager = &manager;
        // The manager holds the sequence from regist on; root only serves to set its state and
        // must not be used after killSequence.
        root = new cSequence;
        app.rootSlot = manager.regist(root, -1);
        ASSERT_GE(app.rootSlot, 0);
        ASSERT_TRUE(storeMonitorStep().build(app));
        // The build leaves its monitor in the base class's _pInstance; the cast gives null, and
        // the assert stops the set-up, if another kind was built.
        monitor = dynamic_cast<cStoreServerMonitor*>(cStoreMonitor::_pInstance);
        ASSERT_NE(monitor, nullptr);
        monitor->usPort = 0;
        monitor->nBindAddress = cHostEntry::kLOOPBACK;
        monitor->usMatchPort = 0;
        ASSERT_EQ(monitor->prepare(), 1);
        // Nothing goes out: what the monitor decides shows in its records and words.
        delete monitor->pSocket;
        monitor->pSocket = nullptr;
        // The link comes about in this order: the box announces itself, the pair searches, then
        // the pair's alive records follow until the state is LINK_LINKED.
        deliver(kBOX, record(HOST_STATUS_BOX_ANNOUNCE, 0xFF, 'Z', kBOX));
        deliver(kBOX, record(HOST_STATUS_PAIR_SEARCH, 2, 'A', kPAIR));
        for (int i = 0; i < 11; ++i)
            deliver(kPAIR, record(HOST_STATUS_ALIVE, 2, 'A', kPAIR));
        ASSERT_EQ(monitor->nLinkState.load(), cStoreMonitor::LINK_LINKED);
    }

    void TearDown() override
    {
        // The step is torn down while the application and machine are still in place; the globals
        // are reset afterwards, before the members they point to are destroyed.
        storeMonitorStep().tearDown(app);
        app.sequenceManager = nullptr;
        cApplication::pInst = &gApp;
        cSystem::_pInstance = nullptr;
    }

    void deliver(uint32_t from, const sHostStatus& r)
    {
        cHostEntry sender;
        sender.set(from, 13346);
        // Hands the record straight to processPacket as if it had come from that sender, so the
        // tests can check the outcome as soon as deliver returns.
        monitor->processPacket(sender, &r, sHostStatus::kBYTES);
    }

    // The pair's request to cast a sound one-participant race on course 2.
    void requestLiveCast()
    {
        cNetLiveRaceInfo info;
        info.clear();
        info.participants = 1;
        info.courseCode = 2;
        sHostStatus request = record(HOST_STATUS_LIVECAST_REQUEST, 2, 'A', kPAIR);
        std::memcpy(request.payload, &info, sizeof info);
        deliver(kPAIR, request);
    }

    std::unique_ptr<cSystem> machine;
    cApplication app;
    cSequenceManager manager;
    cSequence* root = nullptr;
    cStoreServerMonitor* monitor = nullptr;
};

TEST_F(StoreMonitorHooksTest, LiveCastIsTakenOnlyWhileTheRootRunsTheAttractLoop)
{
    struct Case
    {
        const char* what;
        int32_t rootState;
        bool taken;
    };
    for (const Case& c : {Case{"attract loop", seqStartup::STATE_ATTRACT, true},
                          Case{"booting", seqStartup::STATE_INITIALIZE, false},
                          Case{"a player's session", seqStartup::STATE_SESSION, false},
                          Case{"between sessions", seqStartup::STATE_SESSION_END, false},
                          Case{"test menu", seqStartup::STATE_TESTMODE, false},
                          Case{"error display", seqStartup::STATE_ERROR, false}}) {
        SCOPED_TRACE(c.what);
        // The attract case comes first and leaves the viewer role and a received race behind;
        // without this reset the refusing cases would find bLiveInfoReceived still true.
        monitor->nLiveCastRole = cStoreMonitor::LIVECAST_NONE;
        monitor->bLiveInfoReceived = false;
        monitor->ownHost.nValue = 0;
        root->state = c.rootState;
        // The monitor's answer rests on the published state, so setting root->state changes
        // nothing for it until this call.
        app.publishFlowState();
        requestLiveCast();
        EXPECT_EQ(monitor->bLiveInfoReceived.load(), c.taken);
        EXPECT_EQ(monitor->nLiveCastRole.load(),
                  c.taken ? cStoreMonitor::LIVECAST_VIEWER : cStoreMonitor::LIVECAST_NONE);
        EXPECT_EQ(monitor->ownHost.nType, uint32_t(HOST_STATUS_LIVECAST_CTRL));
        // Both outcomes leave the same record type; the value tells them apart, 0 for taken and
        // LIVECAST_VIEWER_REFUSE for refused.
        EXPECT_EQ(monitor->ownHost.nValue, c.taken ? 0u : uint32_t(LIVECAST_VIEWER_REFUSE));
        if (c.taken) {
            EXPECT_EQ(monitor->getLiveRaceInfo().courseCode, 2u);
        }
    }
}

TEST_F(StoreMonitorHooksTest, TheStateIsWhatTheLastFramePublished)
{
    root->state = seqStartup::STATE_ATTRACT;
    requestLiveCast();
    EXPECT_FALSE(monitor->bLiveInfoReceived.load()) << "not yet published";

    app.publishFlowState();
    root->state = seqStartup::STATE_SESSION;
    requestLiveCast();
    EXPECT_TRUE(monitor->bLiveInfoReceived.load()) << "the published attract state holds";

    // Without a root sequence no attract loop runs.
    manager.killSequence(app.rootSlot);
    app.publishFlowState();
    // The request before was taken, so both marks are cleared; otherwise the last check would see
    // the old result.
    monitor->bLiveInfoReceived = false;
    monitor->nLiveCastRole = cStoreMonitor::LIVECAST_NONE;
    requestLiveCast();
    EXPECT_FALSE(monitor->bLiveInfoReceived.load());
}

TEST_F(StoreMonitorHooksTest, StartupSceneLastsWhileTheSceneKindIsZero)
{
    ASSERT_NE(g_storeMonitorHooks.isStartupScene, nullptr);
    ASSERT_NE(g_storeMonitorHooks.isAttract, nullptr);
    app.sceneKind = 0;
    app.publishFlowState();
    EXPECT_TRUE(g_storeMonitorHooks.isStartupScene());
    for (const int32_t kind : {1, 2, 3, 4, 5}) {
        app.sceneKind = kind;
        app.publishFlowState();
        EXPECT_FALSE(g_storeMonitorHooks.isStartupScene()) << kind;
    }
    // Without an application the monitor hears "past the start-up scene, not in attract".
    cApplication::pInst = nullptr;
    // The hooks are still filled here and yet answer false, so they look up pInst on each call and
    // accept a null one.
    EXPECT_FALSE(g_storeMonitorHooks.isStartupScene());
    EXPECT_FALSE(g_storeMonitorHooks.isAttract());
    cApplication::pInst = &app;

    storeMonitorStep().tearDown(app);
    EXPECT_EQ(g_storeMonitorHooks.isStartupScene, nullptr);
    EXPECT_EQ(g_storeMonitorHooks.isAttract, nullptr);
    // Built again so that the fixture's TearDown finds the step in its built state; monitor is
    // then fetched afresh, since the earlier pointer belongs to the step that was torn down.
    ASSERT_TRUE(storeMonitorStep().build(app));
    monitor = dynamic_cast<cStoreServerMonitor*>(cStoreMonitor::_pInstance);
}

} // namespace
} // namespace store_monitor_hooks_test
