#pragma once
// The machinery of the pooled particle modules (101 extended billboards, 103 particle-vertex
// billboards, 105 the sparkling tail): a fixed pool of records moved between an active list
// (doubly linked, newest first) and an idle list, the emitter shapes (optionally placed relative
// to the camera), start velocity and acceleration, the four pattern walks with their random
// start, scale keys (a two-key slope or a key spline), colour keys, the screen angle of a
// velocity with its band table, emission batches and the pre-run. A module reads its block into
// a VlmParticleSpec, owns one VlmParticlePool and draws the records its own way.
//
//     VlmParticleSpec spec = ...;              // from the module's parameter block
//     if (!pool.setUp(spec, leaf, kCAPACITY))  // pool, keys, pattern check, pre-run
//         fail();
//     pool.beginFrame(step); pool.emit(matrix); pool.sweep();        // exec
//     for (VlmParticle* p = pool.active(); p; p = p->next) ...        // draw
//
// Everything is taken at set-up; births and deaths only relink records. The random draws come in
// a fixed order (part of the behaviour): MT for shapes, radial speeds and pattern starts, the
// runtime's easy random for velocity, acceleration, size and angle ranges. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "layout/adaptor/ZrInterpolation.h"
#include "layout/adaptor/ZrMatrix.h"
#include "layout/adaptor/ZrVector.h"
#include "layout/momentum/VlmList.h"

struct _vlkLeafStatus;

struct VlmParticleSpec
{
    enum : uint32_t { kSPHERE_VOLUME = 0, kSPHERE_SURFACE = 1, kBOX_VOLUME = 2, kBOX_SURFACE = 3 };
    uint32_t emitterShape = 0;
    uint32_t worldPosition = 0;
    float emitterCenter[3] = {0, 0, 0};
    uint32_t cameraRelative = 0;
    float sphereRadius = 0;
    float boxSize[3] = {0, 0, 0};
    float widthMin = 0, widthMax = 0, heightMin = 0, heightMax = 0;
    uint32_t keepAspect = 0;
    uint32_t scaleKeyOn = 0;
    VlmList scaleKeys;
    uint32_t scaleLoop = 0;
    uint32_t useLeafColor = 0;
    uint32_t blendMode = 0;
    int32_t particleNum = 0;
    float emitInterval = 0;
    int32_t emitNum = 0;
    uint32_t emitLimitMode = 0;
    float emitLimit = 0;
    float rotationMin = 0, rotationMax = 0;
    uint32_t velocityMode = 0;
    float velocityRange[6] = {0, 0, 0, 0, 0, 0};
    float radialSpeedMin = 0, radialSpeedMax = 0;
    float accelerationRange[6] = {0, 0, 0, 0, 0, 0};
    uint32_t deleteMode = 0;
    float deleteLimit = 0;
    float preRunTime = 0;
    VlmList colorKeys;
    uint32_t colorLoop = 0;
    uint32_t patternOn = 0;
    int32_t resourceIndex = 0;
    int32_t surfaceIndex = 0;
    float patternFrameTime = 0;
    uint32_t patternLoop = 0;
    int32_t patternDivision = 0;
    int32_t patternStart = 0, patternEnd = 0;
    uint32_t patternDirection = 0;
    uint32_t patternRandomStart = 0;
    // Each particle gets an orientation of its own drawn from this range (101's face mode 2).
    bool randomDirection = false;
    float directionRange[6] = {0, 0, 0, 0, 0, 0};
    // Key colour channels saturate to 0..255 (105) instead of keeping their low 8 bits.
    bool clampKeyColour = false;
    // Births turn their corners by their angle (101's rotation mode 1).
    bool turnCorners = false;
    // The particle-vertex modules' births: a random start cell is drawn before its time share
    // and also without the pattern animation; the count limit is tested once per batch.
    bool vertexOrder = false;
    // Scale keys act for any non-zero scaleKeyOn (103), not only for 1.
    bool scaleOnAnyNonZero = false;
};

struct VlmParticle
{
    float corner[4][2]; // top-left, bottom-left, top-right, bottom-right (101)
    TzVector acceleration, velocity, position;
    float scaleTime, colorTime, life, patternTimer;
    float width, height;
    int32_t poolIndex, pattern, rotation, deleteFlag;
    VlmParticle* prev;
    VlmParticle* next;
};

class VlmParticlePool
{
public:
    static constexpr float kTHRESHOLD = 1e-4f;
    // A pre-run longer than this many emission steps is cut there: each step walks the pool.
    static constexpr uint32_t kMAX_PRERUN_STEPS = 1024;

    VlmParticlePool() = default;
    VlmParticlePool(const VlmParticlePool&) = delete;
    VlmParticlePool& operator=(const VlmParticlePool&) = delete;

    // Whether the scale keys can be used at all (the modules test it at construction).
    static bool ScaleKeysMissing(const VlmParticleSpec& spec)
    {
        return spec.scaleKeyOn == 1 && spec.scaleKeys.count() <= 1;
    }

    // Releases an earlier run, then checks the pattern against the leaf's resource count, takes
    // the pool (particleNum capped at capacity), the keys and the first colour. False: the
    // module must fail. The pre-run is separate (runPreRun) so that modules can order it.
    bool setUp(const VlmParticleSpec& spec, uint32_t resourceCount, uint32_t capacity);
    void release();
    // The emission steps of the pre-run with their particle steps and sweeps; births without a
    // matrix take `matrix` (null: no translation).
    void runPreRun(const ZrMatrix* matrix);

    // Per frame: the step for the next draw and the emission clocks.
    void beginFrame(float step)
    {
        drawStep = step;
        emitTimer += step;
        emitElapsed += step;
    }
    // One emission batch when its time has come.
    void emit(const ZrMatrix* matrix);
    // The camera's screen axes for the velocity angle.
    void cameraAxes();
    // Returns flagged records to the idle list.
    void sweep();

    VlmParticle* active() const { return activeHead; }
    VlmParticle* idle() const { return idleHead; }
    uint32_t activeCount() const;
    uint32_t size() const { return poolSize; }
    const VlmParticleSpec& spec() const { return _spec; }

    // Steps of a particle. Pattern: the cell after `step` and its rectangle (u0, v0, u1, v1).
    void stepPattern(VlmParticle& p, float step, float uv[4]) const;
    void walkPattern(VlmParticle& p) const;
    // Scale after advancing the particle's scale time by step.
    void stepScale(VlmParticle& p, float step, float* sx, float* sy) const;
    void scaleAt(float t, float* sx, float* sy) const;
    bool checkDelete(VlmParticle& p, float step) const;
    // Colour time after `step`: wrapped (fmod) with colorLoop, else held at the end.
    void stepColourTime(VlmParticle& p, float step) const;
    uint32_t colourAt(float t) const;
    uint32_t leafColour(const _vlkLeafStatus* leaf) const;
    // Screen angle of v in 1/65536 turn: exact (acos) or banded.
    int32_t vector2Angle(const TzVector& v, bool exact) const;
    // Birth of one record taken from the idle list.
    void createParticle(VlmParticle& p, const ZrMatrix* matrix);
    // Birth at a given point (the sparkling tail): velocity mode 1 is a random direction.
    void createParticleAt(VlmParticle& p, const TzVector& point);
    // Takes the first idle record (null when none is left).
    VlmParticle* takeIdle();
    int32_t randomPattern() const;
    // The particle-vertex draw of every living particle (103, 105): cell, scale, motion, angle
    // (velocityRotation > 0: 1 exact, else banded), removal and colour, one vertex each into the
    // open particle run; the draw step is used up.
    void storeVertices(const _vlkLeafStatus* leaf, int32_t surfaceIndex, int32_t velocityRotation);
    // The pre-run step of one particle.
    void preExec(VlmParticle& p, float step) const;

    // The orientation of a face-mode-2 particle (by pool index).
    const ZrMatrix* particleMatrix(const VlmParticle& p) const
    {
        return matrices ? &matrices[p.poolIndex] : nullptr;
    }

    // State, public for the modules' draws and their tests.
    float drawStep = 0;
    float emitTimer = 0;
    float emitElapsed = 0;
    int32_t emitCount = 0;
    float scaleEndTime = 0;
    float colorEndTime = 0;
    float scaleSlope[2] = {0, 0};
    float firstScale[2] = {1, 1};
    float cellSize = 0;
    uint32_t firstColor = 0;
    int32_t patternCells = 0;
    int32_t patternWalk = -1;
    TzVector cameraRight{1, 0, 0, 0};
    TzVector cameraUp{0, 1, 0, 0};
    std::unique_ptr<ZrInterpolationKBSpline> scaleSpline;
    uint32_t preRunSteps = 0; // steps the last pre-run took

private:
    void pushActive(VlmParticle& p);
    void finishBirth(VlmParticle& p);
    void emitterBase(TzVector* base) const;

    VlmParticleSpec _spec;
    std::unique_ptr<VlmParticle[]> records;
    std::unique_ptr<ZrMatrix[]> matrices;
    uint32_t poolSize = 0;
    VlmParticle* activeHead = nullptr;
    VlmParticle* idleHead = nullptr;
    // Colour keys: time, red, green, blue, alpha; a missing key reads as zeros.
    std::vector<const float*> colourKeys;
};

// The common run of fields both billboard blocks share, from word `base` on (101: 7, 103: 0):
// emitter shape, world position, centre, camera relative, radius, box, the size ranges, the
// scale and colour keys, the emission settings, angles, the word at base + 27 (101's rotation
// mode, 103's velocity rotation; not read here), velocity, acceleration, deletion, pre-run and
// the pattern animation.
VlmParticleSpec VlmReadParticleSpec(const VlkMomParamView& param, uint32_t base);
