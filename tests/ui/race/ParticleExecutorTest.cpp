// The task executor and the particle executor on the job queue's real worker threads: the
// frame's order against the same frames run inline, late and stalled tasks, stop and cancel in
// every job state, and an executor disposed of right after its draw.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "app/cJobThread.h"
#include "engine/scene/scene/sCamera.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/scene/scene/sScenePacket.h"
#include "engine/system/sSystem.h"
#include "ui/race/particles/cLightParticles.h"
#include "ui/race/particles/cParticleExecutor.h"
#include "ui/race/particles/cRainParticles.h"
#include "ui/race/particles/cSmokeParticles.h"
#include "ui/race/particles/cSparkParticles.h"
#include "ui/race/particles/cTaskExecutor.h"
#include "ui/race/particles/cWaysideParticles.h"

namespace {

using _sSerial::_sMatrix34;

// Set by the tests' task hooks once a held task has begun.
std::atomic<bool> g_entered{false};
void waitEntered()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!g_entered.load() && std::chrono::steady_clock::now() < end)
        usleep(100);
    ASSERT_TRUE(g_entered.load()) << "the job took the task up";
}
using _sSerial::_sVector3d;

// ---- cTaskExecutor ----

std::vector<uint32_t>* g_order = nullptr;
void record(void* id)
{
    g_order->push_back(uint32_t(reinterpret_cast<uintptr_t>(id)));
}

TEST(TaskExecutor, TasksRunOnceASignalInIdOrder)
{
    std::vector<uint32_t> order;
    g_order = &order;
    cTaskExecutor t;
    ASSERT_TRUE(t.initialize("t"));
    EXPECT_TRUE(t.appendTask(5, record, reinterpret_cast<void*>(5)));
    EXPECT_TRUE(t.appendTask(1, record, reinterpret_cast<void*>(1)));
    EXPECT_FALSE(t.appendTask(1, record, nullptr)) << "an id that exists";
    EXPECT_FALSE(t.signalTask(9));
    EXPECT_FALSE(t.isTaskFinished(9));
    EXPECT_TRUE(t.signalTask(5));
    EXPECT_TRUE(t.signalTask(1));
    EXPECT_FALSE(t.signalTask(1)) << "already signalled";
    EXPECT_FALSE(t.isTaskFinished(1));
    EXPECT_EQ(t.execute(), 2u);
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 5}));
    EXPECT_TRUE(t.isTaskFinished(1));
    EXPECT_EQ(t.execute(), 0u) << "one run a signal";
    EXPECT_TRUE(t.update()) << "the job is idle";
    EXPECT_TRUE(t.removeTask(5));
    EXPECT_FALSE(t.removeTask(5));
    EXPECT_TRUE(t.stop()) << "never started";
    g_order = nullptr;
}

// A queue without workers keeps a job queued.
TEST(TaskExecutor, StopCancelsAQueuedJobAndEndsARunningOne)
{
    {
        cJobThread none;
        none.initialize(0);
        cJobThread::_pInstance = &none;
        cTaskExecutor t;
        t.initialize("t");
        ASSERT_TRUE(t.start());
        EXPECT_TRUE(t.isStarted());
        EXPECT_FALSE(t.isExecuting());
        EXPECT_FALSE(t.start()) << "in flight";
        EXPECT_FALSE(t.appendTask(1, record, nullptr)) << "not while queued";
        EXPECT_FALSE(t.update());
        EXPECT_TRUE(t.stop());
        EXPECT_EQ(t.getState(), cJobDesc::STATE_CANCELLED);
        EXPECT_FALSE(t.isStarted());
        cJobThread::_pInstance = nullptr;
    }
    cJobThread jobs;
    jobs.initialize(1);
    cJobThread::_pInstance = &jobs;
    std::atomic<int> runs{0};
    cTaskExecutor t;
    t.initialize("t");
    t.appendTask(
        0, [](void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); }, &runs);
    ASSERT_TRUE(t.start());
    const auto until = [](auto done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };
    ASSERT_TRUE(until([&] { return t.isExecuting(); }));
    EXPECT_FALSE(t.appendTask(2, record, nullptr)) << "not while running";
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(t.signalTask(0));
        ASSERT_TRUE(until([&] { return t.isTaskFinished(0); }));
    }
    EXPECT_EQ(runs.load(), 3);
    EXPECT_TRUE(t.stop());
    EXPECT_FALSE(t.isStarted());
    EXPECT_EQ(t.getState(), cJobDesc::STATE_DONE);
    EXPECT_TRUE(t.start()) << "accepted again once finished";
    ASSERT_TRUE(until([&] { return t.isExecuting(); }));
    EXPECT_TRUE(t.destroy());
    cJobThread::_pInstance = nullptr;
}

// ---- cParticleExecutor ----

// Scene managers 12, 6 and 7 as the renderer would have them, headless: the callbacks are run
// by hand in their key order, as the engine's draw would.
struct Frame
{
    _sSceneManager managers[3];
    _sCamera camera;
    Frame()
    {
        const uint32_t ids[3] = {12, 6, 7};
        for (int i = 0; i < 3; ++i) {
            managers[i].initialize(ids[i]);
            managers[i].createPacketList(64);
            managers[i].setViewport(0, 0, 640, 480);
            managers[i].attachCamera(&camera);
            managers[i].beginPacketList();
        }
        camera.vEye = {0, 3, 12};
        camera.vTarget = {0, 0, 0};
        camera.vUp = {0, 1, 0};
        camera.setLookAt();
        camera.setPerspective(0.8f, 4.0f / 3.0f, 1.0f, 1000.0f);
        camera.updateViewFrustum();
    }
    ~Frame()
    {
        for (_sSceneManager& m : managers)
            m.terminate();
    }
    uint32_t callbacks(int manager, uint32_t type) const
    {
        const _sSceneManager& m = managers[manager];
        uint32_t n = 0;
        const auto proc = type == 258
                              ? &cParticleExecutor::_onSyncChain
                              : (type == 257 ? &cParticleExecutor::_onDrawSmoke
                                             : &cParticleExecutor::_onDrawTransparentParticles);
        for (uint32_t i = 0; i < m.getPacketNumber(); ++i)
            n += m.getPacketList()[i]->pCallback == proc ? 1 : 0;
        return n;
    }
    // The engine's draw of the frame: each manager's packets sorted, the callbacks run; then the
    // lists begin again, the packet pool is handed out afresh and the engine frame count moves on.
    void engineDraw()
    {
        for (_sSceneManager& m : managers) {
            m.sortPacket();
            for (uint32_t i = 0; i < m.getPacketNumber(); ++i)
                if (m.getPacketList()[i]->pCallback != nullptr)
                    m.getPacketList()[i]->pCallback(m.getPacketList()[i]->pCallbackData);
            m.initializePacketList();
            m.beginPacketList();
        }
        scenePacket::rewind();
        ++_sSystem::ulCount;
    }
};

struct Jobs
{
    cJobThread queue;
    explicit Jobs(int workers = 2)
    {
        queue.initialize(workers);
        cJobThread::_pInstance = &queue;
    }
    ~Jobs() { cJobThread::_pInstance = nullptr; }
};

const float kWholeMin[2] = {0, 0};
const float kWholeMax[2] = {1, 1};

// Frame f's emissions: a few of each kind, all different, all in view.
void emit(cParticleExecutor& e, int f)
{
    const float x = float(f % 7) * 0.3f - 1.0f;
    e.emitSpark(0, {x, 1.0f, 0}, {0.05f, 0.04f, 0.01f}, {0, -0.026f, 0}, 3.0f, 0.55f, 0.97f, 0.93f,
                0.98f, 0.96f, 0xFFFFFF7E, 0xFFDB0000);
    e.emitSpark(1, {x, 0.2f, 1}, {-0.03f, -0.1f, 0}, {0, -0.026f, 0}, 3.0f, 0.55f, 0.97f, 0.93f,
                0.98f, 0.96f, 0xFFFFFF7E, 0xFFDB0000);
    e.emitSmoke({x, 0.3f, 0.5f}, {0.01f, 0.02f, 0}, 0.95f, 2.0f + float(f % 3), 0.1f * float(f),
                0.01f, 0.3f, 0.8f, 0.97f, kWholeMin, kWholeMax, 0xFFFBFFFF, 0xFF111B2A);
    _sMatrix34 placement = _sMatrix34::unit;
    placement.setTranslation({x, 0.5f, -1});
    _sMatrix34 spin;
    spin.setRotationY(0.1f);
    e.emitDeadLeaf(0, placement, {0.01f, 0.05f, 0}, {0, -0.005f, 0}, spin, 0.65f, 0.03f, 0.995f,
                   kWholeMin, kWholeMax, 0.05f, 0.05f, 0.04f, 0xFFCCC66C, 0xFF1C0704);
    e.emitRain({x, 4.0f, -2}, {0, -1.65f, 0}, 2.5f);
    e.emitLightShaft(0, {x, 0.6f, 2}, 0xFFFFF2CC, 6.0f, -0.2f, 144.0f);
    e.emitLightShaft(1, {-x, 0.6f, 2 + 0.1f * float(f)}, 0xFFFF0000, 4.0f, -0.1f, 100.0f);
}

void initialise(cParticleExecutor& e)
{
    e.initialize(64, nullptr, 32, nullptr, 32, nullptr, 16, nullptr, 2, nullptr, 2);
    cPlanes ground;
    ground.initialize(1);
    ground.setPlane(0, {-50, 0, -50}, {-50, 0, 50}, {50, 0, -50});
    e.setCollision(0, ground);
    e.setCollision(1, ground);
}

// The vertices the callbacks drew from, kind by kind.
std::vector<float> snapshot(cParticleExecutor& e)
{
    std::vector<float> out;
    iParticles* kinds[5] = {e.getSparks(), e.getSmoke(), e.getWayside(), e.getRain(),
                            e.getLights()};
    for (iParticles* k : kinds) {
        out.push_back(float(k->getValidVertexNumber()));
        const sPCTVertex* v = k->getStrip().getVertexArray();
        for (uint32_t i = 0; i < k->getValidVertexNumber(); ++i) {
            out.insert(out.end(), {v[i].x, v[i].y, v[i].z, v[i].u, v[i].v});
            out.push_back(float(v[i].colour >> 8));
        }
    }
    return out;
}

// frames of emission, update, draw and the engine's draw; snapshots after each engine draw.
std::vector<std::vector<float>> run(bool job, int frames, uint32_t timeoutMs)
{
    Frame frame;
    cParticleExecutor e;
    initialise(e);
    // The engine draw's wait for the vertex task as long as the draw's: a loaded machine's late
    // task would drop a frame's streams, and this run is about the order of frames.
    e.syncWaitMs = timeoutMs;
    if (job) {
        EXPECT_TRUE(e.start());
    }
    std::vector<std::vector<float>> shots;
    for (int f = 0; f < frames; ++f) {
        emit(e, f);
        if (!e.isStarted())
            e.update();
        e.draw(12, 12, 7, {0, -1, 0}, timeoutMs);
        frame.engineDraw();
        shots.push_back(snapshot(e));
    }
    EXPECT_TRUE(e.stop());
    e.destroy();
    return shots;
}

TEST(ParticleExecutor, TheJobRunsTheSameFramesAsTheInlineRun)
{
    Jobs jobs;
    // A generous time-out: this test is about the order, not about a late step.
    const std::vector<std::vector<float>> inline_ = run(false, 40, 5000);
    const std::vector<std::vector<float>> piped = run(true, 40, 5000);
    ASSERT_EQ(inline_.size(), piped.size());
    size_t drawn = 0;
    for (size_t f = 0; f < inline_.size(); ++f) {
        EXPECT_EQ(inline_[f], piped[f]) << "frame " << f;
        drawn += inline_[f].size();
    }
    EXPECT_GT(drawn, 40u * 5u) << "every kind drew";
    // The frame after the first: the seeds of frame 0 were streamed in its sync callback and
    // stepped once by task 0, and task 1 of frame 1 built them.
    EXPECT_GT(inline_[1][0], 0.0f) << "sparks drawn";
}

TEST(ParticleExecutor, ATimedOutDrawDropsItsFramesSeedsAndRedraws)
{
    Jobs jobs;
    Frame frame;
    cParticleExecutor e;
    initialise(e);
    ASSERT_TRUE(e.start());
    for (int f = 0; f < 5; ++f) {
        emit(e, f);
        e.draw(12, 12, 7, {0, -1, 0}, 5000);
        if (f < 4)
            frame.engineDraw();
    }
    // The task 0 that this engine draw's sync callback signals sleeps past the next draw's 10 ms.
    static std::atomic<bool> hold{false};
    hold = true;
    g_entered = false;
    cParticleExecutor::s_pTaskHook = [](uint32_t task) {
        g_entered = g_entered || task == cParticleExecutor::kTASK_UPDATE;
        while (task == cParticleExecutor::kTASK_UPDATE && hold.load())
            usleep(1000);
    };
    frame.engineDraw();
    const std::vector<float> before = snapshot(e);
    emit(e, 5);
    waitEntered();
    const uint32_t sparksBefore = e.getSparks()->getSeedNumber();
    ASSERT_GT(sparksBefore, 0u);
    e.draw(12, 12, 7, {0, -1, 0}, 10);
    EXPECT_EQ(e.getSeedNumber(), 0u) << "the frame's emissions are lost";
    EXPECT_EQ(frame.callbacks(0, 258), 0u) << "no synchronisation in a late frame";
    EXPECT_EQ(frame.callbacks(0, 259), 1u) << "the transparent kinds redraw";
    EXPECT_EQ(frame.callbacks(2, 257), 1u) << "and the smoke";
    frame.engineDraw();
    EXPECT_EQ(snapshot(e), before) << "the previous vertices";
    hold = false;
    // The pipeline resumes in the next frame whose step has finished.
    emit(e, 6);
    e.draw(12, 12, 7, {0, -1, 0}, 5000);
    EXPECT_EQ(frame.callbacks(0, 258), 1u);
    frame.engineDraw();
    EXPECT_NE(snapshot(e), before);
    cParticleExecutor::s_pTaskHook = nullptr;
    EXPECT_TRUE(e.stop());
}

TEST(ParticleExecutor, AStalledVertexTaskDrawsNothingAndHangsNothing)
{
    Jobs jobs;
    Frame frame;
    cParticleExecutor e;
    initialise(e);
    ASSERT_TRUE(e.start());
    for (int f = 0; f < 3; ++f) {
        emit(e, f);
        e.draw(12, 12, 7, {0, -1, 0}, 5000);
        frame.engineDraw();
    }
    static std::atomic<bool> hold{false};
    hold = true;
    cParticleExecutor::s_pTaskHook = [](uint32_t task) {
        while (task == cParticleExecutor::kTASK_CHAIN && hold.load())
            usleep(1000);
    };
    emit(e, 3);
    e.draw(12, 12, 7, {0, -1, 0}, 5000);
    const uint32_t seeds = e.getSeedNumber();
    ASSERT_GT(seeds, 0u);
    const auto t0 = std::chrono::steady_clock::now();
    frame.engineDraw(); // 258 gives up after 100 ms, 257 and 259 do not wait again
    const auto spent = std::chrono::steady_clock::now() - t0;
    // The wait counts whole milliseconds of the engine clock: its first one may be partly gone.
    EXPECT_GE(spent, std::chrono::milliseconds(cParticleExecutor::kSYNC_WAIT_MS - 1));
    EXPECT_LT(spent, std::chrono::milliseconds(3 * cParticleExecutor::kSYNC_WAIT_MS))
        << "waited once";
    EXPECT_EQ(e.getSeedNumber(), seeds) << "nothing streamed";
    EXPECT_TRUE(e.getTaskExecutor()->isTaskIdle(cParticleExecutor::kTASK_UPDATE))
        << "task 0 not signalled";
    // The next draw finds the pipeline busy: it does not wait, drops the seeds, registers no sync.
    const auto t1 = std::chrono::steady_clock::now();
    e.draw(12, 12, 7, {0, -1, 0}, 5000);
    EXPECT_LT(std::chrono::steady_clock::now() - t1, std::chrono::milliseconds(1000));
    EXPECT_EQ(e.getSeedNumber(), 0u);
    EXPECT_EQ(frame.callbacks(0, 258), 0u);
    frame.engineDraw();
    hold = false;
    while (!e.getTaskExecutor()->isTaskFinished(cParticleExecutor::kTASK_CHAIN))
        usleep(100);
    // Task 1 ended: the next draw resumes the pipeline.
    emit(e, 4);
    e.draw(12, 12, 7, {0, -1, 0}, 5000);
    EXPECT_EQ(frame.callbacks(0, 258), 1u);
    frame.engineDraw();
    EXPECT_EQ(e.getSeedNumber(), 0u) << "streamed";
    cParticleExecutor::s_pTaskHook = nullptr;
    EXPECT_TRUE(e.stop());
}

TEST(ParticleExecutor, ResetRestartsTheStreaksAndCutsTheTrailsOnlyWithLightSeeds)
{
    Frame frame;
    cParticleExecutor e;
    initialise(e);
    for (int f = 0; f < 4; ++f) {
        emit(e, f);
        e.update();
        e.draw(12, 12, 7, {0, -1, 0}, 10);
        frame.engineDraw();
    }
    ASSERT_GT(e.getLights()->getShaft(0).getDynamicPoints().getPointNumber(), 2u);
    // A reset in a frame without light seeds: consumed, the trails stay.
    e.resetLocus();
    e.update();
    e.draw(12, 12, 7, {0, -1, 0}, 10);
    frame.engineDraw();
    EXPECT_GT(e.getLights()->getShaft(0).getDynamicPoints().getPointNumber(), 2u);
    // With light seeds: every trail cut (frozen) and that frame's light seeds dropped.
    e.resetLocus();
    emit(e, 4);
    e.update();
    e.draw(12, 12, 7, {0, -1, 0}, 10);
    EXPECT_EQ(e.getLights()->getShaft(0).getDynamicPoints().getPointNumber(), 0u);
    EXPECT_GT(e.getLights()->getShaft(0).getStaticPoints().getPointNumber(), 2u);
    frame.engineDraw();
    // The chain after the reset restarts each spark streak one pixel long.
    const cSparkParticles* s = e.getSparks();
    const sPCTVertex* v = s->getStrip().getVertexArray();
    ASSERT_GT(s->getValidVertexNumber(), 0u);
    EXPECT_NEAR((v[2].y + v[3].y) - (v[0].y + v[1].y), 2.0f, 1e-3f);
}

TEST(ParticleExecutor, NoLightSlotsMeansNoLightTrails)
{
    cParticleExecutor e;
    e.initialize(4, nullptr, 4, nullptr, 4, nullptr, 4, nullptr, 0, nullptr, 1);
    EXPECT_EQ(e.getLights(), nullptr);
    EXPECT_FALSE(e.emitLightShaft(0, {0, 0, 0}, 0xFFFFFFFF, 1, 0, 0));
    e.cutLightShaft(3);
    EXPECT_EQ(e.getLightPointNumber(0), 0u);
    EXPECT_FALSE(e.setCollision(1, cPlanes())) << "one set";
    EXPECT_TRUE(e.setCollision(0, cPlanes()));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(e.emitRain({0, 0, 0}, {0, -1, 0}, 1));
    EXPECT_FALSE(e.emitRain({0, 0, 0}, {0, -1, 0}, 1)) << "seed list full";
    EXPECT_EQ(e.getSeedNumber(), 4u);
}

TEST(ParticleExecutor, TheDrawsWaitEndsAfterItsTimeOutAcrossTheClocksWrap)
{
    Jobs jobs;
    Frame frame;
    cParticleExecutor e;
    initialise(e);
    static std::atomic<uint32_t> clock{0};
    clock = 0xFFFFFFF0u;
    cParticleExecutor::s_pClock = [] { return clock.fetch_add(1); };
    static std::atomic<bool> hold{false};
    hold = true;
    g_entered = false;
    cParticleExecutor::s_pTaskHook = [](uint32_t) {
        g_entered = true;
        while (hold.load())
            usleep(1000);
    };
    ASSERT_TRUE(e.start());
    waitEntered();
    emit(e, 0);
    e.draw(12, 12, 7, {0, -1, 0}, 40);
    // The clock went through 0 and the wait still ended 40 ticks after it began.
    EXPECT_GE(clock.load(), uint32_t(0xFFFFFFF0u + 40u));
    EXPECT_LT(clock.load(), 100u);
    EXPECT_EQ(e.getSeedNumber(), 0u) << "timed out";
    hold = false;
    cParticleExecutor::s_pTaskHook = nullptr;
    cParticleExecutor::s_pClock = nullptr;
    EXPECT_TRUE(e.stop());
}

TEST(ParticleExecutor, AnExecutorDisposedOfRightAfterItsDrawIsFreedTwoFramesLater)
{
    Jobs jobs;
    Frame frame;
    cParticleExecutor::collectRetired(true);
    auto* e = new cParticleExecutor();
    initialise(*e);
    ASSERT_TRUE(e->start());
    emit(*e, 0);
    e->draw(12, 12, 7, {0, -1, 0}, 5000);
    cParticleExecutor::dispose(e); // its callbacks are queued in the managers
    EXPECT_EQ(cParticleExecutor::getRetiredNumber(), 1u);
    frame.engineDraw(); // they run against a live, retired executor and do nothing
    cParticleExecutor::collectRetired();
    EXPECT_EQ(cParticleExecutor::getRetiredNumber(), 1u) << "one frame later";
    frame.engineDraw();
    cParticleExecutor::collectRetired();
    EXPECT_EQ(cParticleExecutor::getRetiredNumber(), 0u) << "two frames later";
    // Without a draw in the frame it goes at once.
    auto* f = new cParticleExecutor();
    initialise(*f);
    ASSERT_TRUE(f->start());
    cParticleExecutor::dispose(f);
    EXPECT_EQ(cParticleExecutor::getRetiredNumber(), 0u);
}

TEST(ParticleExecutor, AJobThatWillNotStopKeepsWhatItUsesAndIsFreedOnceItEnds)
{
    Jobs jobs;
    cTaskExecutor::setStopWaitLimit(50);
    static std::atomic<bool> hold{false};
    hold = true;
    g_entered = false;
    cParticleExecutor::s_pTaskHook = [](uint32_t) {
        g_entered = true;
        while (hold.load())
            usleep(1000);
    };
    cParticleExecutor::collectRetired(true);
    auto* e = new cParticleExecutor();
    initialise(*e);
    ASSERT_TRUE(e->start());
    waitEntered();
    EXPECT_FALSE(e->destroy()) << "the task still runs";
    EXPECT_NE(e->getSparks(), nullptr) << "nothing freed";
    cParticleExecutor::dispose(e);
    EXPECT_NE(e->getSparks(), nullptr);
    EXPECT_EQ(cParticleExecutor::getRetiredNumber(), 1u) << "kept to be freed once it ends";
    // While the job runs the collection leaves it, without waiting out the stop's limit again
    // (back at its 2 s).
    cTaskExecutor::setStopWaitLimit(0);
    const auto before = std::chrono::steady_clock::now();
    cParticleExecutor::collectRetired(true);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1000));
    EXPECT_EQ(cParticleExecutor::getRetiredNumber(), 1u);
    EXPECT_NE(e->getSparks(), nullptr);
    hold = false;
    cParticleExecutor::s_pTaskHook = nullptr;
    // Once the task returns the job ends on its stop request, and the next collection frees it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (cParticleExecutor::getRetiredNumber() != 0 && std::chrono::steady_clock::now() < until) {
        usleep(1000);
        cParticleExecutor::collectRetired(true);
    }
    EXPECT_EQ(cParticleExecutor::getRetiredNumber(), 0u);
}

} // namespace
