#pragma once
// The engine particles of a race: the five kinds, the collision planes, and the two tasks that
// run their simulation step (task 0) and vertex building (task 1) on one worker of the job queue
// for the whole race, handing the finished geometry to the renderer through scene-manager
// callbacks.
//
// One frame, steady state (frame N's update phase, then frame N + 1's draw phase):
//   main, update:  emissions write seeds, setCollision writes collisionSets
//   main, draw:    waits at most timeoutMs for task 0, copies planes and camera, registers the
//                  callbacks, appends the light points, signals task 1
//   job:           task 1 builds the vertices of every kind
//   main, engine draw: callback 258 waits (at most kSYNC_WAIT_MS) for task 1, streams the seeds
//                  into the pools, signals task 0, draws the dead leaves; 257 and 259 draw smoke
//                  and the transparent kinds from the same vertices
//   job:           task 0 advances every particle one step
// The main thread touches the job's data only between seeing a task finished and signalling the
// next (cTaskExecutor.h); seed lists, collisionSets, the cut flags and resetRequested are the main
// thread's alone.
//
// Bounded waits: a draw whose simulation step is late drops that frame's seeds and redraws the
// last vertices; a vertex task late by kSYNC_WAIT_MS leaves that frame without streams or the next
// signal, the draw callbacks draw nothing while its vertices may be being written, and the next
// draw counts the pipeline busy until task 1 has finished.
//
// Lifetime: owners dispose of an executor through dispose(), which stops the job (at most the
// task executor's stop wait) and, in a frame whose draw registered callbacks, keeps the object on
// a retire list until two engine frames later so that those callbacks never meet freed memory. A
// job that will not stop is left alone with everything it uses.
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/render/gl/sViewport.h"
#include "engine/scene/scene/sCamera.h"
#include "ui/race/particles/cPlanes.h"

class _sSceneManager;
class cTaskExecutor;
class cSparkParticles;
class cSmokeParticles;
class cWaysideParticles;
class cRainParticles;
class cLightParticles;
namespace _sSerial {
class _sTexture;
}

class cParticleExecutor
{
public:
    enum : uint32_t { kTASK_UPDATE = 0, kTASK_CHAIN = 1 };
    enum : uint32_t {
        kCALLBACK_DRAW_SMOKE = 257,
        kCALLBACK_SYNC_CHAIN = 258,
        kCALLBACK_DRAW_TRANSPARENT = 259,
    };
    static constexpr uint32_t kSYNC_WAIT_MS = 100;
    static constexpr uint32_t kRETIRE_FRAMES = 2;

    cParticleExecutor();
    cParticleExecutor(const cParticleExecutor&) = delete;
    cParticleExecutor& operator=(const cParticleExecutor&) = delete;
    ~cParticleExecutor();

    void initialize(uint32_t sparkCount, _sSerial::_sTexture* sparkTexture, uint32_t smokeCount,
                    _sSerial::_sTexture* smokeTexture, uint32_t waysideCount,
                    _sSerial::_sTexture* waysideTexture, uint32_t rainCount,
                    _sSerial::_sTexture* rainTexture, uint32_t lightCount,
                    _sSerial::_sTexture* lightTexture, uint32_t planeSetCount);

    bool emitSpark(uint32_t carIndex, const _sSerial::_sVector3d& position,
                   const _sSerial::_sVector3d& velocity, const _sSerial::_sVector3d& acceleration,
                   float size, float restitution, float bounceSizeFactor, float bounceAlphaFactor,
                   float sizeDecay, float alphaDecay, uint32_t headColour, uint32_t tailColour);
    bool emitSmoke(const _sSerial::_sVector3d& position, const _sSerial::_sVector3d& velocity,
                   float damping, float size, float rotation, float spin, float growth, float alpha,
                   float fade, const float uvMin[2], const float uvMax[2], uint32_t litColour,
                   uint32_t shadedColour);
    bool emitDeadLeaf(uint32_t carIndex, const _sSerial::_sMatrix34& placement,
                      const _sSerial::_sVector3d& velocity,
                      const _sSerial::_sVector3d& acceleration, const _sSerial::_sMatrix34& spin,
                      float restitution, float drag, float bounceShrink, const float uvMin[2],
                      const float uvMax[2], float halfWidth, float halfLength, float lift,
                      uint32_t litColour, uint32_t shadedColour);
    bool emitRain(const _sSerial::_sVector3d& position, const _sSerial::_sVector3d& velocity,
                  float size);
    bool emitLightShaft(uint32_t shaftIndex, const _sSerial::_sVector3d& position, uint32_t colour,
                        float width, float depthBlend, float minSegmentSquared);

    // False (nothing copied) for a set index out of range.
    bool setCollision(uint32_t i, const cPlanes& planes);
    void cutLightShaft(uint32_t i);
    void resetLocus() { resetRequested = true; }

    bool start();
    bool stop();
    bool isStarted() const;
    // Runs the signalled tasks on this thread when the job is not in flight.
    bool update();
    void draw(uint32_t frameManager, uint32_t transparentManager, uint32_t smokeManager,
              const _sSerial::_sVector3d& lightDirection, uint32_t timeoutMs);

    uint32_t getSeedNumber() const;
    // As of the last hand-over (the job may be stepping the pools meanwhile).
    uint32_t getSmokeNumber() const { return smokeNumber; }
    uint32_t getLightPointNumber(uint32_t i) const;
    uint32_t getMaxLightPointNumber(uint32_t i) const;
    uint32_t getPlaneSetNumber() const { return planeSetCount; }

    // Releases everything; false, releasing nothing, when the job would not stop.
    bool destroy();
    // Stops and frees an executor now, or after two engine frames when its draw ran in this one.
    static void dispose(cParticleExecutor* executor);
    // Frees the retired executors whose time has come (all of them when `all`).
    static void collectRetired(bool all = false);
    static uint32_t getRetiredNumber();

    static void _onUpdate(void* executor);
    static void _onChain(void* executor);
    static void _onSyncChain(void* executor);
    static void _onDrawSmoke(void* executor);
    static void _onDrawTransparentParticles(void* executor);

    // Tests only: called at the start of each task on the thread that runs it; the clock of the
    // bounded waits (milliseconds, wrapping; null for the engine's).
    typedef void (*TaskHook)(uint32_t task);
    static inline std::atomic<TaskHook> s_pTaskHook{nullptr};
    static inline uint32_t (*s_pClock)() = nullptr;

    // The parts, for tests and the benchmarks; touch them only while the job is idle.
    cSparkParticles* getSparks() { return sparks; }
    cSmokeParticles* getSmoke() { return smoke; }
    cWaysideParticles* getWayside() { return wayside; }
    cRainParticles* getRain() { return rain; }
    cLightParticles* getLights() { return lights; }
    cTaskExecutor* getTaskExecutor() { return taskExecutor; }
    const cPlanes* getSimulationSets() const { return simulationSets.data(); }
    const _sCamera& getCamera() const { return camera; }
    bool isChainPending() const { return chainPending; }
    bool isResetRequested() const { return resetRequested; }

    // How long the engine draw's callbacks wait for the vertex task (ms); tests that check the
    // order of frames, not a late step, give it room on a loaded machine.
    uint32_t syncWaitMs = kSYNC_WAIT_MS;

private:
    static uint32_t now();
    // Spins until task 1 has finished, at most syncWaitMs, once per frame: after a time-out
    // the other callbacks of the frame do not wait again.
    bool waitChain();
    void takeFrameCamera(_sSceneManager* frame);
    void cacheCounts();
    void streamSeeds(const _sViewport& viewport);
    void clearAllSeeds();

    _sCamera camera;
    _sViewport frameViewport;
    _sViewport smokeViewport;
    uint32_t planeSetCount = 0;
    std::vector<cPlanes> collisionSets;
    std::vector<cPlanes> simulationSets;
    cTaskExecutor* taskExecutor = nullptr;
    cSparkParticles* sparks = nullptr;
    cSmokeParticles* smoke = nullptr;
    cWaysideParticles* wayside = nullptr;
    cRainParticles* rain = nullptr;
    cLightParticles* lights = nullptr;
    _sSerial::_sVector3d lightDirection{0.0f, -1.0f, 0.0f};
    bool resetRequested = false;
    bool chainReset = false;

    // Main thread only.
    bool chainPending = false; // task 1 signalled, its vertices not yet synchronised
    bool chainStalled = false; // this frame's wait for task 1 timed out
    bool retired = false;
    uint32_t lastDrawFrame = 0;
    bool drewOnce = false;
    uint32_t smokeNumber = 0;
    std::vector<uint32_t> lightPoints;
};
