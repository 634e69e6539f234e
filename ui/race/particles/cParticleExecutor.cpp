/*
 * Runs a race's particles as two alternating tasks, a simulation step and a vertex build, and
 * passes the vertices to the renderer through scene-manager callbacks. Emissions only queue seeds.
 * draw() waits for the step, hands over planes, camera and light, and signals the vertex task;
 * _onSyncChain() then streams the queued seeds into the pools and signals the next step.
 * chainPending marks the span in which the vertex task may still be using the shared data, so the
 * hand-overs turn on it. initialize() has to come first, and owners let go of an executor through
 * dispose(), which may park it on a retire list.
 */
#include "ui/race/particles/cParticleExecutor.h"

#include <cmath>
#include <thread>

#include "core/nuvoset/Platform.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "ui/race/particles/cLightParticles.h"
#include "ui/race/particles/cRainParticles.h"
#include "ui/race/particles/cSmokeParticles.h"
#include "ui/race/particles/cSparkParticles.h"
#include "ui/race/particles/cTaskExecutor.h"
#include "ui/race/particles/cWaysideParticles.h"

using _sSerial::_sVector3d;

namespace {

// These two ids serve only initialize(), for the first camera and viewports; draw() gets its
// manager ids from the caller.
constexpr uint32_t kFRAME_MANAGER = 12;
constexpr uint32_t kSMOKE_MANAGER = 7;

// Holds the executors dispose() could not free at once. The list owns them until collectRetired()
// deletes them.
struct RetireList
{
    struct Entry
    {
        cParticleExecutor* executor;
        // Engine frame count at retirement. Age is an unsigned difference, so it survives the
        // counter wrapping: retired at 0xFFFFFFFF and looked at when the count is 1 gives an age
        // of 2.
        uint32_t frame;
    };
    std::vector<Entry> entries;
    // At shut-down whatever is left goes, but never under a job that is still running.
    ~RetireList() { cParticleExecutor::collectRetired(true); }
};

// Built on first use and destroyed at program exit. Its destructor body calls back into
// collectRetired(), which works on entries while that member still exists, since members are
// destroyed after the body. An executor whose job is still running at that point stays allocated.
RetireList& retireList()
{
    static RetireList list;
    return list;
}

// A null manager yields a default-constructed viewport, so callers pass the result of a lookup
// without testing it.
_sViewport viewportOf(const _sSceneManager* m)
{
    _sViewport v;
    if (m != nullptr)
        m->getViewport(&v);
    return v;
}

} // namespace

cParticleExecutor::cParticleExecutor() = default;

cParticleExecutor::~cParticleExecutor()
{
    // Both deletes in this file follow a call to destroy(), so this one normally finds null
    // pointers and does nothing more.
    destroy();
}

// Callers use only the unsigned difference now() - t0, so a wrapping clock does no harm: t0 =
// 0xFFFFFFF0 and now() = 0x10 give 32 ms.
uint32_t cParticleExecutor::now()
{
    return s_pClock != nullptr ? s_pClock() : _sSystem::getTime();
}

// Must run only while neither task is in progress, because the vertex task reads camera and
// frameViewport.
void cParticleExecutor::takeFrameCamera(_sSceneManager* frame)
{
    const _sCamera* c = frame != nullptr ? frame->getAttachedCamera() : nullptr;
    // Without a manager or an attached camera the previous camera stays in use; only the viewport
    // falls back to the default.
    if (c != nullptr)
        camera = *c;
    camera.updateViewFrustum();
    frameViewport = viewportOf(frame);
}

void cParticleExecutor::initialize(uint32_t sparkCount, _sSerial::_sTexture* sparkTexture,
                                   uint32_t smokeCount, _sSerial::_sTexture* smokeTexture,
                                   uint32_t waysideCount, _sSerial::_sTexture* waysideTexture,
                                   uint32_t rainCount, _sSerial::_sTexture* rainTexture,
                                   uint32_t lightCount, _sSerial::_sTexture* lightTexture,
                                   uint32_t sets)
{
    collectRetired();
    // Makes a second initialize() start from empty: the old worker is stopped and the old pools
    // are freed before new ones are made.
    destroy();
    planeSetCount = sets;
    collisionSets.assign(sets, cPlanes());
    simulationSets.assign(sets, cPlanes());
    if (sets != 0) {
        // Only set 0 is initialised here. The others stay default-constructed until setCollision()
        // fills them and a draw() that is on time copies them across.
        collisionSets[0].initialize(1);
        simulationSets[0].clone(collisionSets[0]);
    }
    takeFrameCamera(_sSceneManager::get(kFRAME_MANAGER));
    smokeViewport = viewportOf(_sSceneManager::get(kSMOKE_MANAGER));

    sparks = new cSparkParticles();
    sparks->initialize(sparkCount, sparkTexture, &camera);
    smoke = new cSmokeParticles();
    smoke->initialize(smokeCount, smokeTexture, &camera);
    wayside = new cWaysideParticles();
    wayside->initialize(waysideCount, waysideTexture, &camera);
    rain = new cRainParticles();
    rain->initialize(rainCount, rainTexture, &camera);
    // Lights are the one optional kind. With a count of 0 the pointer stays null, which is why the
    // other methods test it apart from the four kinds that always exist together.
    if (lightCount != 0) {
        lights = new cLightParticles();
        lights->initialize(lightCount, lightTexture, &camera);
    }
    // Sized by the same count as the lights, so it is empty whenever lights is null and the loop
    // in cacheCounts() then never dereferences it.
    lightPoints.assign(lightCount, 0);

    taskExecutor = new cTaskExecutor();
    taskExecutor->initialize("particle");
    taskExecutor->appendTask(kTASK_UPDATE, &cParticleExecutor::_onUpdate, this);
    // The cycle begins with a simulation step, so the first draw() can wait for task 0 just as
    // later ones do. The vertex task is not signalled until that draw().
    taskExecutor->signalTask(kTASK_UPDATE);
    taskExecutor->appendTask(kTASK_CHAIN, &cParticleExecutor::_onChain, this);
    resetRequested = chainReset = false;
    chainPending = chainStalled = retired = drewOnce = false;
    smokeNumber = 0;
}

// The worker goes first, since its tasks use the pools and plane sets freed below. If it will not
// stop, the method returns before anything is released and can be called again later. Pointers are
// nulled as they are freed, so repeated calls are harmless.
bool cParticleExecutor::destroy()
{
    if (taskExecutor != nullptr) {
        if (!taskExecutor->destroy())
            return false;
        delete taskExecutor;
        taskExecutor = nullptr;
    }
    // Takes the member pointer by reference so that it can null the member itself, and being
    // generic it serves all five kinds.
    const auto release = [](auto*& kind) {
        if (kind != nullptr) {
            kind->destroy();
            delete kind;
            kind = nullptr;
        }
    };
    release(lights);
    release(rain);
    release(wayside);
    release(smoke);
    release(sparks);
    collisionSets.clear();
    simulationSets.clear();
    planeSetCount = 0;
    lightPoints.clear();
    chainPending = false;
    return true;
}

// Takes ownership of the executor in every case: it is either deleted here or moved to the retire
// list, so the caller must not use the pointer afterwards.
void cParticleExecutor::dispose(cParticleExecutor* e)
{
    if (e == nullptr)
        return;
    if (e->taskExecutor != nullptr && !e->taskExecutor->stop()) {
        // Its job still runs over the pools: nothing it uses may be freed until the job has
        // ended on its stop request, which a loaded machine may take seconds to get to.
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "cParticleExecutor: job would not stop; executor %p retired "
                                  "until it ends\n",
                                  static_cast<void*>(e));
        // draw() and the three callbacks return at once when this is set, so callbacks already
        // registered with this pointer do nothing.
        e->retired = true;
        retireList().entries.push_back({e, _sSystem::ulCount});
        return;
    }
    // The worker has stopped, but callbacks registered by this frame's draw() may still be invoked
    // with this pointer. If the last draw was in an earlier frame, the executor is freed directly
    // below.
    if (e->drewOnce && e->lastDrawFrame == _sSystem::ulCount) {
        e->retired = true;
        retireList().entries.push_back({e, _sSystem::ulCount});
        return;
    }
    e->destroy();
    delete e;
}

void cParticleExecutor::collectRetired(bool all)
{
    std::vector<RetireList::Entry>& entries = retireList().entries;
    for (size_t i = 0; i < entries.size();) {
        cParticleExecutor* e = entries[i].executor;
        // With kRETIRE_FRAMES at 2, an executor retired in frame 100 is kept in frame 101 and due
        // in frame 102. The all flag waives only this age, not the check that the job has ended.
        const bool due = all || _sSystem::ulCount - entries[i].frame >= kRETIRE_FRAMES;
        // One whose job has not ended yet is looked at again later: its stop was requested,
        // and destroying it now would wait out the stop's limit once more.
        const bool ended = e->taskExecutor == nullptr || e->taskExecutor->isInactive();
        // The order matters: destroy() is reached only when the entry is due and its job has
        // ended, and a refusal leaves the entry for a later call.
        if (!due || !ended || !e->destroy()) {
            ++i;
            continue;
        }
        delete e;
        // The index is not advanced, because the next entry slides into this position.
        entries.erase(entries.begin() + long(i));
    }
}

uint32_t cParticleExecutor::getRetiredNumber()
{
    return uint32_t(retireList().entries.size());
}

// Returns false before initialize() and after destroy(); otherwise the result is that of the
// kind's store(). The other emit methods work the same way.
bool cParticleExecutor::emitSpark(uint32_t carIndex, const _sVector3d& position,
                                  const _sVector3d& velocity, const _sVector3d& acceleration,
                                  float size, float restitution, float bounceSizeFactor,
                                  float bounceAlphaFactor, float sizeDecay, float alphaDecay,
                                  uint32_t headColour, uint32_t tailColour)
{
    return sparks != nullptr
           && sparks->store(carIndex, position, velocity, acceleration, size, restitution,
                            bounceSizeFactor, bounceAlphaFactor, sizeDecay, alphaDecay, headColour,
                            tailColour);
}

bool cParticleExecutor::emitSmoke(const _sVector3d& position, const _sVector3d& velocity,
                                  float damping, float size, float rotation, float spin,
                                  float growth, float alpha, float fade, const float uvMin[2],
                                  const float uvMax[2], uint32_t litColour, uint32_t shadedColour)
{
    return smoke != nullptr
           && smoke->store(position, velocity, damping, size, rotation, spin, growth, alpha, fade,
                           uvMin, uvMax, litColour, shadedColour);
}

bool cParticleExecutor::emitDeadLeaf(uint32_t carIndex, const _sSerial::_sMatrix34& placement,
                                     const _sVector3d& velocity, const _sVector3d& acceleration,
                                     const _sSerial::_sMatrix34& spin, float restitution,
                                     float drag, float bounceShrink, const float uvMin[2],
                                     const float uvMax[2], float halfWidth, float halfLength,
                                     float lift, uint32_t litColour, uint32_t shadedColour)
{
    return wayside != nullptr
           && wayside->store(carIndex, placement, velocity, acceleration, spin, restitution, drag,
                             bounceShrink, uvMin, uvMax, halfWidth, halfLength, lift, litColour,
                             shadedColour);
}

bool cParticleExecutor::emitRain(const _sVector3d& position, const _sVector3d& velocity, float size)
{
    return rain != nullptr && rain->store(position, velocity, size);
}

// Also returns false when initialize() was given a light count of 0.
bool cParticleExecutor::emitLightShaft(uint32_t shaftIndex, const _sVector3d& position,
                                       uint32_t colour, float width, float depthBlend,
                                       float minSegmentSquared)
{
    return lights != nullptr
           && lights->store(shaftIndex, position, colour, width, depthBlend, minSegmentSquared);
}

bool cParticleExecutor::setCollision(uint32_t i, const cPlanes& planes)
{
    if (i >= planeSetCount) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING,
                                  "cParticleExecutor::setCollision: set %u of %u\n", unsigned(i),
                                  unsigned(planeSetCount));
        return false;
    }
    // Writes the main thread's copy only. The simulation step reads simulationSets, which draw()
    // refreshes from here once the step has finished, so this may be called while the worker runs.
    collisionSets[i].clone(planes);
    return true;
}

void cParticleExecutor::cutLightShaft(uint32_t i)
{
    if (lights != nullptr)
        lights->cutLightShaft(i);
}

bool cParticleExecutor::start()
{
    return taskExecutor != nullptr && taskExecutor->start();
}

// Having no task executor counts as stopped, so this returns true where start() returns false.
bool cParticleExecutor::stop()
{
    return taskExecutor == nullptr || taskExecutor->stop();
}

bool cParticleExecutor::isStarted() const
{
    return taskExecutor != nullptr && taskExecutor->isStarted();
}

bool cParticleExecutor::update()
{
    if (taskExecutor == nullptr || !taskExecutor->update())
        return false;
    // The counts come straight from the pools, so they are read only after an update that reports
    // success.
    cacheCounts();
    return true;
}

uint32_t cParticleExecutor::getSeedNumber() const
{
    uint32_t n = 0;
    // Testing sparks alone covers smoke, wayside and rain too, as initialize() and destroy() make
    // and free the four together.
    if (sparks != nullptr)
        n += sparks->getSeedNumber() + smoke->getSeedNumber() + wayside->getSeedNumber()
             + rain->getSeedNumber();
    if (lights != nullptr)
        n += lights->getSeedNumber();
    return n;
}

uint32_t cParticleExecutor::getLightPointNumber(uint32_t i) const
{
    // The index wraps: with 4 shafts, index 6 reads entry 2. The empty test also prevents a modulo
    // by zero.
    return lightPoints.empty() ? 0 : lightPoints[i % lightPoints.size()];
}

uint32_t cParticleExecutor::getMaxLightPointNumber(uint32_t i) const
{
    return lights != nullptr ? lights->getMaxPointNumber(i) : 0;
}

// Reads the pools, so it must run between tasks. Getters return these copies and need not touch
// pools the worker may be changing.
void cParticleExecutor::cacheCounts()
{
    if (smoke != nullptr)
        smokeNumber = smoke->getParticleNumber();
    for (uint32_t i = 0; i < lightPoints.size(); ++i)
        lightPoints[i] = lights->getPointNumber(i);
}

// Expects an initialised executor; only lights may be null.
void cParticleExecutor::clearAllSeeds()
{
    sparks->clearSeeds();
    smoke->clearSeeds();
    wayside->clearSeeds();
    rain->clearSeeds();
    if (lights != nullptr)
        lights->clearSeeds();
}

void cParticleExecutor::draw(uint32_t frameId, uint32_t transparentId, uint32_t smokeId,
                             const _sVector3d& light, uint32_t timeoutMs)
{
    if (taskExecutor == nullptr || retired)
        return;
    _sSceneManager* frame = _sSceneManager::get(frameId);
    _sSceneManager* transparent = _sSceneManager::get(transparentId);
    _sSceneManager* smokeManager = _sSceneManager::get(smokeId);
    const uint32_t t0 = now();
    // Recorded on the late path too, since that path also registers callbacks that dispose() has
    // to reckon with.
    lastDrawFrame = _sSystem::ulCount;
    drewOnce = true;
    chainStalled = false;

    // A vertex task that outlived its synchronisation keeps the pipeline busy until it ends.
    bool ready = true;
    if (chainPending) {
        if (taskExecutor->isTaskFinished(kTASK_CHAIN))
            chainPending = false;
        else
            ready = false;
    }
    if (ready) {
        while (!taskExecutor->isTaskFinished(kTASK_UPDATE)) {
            // With t0 = 1000 and a timeout of 5, the wait gives up at 1005. A timeout of 0 checks
            // the task once and gives up if it is unfinished.
            if (now() - t0 >= timeoutMs) {
                ready = false;
                break;
            }
            std::this_thread::yield();
        }
    }

    if (ready) {
        // From here to the signal of task 1 both tasks are finished, so this thread may read the
        // pools and write what the tasks read.
        cacheCounts();
        for (uint32_t i = 0; i < planeSetCount; ++i)
            simulationSets[i].clone(collisionSets[i]);
        takeFrameCamera(frame);
        lightDirection = light;
        // The task gets its own copy because resetRequested is cleared at the end of this call,
        // possibly before the worker reads the flag.
        chainReset = resetRequested;
        // Registered on this path only, as the late path signals no new vertex task to synchronise
        // with.
        if (frame != nullptr)
            frame->addCallBack(kCALLBACK_SYNC_CHAIN, &cParticleExecutor::_onSyncChain, this);
        if (smokeManager != nullptr && smokeManager->isBeginPacketList())
            smokeManager->addCallBack(kCALLBACK_DRAW_SMOKE, &cParticleExecutor::_onDrawSmoke, this);
        smokeViewport = viewportOf(smokeManager);
        if (transparent != nullptr)
            transparent->addCallBack(kCALLBACK_DRAW_TRANSPARENT,
                                     &cParticleExecutor::_onDrawTransparentParticles, this);
        // Light points enter the pool before the vertex build and so show in this frame. Seeds of
        // the other kinds are streamed after it, in _onSyncChain(), and first reach the vertices
        // of the next build.
        if (lights != nullptr && lights->getSeedNumber() != 0) {
            if (resetRequested) {
                lights->cutAll();
                lights->clearSeeds();
            }
            _sSerial::_sMatrix44 VP;
            VP.setMul(camera.mProjection, camera.mView);
            lights->stream(viewportOf(transparent), VP, camera.mProjection, camera.fAspect);
            lights->clearSeeds();
        }
        // Comes after all the writes above: once signalled, the worker may read planes, camera,
        // light direction and pools at any moment.
        taskExecutor->signalTask(kTASK_CHAIN);
        chainPending = true;
        // If the job is not in flight, the signalled task is run here on the calling thread, so
        // the callbacks find it finished.
        if (taskExecutor->isInactive())
            taskExecutor->update();
    } else {
        // Late: this frame's emissions are lost and the last vertices drawn again.
        clearAllSeeds();
        // Two cases lead here. If only the simulation step is late, the last vertices are complete
        // and can be drawn; if the vertex task is still pending, it may be writing them.
        const bool verticesStable = !chainPending;
        if (verticesStable) {
            // Dead leaves are normally drawn by _onSyncChain(), which is not registered on this
            // path, so they are drawn directly.
            wayside->reflush();
            wayside->draw(frameId);
        }
        if (smokeManager != nullptr && smokeManager->isBeginPacketList())
            smokeManager->addCallBack(kCALLBACK_DRAW_SMOKE, &cParticleExecutor::_onDrawSmoke, this);
        smokeViewport = viewportOf(smokeManager);
        if (transparent != nullptr)
            transparent->addCallBack(kCALLBACK_DRAW_TRANSPARENT,
                                     &cParticleExecutor::_onDrawTransparentParticles, this);
    }
    resetRequested = false;
}

// True means the vertices are complete. It leaves chainPending as it is: _onSyncChain() clears it
// after streaming, or the next draw() does once the task has finished.
bool cParticleExecutor::waitChain()
{
    if (!chainPending)
        return true;
    if (chainStalled)
        return false;
    const uint32_t t0 = now();
    while (!taskExecutor->isTaskFinished(kTASK_CHAIN)) {
        if (now() - t0 >= syncWaitMs) {
            // Caps the cost of a late task: at 100 ms per wait, three callbacks would otherwise
            // hold up the frame for 300 ms instead of 100.
            chainStalled = true;
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// Call only between the two tasks, as it writes the pools. Each list is cleared once streamed, or
// the same seeds would be emitted again next frame. Lights are missing here because draw() streams
// them.
void cParticleExecutor::streamSeeds(const _sViewport& viewport)
{
    // The matrix and tangent are worked out only when sparks or rain have seeds, as the other
    // kinds do not use them.
    if (sparks->getSeedNumber() != 0 || rain->getSeedNumber() != 0) {
        _sSerial::_sMatrix44 VP;
        VP.setMul(camera.mProjection, camera.mView);
        // Tangent of half the vertical field of view: an angle of 1.0 radian gives tan(0.5), about
        // 0.546.
        const float t = std::tan(camera.fFovY * 0.5f);
        if (sparks->getSeedNumber() != 0) {
            sparks->stream(viewport, camera.mView, VP, camera.mProjection, t);
            sparks->clearSeeds();
        }
        if (rain->getSeedNumber() != 0) {
            rain->stream(viewport, camera.mView, VP, camera.mProjection, t);
            rain->clearSeeds();
        }
    }
    if (smoke->getSeedNumber() != 0) {
        smoke->stream();
        smoke->clearSeeds();
    }
    if (wayside->getSeedNumber() != 0) {
        wayside->stream();
        wayside->clearSeeds();
    }
}

// Task 0. The argument is the executor given to appendTask(). It works from simulationSets, which
// stay unchanged until draw() has seen this task finish.
void cParticleExecutor::_onUpdate(void* p)
{
    if (const TaskHook hook = s_pTaskHook.load())
        hook(kTASK_UPDATE);
    auto* e = static_cast<cParticleExecutor*>(p);
    const cPlanes* sets = e->simulationSets.data();
    e->sparks->update(sets, e->planeSetCount);
    e->smoke->update(sets, e->planeSetCount);
    e->wayside->update(sets, e->planeSetCount);
    e->rain->update(sets, e->planeSetCount);
    if (e->lights != nullptr)
        e->lights->update(sets, e->planeSetCount);
}

// Task 1. Reads the camera, light direction and reset flag that draw() stored before signalling
// it.
void cParticleExecutor::_onChain(void* p)
{
    if (const TaskHook hook = s_pTaskHook.load())
        hook(kTASK_CHAIN);
    auto* e = static_cast<cParticleExecutor*>(p);
    const bool reset = e->chainReset;
    e->sparks->chain(e->camera, e->lightDirection, e->frameViewport, reset);
    // Smoke is drawn through its own scene manager, so it is built for that manager's viewport.
    e->smoke->chain(e->camera, e->lightDirection, e->smokeViewport, reset);
    e->wayside->chain(e->camera, e->lightDirection, e->frameViewport, reset);
    e->rain->chain(e->camera, e->lightDirection, e->frameViewport, reset);
    if (e->lights != nullptr)
        e->lights->chain(e->camera, e->lightDirection, e->frameViewport, reset);
}

void cParticleExecutor::_onSyncChain(void* p)
{
    auto* e = static_cast<cParticleExecutor*>(p);
    // On a time-out this returns with chainPending still set and task 0 unsignalled, so the queued
    // seeds stay unstreamed and the next draw() sees the pipeline as busy.
    if (e->retired || e->taskExecutor == nullptr || !e->chainPending || !e->waitChain())
        return;
    const _sSceneManager* current = _sSceneManager::getCurrent();
    e->streamSeeds(current != nullptr ? viewportOf(current) : e->frameViewport);
    e->chainPending = false;
    e->cacheCounts();
    // Must follow the streaming and the counting, since from here the worker may change the pools.
    // The leaves below are drawn from vertices already built, alongside the new step.
    e->taskExecutor->signalTask(kTASK_UPDATE);
    e->wayside->reflush();
    e->wayside->drawOnCallback();
}

void cParticleExecutor::_onDrawSmoke(void* p)
{
    auto* e = static_cast<cParticleExecutor*>(p);
    // After _onSyncChain() has cleared chainPending this passes without waiting, even though the
    // simulation step may be running, because smoke is drawn from the finished vertices.
    if (e->retired || e->taskExecutor == nullptr || !e->waitChain())
        return;
    e->smoke->reflush();
    e->smoke->drawOnCallback();
}

void cParticleExecutor::_onDrawTransparentParticles(void* p)
{
    auto* e = static_cast<cParticleExecutor*>(p);
    // When the vertex task is late the whole transparent group is skipped for this frame, rather
    // than drawn from vertices that may be half written.
    if (e->retired || e->taskExecutor == nullptr || !e->waitChain())
        return;
    e->rain->reflush();
    e->rain->drawOnCallback();
    e->sparks->reflush();
    e->sparks->drawOnCallback();
    if (e->lights != nullptr) {
        e->lights->reflush();
        e->lights->drawOnCallback();
    }
}
