/*
 * Runs a fixed pool of particles: births them from an emitter, ages and moves them, and hands each
 * one to the particle primitive as a vertex. setUp() copies the spec and threads the records onto
 * an idle list; a birth moves a record to the active list and sweep() brings the dead ones back,
 * so births allocate nothing. emit() releases a batch once emitTimer has reached the interval, and
 * runPreRun() plays the beginning ahead of time. Frame motion happens inside storeVertices(),
 * which consumes drawStep. Deaths are only flagged there, so the records come back at the next
 * sweep().
 */
#include "layout/momentum/VlmParticlePool.h"

#include <cmath>
#include <new>

#include "engine/scene/math/sMath.h"
#include "engine/scene/math/sRandom.h"
#include "layout/VlkStatus.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/ZrUtility.h"
#include "layout/momentum/VlmVector.h"

namespace vlmparticlepool {
namespace {

constexpr uint32_t kPOOL_SCALE_FLOATS = 8;
constexpr uint32_t kPOOL_COLOUR_FLOATS = 5;
constexpr float kPOOL_ANGLE_TO_RADIAN = 9.5873802e-5f;
// Used for a key the list cannot give, so that later code reads zeros instead of testing for null.
// It has the length of the longer key layout and therefore serves colour keys too.
const float kNO_POOL_KEY[kPOOL_SCALE_FLOATS] = {};

float poolBetween(float a, float b)
{
    return a + (b - a) * _vlkGetEasyRndFloatAuto();
}

float poolLength(const TzVector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Drawn z first, then y, then x, as every ranged vector of a birth.
TzVector poolRangeVector(const float r[6])
{
    const float z = poolBetween(r[4], r[5]);
    const float y = poolBetween(r[2], r[3]);
    const float x = poolBetween(r[0], r[1]);
    return TzVector{x, y, z, 0.0f};
}

// Without clamp the value wraps instead of saturating: 1.5 becomes 382 and then 126, so keys
// outside 0 to 1 give a different colour in the two modes.
uint32_t poolKeyByte(float channel, bool clamp)
{
    return clamp ? _vlkUnitToByte(channel) : uint32_t(_vlkTruncS32(channel * 255.0f)) & 0xFFu;
}

// A key holds its channels with the one for the top byte last: (1, 0.5, 0, 1) without clamp packs
// to 0xFFFF7F00.
uint32_t poolPackKey(const float* rgba, bool clamp)
{
    return poolKeyByte(rgba[3], clamp) << 24 | poolKeyByte(rgba[0], clamp) << 16
           | poolKeyByte(rgba[1], clamp) << 8 | poolKeyByte(rgba[2], clamp);
}

// The rotation that turns +Z onto the unit direction d, as a matrix; a direction along -Z takes a
// half turn about y (the axis of the general rule is undefined there).
void poolOrientation(ZrMatrix* m, const TzVector& d)
{
    ZrMatrixInit(m);
    const float dot = d.z; // +Z . d
    if (dot >= 1.0f)
        return;
    TzVector axis{-d.y, d.x, 0.0f, 0.0f}; // +Z x d
    const float l = std::sqrt(axis.x * axis.x + axis.y * axis.y);
    if (!(l > 0.0f)) {
        m->m[0][0] = -1.0f;
        m->m[2][2] = -1.0f;
        return;
    }
    axis.x /= l;
    axis.y /= l;
    // Rounding can leave dot slightly below -1, where acos would give NaN.
    const float theta = std::acos(dot < -1.0f ? -1.0f : dot);
    const float s = std::sin(theta * 0.5f);
    // Half-angle quaternion of the turn; z is 0 because the axis lies in the xy plane. For d = (1,
    // 0, 0) the axis is +y and theta a quarter turn, so the third column, the image of +Z, becomes
    // (1, 0, 0).
    const float x = axis.x * s, y = axis.y * s, z = 0.0f, w = std::cos(theta * 0.5f);
    m->m[0][0] = 1 - 2 * (y * y + z * z);
    m->m[0][1] = 2 * (x * y - z * w);
    m->m[0][2] = 2 * (x * z + y * w);
    m->m[1][0] = 2 * (x * y + z * w);
    m->m[1][1] = 1 - 2 * (x * x + z * z);
    m->m[1][2] = 2 * (y * z - x * w);
    m->m[2][0] = 2 * (x * z - y * w);
    m->m[2][1] = 2 * (y * z + x * w);
    m->m[2][2] = 1 - 2 * (x * x + y * y);
}

} // namespace
} // namespace vlmparticlepool

using namespace vlmparticlepool;

// Both list heads point into records, so they are cleared together with it; a particle pointer
// held from before is dangling after this.
void VlmParticlePool::release()
{
    records.reset();
    matrices.reset();
    scaleSpline.reset();
    colourKeys.clear();
    poolSize = 0;
    activeHead = idleHead = nullptr;
}

// Rebuilds the pool from a copy of the spec. False means the data cannot run or memory ran out;
// records made before the failing check stay allocated until the next release(), so a non-null
// records does not prove that the set-up succeeded.
bool VlmParticlePool::setUp(const VlmParticleSpec& spec, uint32_t resourceCount, uint32_t capacity)
{
    release();
    _spec = spec;
    patternWalk = -1;
    scaleEndTime = colorEndTime = 0.0f;
    if (spec.patternOn == 1) {
        // Multiplied as floats, since the integer product of a large division could overflow.
        patternCells = _vlkTruncS32(float(spec.patternDivision) * float(spec.patternDivision));
        if (resourceCount == 0 || int64_t(resourceCount) <= int64_t(spec.resourceIndex))
            return false;
        if (spec.patternStart < 0 || spec.patternStart >= patternCells || spec.patternEnd < 0
            || spec.patternEnd >= patternCells)
            return false;
        // Direction and order of the two cells select the walk: 0 runs up from start to end, 1
        // runs up through the last cell and on from 0, 2 runs down through 0 and on from the last
        // cell, 3 runs straight down. With 16 cells, start 14 and end 1, walk 1 visits 14, 15, 0,
        // 1. Any other direction leaves -1, which does not walk.
        if (spec.patternDirection == 0)
            patternWalk = spec.patternStart >= spec.patternEnd ? 1 : 0;
        else if (spec.patternDirection == 1)
            patternWalk = spec.patternStart >= spec.patternEnd ? 3 : 2;
    }
    if (spec.particleNum <= 0)
        return false;
    // No more records than one primitive run stores: no live particle is dropped from it.
    poolSize = uint32_t(spec.particleNum) < capacity ? uint32_t(spec.particleNum) : capacity;
    records.reset(new (std::nothrow) VlmParticle[poolSize]());
    if (!records)
        return false;
    if (spec.randomDirection) {
        matrices.reset(new (std::nothrow) ZrMatrix[poolSize]);
        if (!matrices)
            return false;
    }
    for (uint32_t i = 0; i < poolSize; ++i) {
        // The index stays with the record while the lists relink it, which keeps
        // matrices[poolIndex] its own for life.
        records[i].poolIndex = int32_t(i);
        records[i].next = i + 1 < poolSize ? &records[i + 1] : nullptr;
    }
    idleHead = &records[0];
    activeHead = nullptr;

    if (spec.scaleKeyOn != 0) {
        const uint32_t n = spec.scaleKeys.count();
        auto key = [&](uint32_t i) {
            const float* k = spec.scaleKeys.item<float>(i, kPOOL_SCALE_FLOATS);
            return k ? k : kNO_POOL_KEY;
        };
        // Two keys need no spline, only a start and a slope. Keys at times 0 and 2 with scales 1
        // and 3 give an end time of 2 and a slope of 1, so scaleAt(1) is 2.
        if (n == 2) {
            const float* k0 = key(0);
            const float* k1 = key(1);
            scaleEndTime = k0[0] + k1[0];
            // A second key of time 0 has no slope to give.
            scaleSlope[0] = k1[0] != 0.0f ? (k1[1] - k0[1]) / k1[0] : 0.0f;
            scaleSlope[1] = k1[0] != 0.0f ? (k1[2] - k0[2]) / k1[0] : 0.0f;
            firstScale[0] = k0[1];
            firstScale[1] = k0[2];
        } else {
            std::unique_ptr<ZrInterpolationKBSpline::Key[]> keys(
                new (std::nothrow) ZrInterpolationKBSpline::Key[n > 0 ? n : 1]());
            scaleSpline.reset(new (std::nothrow) ZrInterpolationKBSpline());
            if (!keys || !scaleSpline)
                return false;
            // A key stores the time since the key before it, while the spline wants absolute
            // times, hence the running sum. Its final value is also the end time that stepScale()
            // loops or holds at.
            for (uint32_t i = 0; i < n; ++i) {
                const float* k = key(i);
                scaleEndTime += k[0];
                ZrInterpolationKBSpline::SetKey(keys[i], scaleEndTime, k[1], k[2], 0.0f, k[3],
                                                k[4], k[5], k[6], k[7]);
            }
            // Fewer than two keys or times that do not increase make no spline.
            if (!scaleSpline->Create(keys.get(), n))
                return false;
        }
    }

    // At least one colour key is required, even when the leaf's colour is used for drawing.
    const uint32_t colours = spec.colorKeys.count();
    if (colours == 0)
        return false;
    colourKeys.resize(colours);
    for (uint32_t i = 0; i < colours; ++i) {
        const float* k = spec.colorKeys.item<float>(i, kPOOL_COLOUR_FLOATS);
        // Only the pointer is kept: the key data belongs to the parameter record and has to
        // outlive the pool's use of it.
        colourKeys[i] = k ? k : kNO_POOL_KEY;
        // colourAt() walks the keys by subtracting their times, which works only when none is
        // negative.
        if (colourKeys[i][0] < 0.0f)
            return false;
        colorEndTime += colourKeys[i][0];
    }
    firstColor = poolPackKey(colourKeys[0] + 1, spec.clampKeyColour);
    cellSize = 1.0f / float(spec.patternDivision);
    // Starting with a full timer lets the first emit() release a batch at once instead of waiting
    // one interval.
    emitTimer = spec.emitInterval;
    return true;
}

// Simulates the time before the first frame in steps of one emit interval, each a batch of births,
// a move and a sweep. With an interval of 0.5 and a pre-run time of 1.2 it takes three steps,
// ending at 1.5. The count limit applies here, the time limit does not.
void VlmParticlePool::runPreRun(const ZrMatrix* matrix)
{
    preRunSteps = 0;
    const float interval = _spec.emitInterval;
    if (!(interval > kTHRESHOLD && _spec.preRunTime > kTHRESHOLD) || !records)
        return;
    float t = 0.0f;
    // The cap also ends a run whose time no longer grows by the interval.
    while (preRunSteps < kMAX_PRERUN_STEPS) {
        for (int32_t i = 0; i < _spec.emitNum; ++i) {
            if (_spec.emitLimitMode == 1 && float(emitCount) >= _spec.emitLimit)
                break;
            VlmParticle* p = takeIdle();
            if (!p)
                break; // the remaining attempts would find nothing either
            createParticle(*p, matrix);
        }
        // Particles born in this step are already on the active list and so move by a whole
        // interval too.
        for (VlmParticle* p = activeHead; p; p = p->next)
            preExec(*p, interval);
        sweep();
        ++preRunSteps;
        t += interval;
        if (_spec.preRunTime <= t)
            break;
    }
}

// The motion of storeVertices() without the drawing. Death is tested before the move here, and a
// looping scale time keeps its excess. The colour time simply grows, because stepColourTime()
// brings it into range at the first draw.
void VlmParticlePool::preExec(VlmParticle& p, float step) const
{
    if (p.deleteFlag || checkDelete(p, step))
        return;
    p.colorTime += step;
    p.scaleTime += step;
    if (p.scaleTime >= scaleEndTime)
        p.scaleTime = _spec.scaleLoop == 1 ? p.scaleTime - scaleEndTime : scaleEndTime;
    p.velocity.x += p.acceleration.x * step;
    p.velocity.y += p.acceleration.y * step;
    p.velocity.z += p.acceleration.z * step;
    p.position.x += p.velocity.x * step;
    p.position.y += p.velocity.y * step;
    p.position.z += p.velocity.z * step;
}

// Releases one batch when the timer is due. It only reads emitTimer and emitElapsed as they stand;
// advancing them is up to the caller.
void VlmParticlePool::emit(const ZrMatrix* matrix)
{
    if (!records || !(emitTimer >= _spec.emitInterval))
        return;
    const bool countLimit = _spec.emitLimitMode == 1;
    const bool timeLimit = _spec.emitLimitMode == 2;
    const int32_t limit = _vlkTruncS32(_spec.emitLimit);
    auto limited = [&] {
        return (timeLimit && emitElapsed >= _spec.emitLimit) || (countLimit && emitCount >= limit);
    };
    // In this mode the limit is tested once per batch, so a batch can pass it: with a limit of 5
    // and batches of 3, six particles are born. The other path tests before each birth and stops
    // at 5.
    if (_spec.vertexOrder) {
        if (limited())
            return;
        for (int32_t i = 0; i < _spec.emitNum; ++i) {
            VlmParticle* p = takeIdle();
            if (!p)
                break;
            createParticle(*p, matrix);
        }
        emitTimer = 0.0f;
        return;
    }
    if (_spec.emitNum <= 0)
        return;
    for (int32_t i = 0; i < _spec.emitNum; ++i) {
        if (limited())
            break;
        VlmParticle* p = takeIdle();
        // Reset on an attempt, even one that finds no idle record, so a full pool waits another
        // interval before trying again. A batch stopped by the limit before its first attempt
        // leaves the timer due.
        emitTimer = 0.0f;
        if (!p)
            break; // lost, and so would every later attempt of the batch be
        createParticle(*p, matrix);
    }
}

// Takes a snapshot of the view axes for vector2Angle(). It has to run after the camera has moved
// and before a storeVertices() call that derives rotation from velocity, or the angles follow an
// old view.
void VlmParticlePool::cameraAxes()
{
    const OvCamera* camera = g_pEnv ? g_pEnv->GetCurrentCamera() : nullptr;
    TzVector eye{0, 0, 0, 0}, target{0, 0, 0, 0};
    if (camera) {
        camera->GetPosition(&eye);
        camera->GetTarget(&target);
    }
    const TzVector f{target.x - eye.x, target.y - eye.y, target.z - eye.z, 0.0f};
    // The horizontal right vector, f x +Y. Looking along -Z it is +X, and right x f below then
    // gives +Y.
    const TzVector right{-f.z, 0.0f, f.x, 0.0f};
    const TzVector up{right.y * f.z - right.z * f.y, right.z * f.x - right.x * f.z,
                      right.x * f.y - right.y * f.x, 0.0f};
    cameraRight = VlmUnitOrUp(right);
    cameraUp = VlmUnitOrUp(up);
}

// Unlinks the first idle record, or returns null when the pool is exhausted. The record is then on
// neither list, so the caller must carry it through finishBirth(), which puts it on the active
// one; otherwise it is lost until the next setUp().
VlmParticle* VlmParticlePool::takeIdle()
{
    VlmParticle* p = idleHead;
    if (!p)
        return nullptr;
    idleHead = p->next;
    if (idleHead)
        idleHead->prev = nullptr;
    return p;
}

// Inserts at the head, so the newest particle is stepped and stored first. Both links are
// overwritten, which also drops the stale idle link that takeIdle() leaves in next.
void VlmParticlePool::pushActive(VlmParticle& p)
{
    p.prev = nullptr;
    p.next = activeHead;
    if (activeHead)
        activeHead->prev = &p;
    activeHead = &p;
}

// The one place where flagged particles change lists. Flagging and unlinking are kept apart so
// that the loops over the active list can follow p->next without losing their place.
void VlmParticlePool::sweep()
{
    VlmParticle* p = activeHead;
    while (p) {
        // Read before the unlinking, because next of a dead record is redirected into the idle
        // list.
        VlmParticle* next = p->next;
        if (p->deleteFlag) {
            if (p->prev)
                p->prev->next = next;
            else
                activeHead = next;
            if (next)
                next->prev = p->prev;
            p->prev = nullptr;
            p->next = idleHead;
            idleHead = p;
        }
        p = next;
    }
}

uint32_t VlmParticlePool::activeCount() const
{
    uint32_t n = 0;
    for (const VlmParticle* p = activeHead; p; p = p->next)
        ++n;
    return n;
}

// The point births are measured from. Relative to the camera, the first offset goes along the
// horizontal right vector, the second along world y rather than the camera's up, and the third
// back towards the viewer. With the eye at the origin looking along -Z, a centre of (1, 2, 3)
// stays (1, 2, 3).
void VlmParticlePool::emitterBase(TzVector* base) const
{
    const float* c = _spec.emitterCenter;
    if (!_spec.cameraRelative) {
        *base = TzVector{c[0], c[1], c[2], 0.0f};
        return;
    }
    const OvCamera* camera = g_pEnv ? g_pEnv->GetCurrentCamera() : nullptr;
    TzVector eye{0, 0, 0, 0}, target{0, 0, 0, 0};
    if (camera) {
        camera->GetPosition(&eye);
        camera->GetTarget(&target);
    }
    const TzVector F =
        VlmUnitOrUp(TzVector{target.x - eye.x, target.y - eye.y, target.z - eye.z, 0});
    const TzVector R = VlmUnitOrUp(TzVector{-F.z, 0.0f, F.x, 0.0f});
    *base = TzVector{eye.x + R.x * c[0] - F.x * c[2], eye.y + R.y * c[0] + c[1] - F.y * c[2],
                     eye.z + R.z * c[0] - F.z * c[2], 0.0f};
}

// Gives a record from takeIdle() its direction matrix, place and velocity, then lets finishBirth()
// draw the rest and activate it. The draws happen in a fixed order, so moving one changes the
// values that later draws from the same generator receive.
void VlmParticlePool::createParticle(VlmParticle& p, const ZrMatrix* matrix)
{
    const VlmParticleSpec& s = _spec;
    if (s.randomDirection && matrices) {
        const TzVector d = VlmUnitOrUp(poolRangeVector(s.directionRange));
        poolOrientation(&matrices[p.poolIndex], d);
    }
    TzVector b;
    emitterBase(&b);
    TzVector pos = b;
    switch (s.emitterShape) {
    case VlmParticleSpec::kBOX_VOLUME: {
        const float rz = VlmRandom01(), ry = VlmRandom01(), rx = VlmRandom01();
        pos.x += s.boxSize[0] * (rx - 0.5f);
        pos.y += s.boxSize[1] * (ry - 0.5f);
        pos.z += s.boxSize[2] * (rz - 0.5f);
        break;
    }
    case VlmParticleSpec::kBOX_SURFACE: {
        // The pair selects the axis and the odd bit the side: 3 is the y face at -0.5. Faces are
        // equally likely whatever their area, so on a flat box the narrow sides are more densely
        // covered.
        const uint32_t face = _sRandom::getRandMT_U32() % 6u;
        const float sign = (face & 1u) ? -0.5f : 0.5f;
        if (face < 2) {
            pos.x += s.boxSize[0] * sign;
            pos.z += s.boxSize[2] * (VlmRandom01() - 0.5f);
            pos.y += s.boxSize[1] * (VlmRandom01() - 0.5f);
        } else if (face < 4) {
            pos.y += s.boxSize[1] * sign;
            pos.z += s.boxSize[2] * (VlmRandom01() - 0.5f);
            pos.x += s.boxSize[0] * (VlmRandom01() - 0.5f);
        } else {
            pos.z += s.boxSize[2] * sign;
            pos.y += s.boxSize[1] * (VlmRandom01() - 0.5f);
            pos.x += s.boxSize[0] * (VlmRandom01() - 0.5f);
        }
        break;
    }
    case VlmParticleSpec::kSPHERE_SURFACE: {
        const float rz = VlmRandom01(), ry = VlmRandom01(), rx = VlmRandom01();
        // A point of the cube from -1 to 1 pushed out to the sphere, which favours directions
        // towards the cube's corners.
        TzVector v{2 * rx - 1, 2 * ry - 1, 2 * rz - 1, 0.0f};
        ZrVectorUnit(&v);
        pos.x += v.x * s.sphereRadius;
        pos.y += v.y * s.sphereRadius;
        pos.z += v.z * s.sphereRadius;
        break;
    }
    default: {
        // The distance is linear in the draw, so births crowd towards the centre: with an even
        // draw, half of them lie within half the radius, an eighth of the volume.
        const float rho = VlmRandom01() * s.sphereRadius;
        const float rz = VlmRandom01(), ry = VlmRandom01(), rx = VlmRandom01();
        const TzVector v = VlmUnitOrUp(TzVector{2 * rx - 1, 2 * ry - 1, 2 * rz - 1, 0.0f});
        pos.x += v.x * rho;
        pos.y += v.y * rho;
        pos.z += v.z * rho;
        break;
    }
    }
    // Kept before the matrix translation is added. The radial velocity below runs from the base to
    // this point; taken from the moved position, it would lean towards the translation.
    const TzVector local = pos;
    if (s.worldPosition == 1 && matrix) {
        TzVector t;
        ZrMatrixGetTranslate(&t, matrix);
        pos.x += t.x;
        pos.y += t.y;
        pos.z += t.z;
    }
    p.position = pos;
    p.position.w = 0.0f;
    if (s.velocityMode == 0) {
        p.velocity = poolRangeVector(s.velocityRange);
    } else if (s.velocityMode == 1) {
        const TzVector u =
            VlmUnitOrUp(TzVector{local.x - b.x, local.y - b.y, local.z - b.z, 0.0f});
        const float speed = s.radialSpeedMin + VlmRandom01() * (s.radialSpeedMax - s.radialSpeedMin);
        p.velocity = TzVector{u.x * speed, u.y * speed, u.z * speed, 0.0f};
    } else {
        p.velocity = TzVector{0, 0, 0, 0}; // a mode the data does not define
    }
    finishBirth(p);
}

// Birth at a point the caller supplies, without emitter shape, base or matrix. As there is no
// centre to fly away from, the radial mode draws a random direction instead.
void VlmParticlePool::createParticleAt(VlmParticle& p, const TzVector& point)
{
    const VlmParticleSpec& s = _spec;
    p.position = point;
    if (s.velocityMode == 0) {
        p.velocity = poolRangeVector(s.velocityRange);
    } else if (s.velocityMode == 1) {
        const float rz = VlmRandom01(), ry = VlmRandom01(), rx = VlmRandom01();
        const TzVector u = VlmUnitOrUp(TzVector{2 * rx - 1, 2 * ry - 1, 2 * rz - 1, 0.0f});
        const float speed = s.radialSpeedMin + (s.radialSpeedMax - s.radialSpeedMin) * VlmRandom01();
        p.velocity = TzVector{u.x * speed, u.y * speed, u.z * speed, 0.0f};
    } else {
        p.velocity = TzVector{0, 0, 0, 0}; // a mode the data does not define
    }
    finishBirth(p);
}

// The part of a birth that both create methods share. Position and velocity must be set before,
// because the particle is live once this returns.
void VlmParticlePool::finishBirth(VlmParticle& p)
{
    const VlmParticleSpec& s = _spec;
    p.acceleration = poolRangeVector(s.accelerationRange);
    p.width = poolBetween(s.widthMin, s.widthMax);
    // Keeping the aspect takes no draw for the height: minimum sizes of 2 by 1 and a drawn width
    // of 3 give a height of 1.5.
    p.height = s.keepAspect ? p.width / s.widthMin * s.heightMin : poolBetween(s.heightMin, s.heightMax);
    p.rotation = _vlkDegreeToAngle(poolBetween(s.rotationMin, s.rotationMax));
    // The two branches draw cell and timer in opposite order, so merging them would change the
    // random sequence of one.
    if (s.vertexOrder) {
        if (s.patternRandomStart) {
            p.pattern = randomPattern();
            p.patternTimer = VlmRandom01() * s.patternFrameTime;
        } else {
            p.pattern = s.patternStart;
            p.patternTimer = s.patternFrameTime;
        }
    } else {
        p.patternTimer = s.patternRandomStart ? VlmRandom01() * s.patternFrameTime : s.patternFrameTime;
        p.pattern = s.patternOn != 1          ? 0
                    : !s.patternRandomStart ? s.patternStart
                                            : randomPattern();
    }
    const float w2 = p.width * 0.5f, h2 = p.height * 0.5f;
    const float corners[4][2] = {{-w2, h2}, {-w2, -h2}, {w2, h2}, {w2, -h2}};
    const float a = float(p.rotation) * kPOOL_ANGLE_TO_RADIAN;
    const float ca = std::cos(a), sa = std::sin(a);
    // Corners are in the order left top, left bottom, right top, right bottom with y up. They take
    // the birth rotation and no scale, and a later change of p.rotation does not update them. A
    // rotation of 16384 is a quarter turn and sends (x, y) to (-y, x).
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0], y = corners[i][1];
        p.corner[i][0] = s.turnCorners ? x * ca - y * sa : x;
        p.corner[i][1] = s.turnCorners ? x * sa + y * ca : y;
    }
    p.deleteFlag = 0;
    // A countdown of time in delete mode 0, but a fixed speed threshold in modes 1 and 2; see
    // checkDelete().
    p.life = s.deleteLimit;
    p.scaleTime = p.colorTime = 0.0f;
    pushActive(p);
    // Counts births, not living particles. Deaths never lower it, and births of the pre-run use up
    // the limit as well.
    ++emitCount;
}

// An even pick among the cells walkPattern() would visit. For a wrapping walk the range is laid
// out past the last cell and folded back: with 16 cells, start 14 and end 1, k runs from 14 to 17
// and yields 14, 15, 0, 1.
int32_t VlmParticlePool::randomPattern() const
{
    const uint32_t u = _sRandom::getRandMT_U32();
    const uint32_t n = uint32_t(patternCells);
    const uint32_t s = uint32_t(_spec.patternStart), e = uint32_t(_spec.patternEnd);
    uint32_t k;
    switch (patternWalk) {
    case 0:
        return int32_t(s + u % (e - s + 1u));
    case 1:
        k = s + u % (n - s + e + 1u);
        return int32_t(k >= n ? k - n : k);
    case 2:
        k = e + u % (n - e + s + 1u);
        return int32_t(k >= n ? k - n : k);
    case 3:
        return int32_t(e + u % (s - e + 1u));
    default:
        return 0;
    }
}

// Moves one cell along the walk that setUp() selected. Past the end a looping pattern returns to
// the start cell and any other holds the last one.
void VlmParticlePool::walkPattern(VlmParticle& p) const
{
    const int32_t s = _spec.patternStart, e = _spec.patternEnd, n = patternCells;
    const bool loop = _spec.patternLoop != 0;
    int32_t next;
    switch (patternWalk) {
    case 0:
        next = p.pattern + 1;
        if (next > e || next >= n)
            next = loop ? s : p.pattern;
        break;
    case 1:
        next = p.pattern + 1 >= n ? 0 : p.pattern + 1;
        // The wrapping walks compare for equality with the cell just beyond the end, since cells
        // numbered above the end are a valid part of their range.
        if (next == e + 1)
            next = loop ? s : next - 1;
        break;
    case 2:
        next = p.pattern - 1 < 0 ? n - 1 : p.pattern - 1;
        if (next == e - 1)
            next = loop ? s : next + 1;
        break;
    case 3:
        next = p.pattern - 1;
        if (next < e)
            next = loop ? s : p.pattern;
        break;
    default:
        return;
    }
    p.pattern = next;
}

// Advances the cell timer and returns the cell's texture rectangle as left, top, right, bottom;
// with patterns off it is the whole texture.
void VlmParticlePool::stepPattern(VlmParticle& p, float step, float uv[4]) const
{
    if (_spec.patternOn != 1) {
        uv[0] = uv[1] = 0.0f;
        uv[2] = uv[3] = 1.0f;
        return;
    }
    if (p.patternTimer > step) {
        p.patternTimer -= step;
    } else {
        // The timer restarts in full and the excess is dropped, so a call moves at most one cell:
        // a frame time of 0.1 and a step of 0.25 still advance by one.
        p.patternTimer = _spec.patternFrameTime;
        walkPattern(p);
    }
    const int32_t d = _spec.patternDivision;
    // Cells are numbered row by row. With a division of 4, cell 6 is column 2, row 1 and covers
    // 0.5 to 0.75 by 0.25 to 0.5.
    const int32_t column = p.pattern % d, row = p.pattern / d;
    uv[0] = float(column) * cellSize;
    uv[1] = float(row) * cellSize;
    uv[2] = float(column + 1) * cellSize;
    uv[3] = float(row + 1) * cellSize;
}

void VlmParticlePool::scaleAt(float t, float* sx, float* sy) const
{
    if (scaleSpline) {
        float z;
        scaleSpline->GetPosition(*sx, *sy, z, t);
        return;
    }
    *sx = firstScale[0] + t * scaleSlope[0];
    *sy = firstScale[1] + t * scaleSlope[1];
}

void VlmParticlePool::stepScale(VlmParticle& p, float step, float* sx, float* sy) const
{
    // Depending on the spec, any non-zero switch or exactly 1 turns scaling on. setUp() builds the
    // curve for any non-zero value, so it exists in both cases.
    const bool on = _spec.scaleOnAnyNonZero ? _spec.scaleKeyOn != 0 : _spec.scaleKeyOn == 1;
    if (!on) {
        *sx = *sy = 1.0f;
        return;
    }
    p.scaleTime += step;
    // A looping curve restarts at 0 here and drops the excess, unlike preExec().
    if (p.scaleTime > scaleEndTime)
        p.scaleTime = _spec.scaleLoop == 1 ? 0.0f : scaleEndTime;
    scaleAt(p.scaleTime, sx, sy);
}

// Mode 0 dies when its time runs out, mode 1 once the speed reaches the limit, mode 2 once it has
// fallen to it; other modes never die. Call it once per step, because mode 0 spends the step from
// p.life. It only sets the flag and leaves the lists alone.
bool VlmParticlePool::checkDelete(VlmParticle& p, float step) const
{
    bool dies = false;
    switch (_spec.deleteMode) {
    case 0:
        p.life -= step;
        dies = p.life <= 0.0f;
        break;
    case 1:
        dies = poolLength(p.velocity) >= p.life;
        break;
    case 2:
        dies = p.life >= poolLength(p.velocity);
        break;
    default:
        break;
    }
    if (dies)
        p.deleteFlag = 1;
    return dies;
}

void VlmParticlePool::stepColourTime(VlmParticle& p, float step) const
{
    p.colorTime += step;
    if (_spec.colorLoop && colorEndTime > kTHRESHOLD) {
        // The remainder at once: subtracting the length from a huge time would never end.
        if (p.colorTime >= colorEndTime)
            p.colorTime = std::fmod(p.colorTime, colorEndTime);
    } else if (p.colorTime >= colorEndTime) {
        p.colorTime = colorEndTime;
    }
}

// Finds the segment by subtracting key times until the rest fits. For times 0, 2, 4 and t = 3, the
// first segment takes 2, and the remaining 1 lies a quarter of the way from the second key to the
// third. Beyond the last key its colour holds.
uint32_t VlmParticlePool::colourAt(float t) const
{
    const size_t n = colourKeys.size();
    if (n <= 1 || colorEndTime < kTHRESHOLD)
        return firstColor;
    for (size_t k = 1;; ++k) {
        const float* to = colourKeys[k];
        // The strict comparison skips keys of time 0, so the division below never sees a zero and
        // such a key acts as an instant colour change.
        if (to[0] > t) {
            const float* from = colourKeys[k - 1];
            const float f = t / to[0];
            float c[4];
            for (int i = 0; i < 4; ++i)
                c[i] = from[1 + i] + (to[1 + i] - from[1 + i]) * f;
            return poolPackKey(c, _spec.clampKeyColour);
        }
        if (k + 1 == n)
            return poolPackKey(to + 1, _spec.clampKeyColour);
        t -= to[0];
    }
}

uint32_t VlmParticlePool::leafColour(const _vlkLeafStatus* leaf) const
{
    if (!leaf)
        return 0xFFFFFFFFu;
    const OvColorReal& c = leaf->color;
    return _vlkPackColorUnit(c.r, c.g, c.b, c.a);
}

// The 16-bit angle that aligns a particle with its velocity as seen on screen, using the axes from
// cameraAxes(). It treats the velocity as a line: while a is not 0, v and -v give the same angle.
// A velocity straight up the screen gives 0, one to either side a quarter turn.
int32_t VlmParticlePool::vector2Angle(const TzVector& v, bool exact) const
{
    const float a = v.x * cameraRight.x + v.y * cameraRight.y + v.z * cameraRight.z;
    const float b = v.x * cameraUp.x + v.y * cameraUp.y + v.z * cameraUp.z;
    const float l2 = a * a + b * b;
    const float ny = l2 > _sMath::EPSILON ? b / std::sqrt(l2) : 1.0f;
    // The clamp below matters for acos, as rounding can push the quotient just past 1.
    float c = a > 0.0f ? -ny : ny;
    if (c > 1.0f)
        c = 1.0f;
    if (c < -1.0f)
        c = -1.0f;
    if (exact)
        return _vlkTruncS32(std::acos(c) / kPOOL_ANGLE_TO_RADIAN);
    // A cheap replacement for acos: (1 - c) times a factor chosen by band. The factor 16384 is
    // exact at c = 1, 0 and -1 (0, 16384, 32768). For c = 0.5 the result is 11750 where acos gives
    // about 10922.
    const float m = std::fabs(c);
    const bool same = a * b > 0.0f;
    const float k = m > 0.9f   ? 16384.0f
                    : m > 0.8f ? (same ? 15000.0f : 21500.0f)
                    : m > 0.6f ? (same ? 14200.0f : 27000.0f)
                    : m > 0.4f ? (same ? 15000.0f : 23500.0f)
                    : m > 0.2f ? (same ? 15600.0f : 20000.0f)
                               : 16384.0f;
    return _vlkTruncS32((1.0f - c) * k);
}

// Reads 58 words of the record starting at word b; word 27 of the block is skipped. Switches such
// as vertexOrder, randomDirection, turnCorners and clampKeyColour are not among them, so a caller
// that needs them must set them before setUp() copies the spec.
VlmParticleSpec VlmReadParticleSpec(const VlkMomParamView& p, uint32_t b)
{
    VlmParticleSpec s;
    s.emitterShape = p.u32(b + 0);
    s.worldPosition = p.u32(b + 1);
    for (uint32_t i = 0; i < 3; ++i) {
        s.emitterCenter[i] = p.f32(b + 2 + i);
        s.boxSize[i] = p.f32(b + 7 + i);
    }
    s.cameraRelative = p.u32(b + 5);
    s.sphereRadius = p.f32(b + 6);
    s.widthMin = p.f32(b + 10);
    s.widthMax = p.f32(b + 11);
    s.heightMin = p.f32(b + 12);
    s.heightMax = p.f32(b + 13);
    s.keepAspect = p.u32(b + 14);
    s.scaleKeyOn = p.u32(b + 15);
    s.scaleKeys = VlmList::at(p, b + 16);
    s.scaleLoop = p.u32(b + 17);
    s.useLeafColor = p.u32(b + 18);
    s.blendMode = p.u32(b + 19);
    s.particleNum = p.s32(b + 20);
    s.emitInterval = p.f32(b + 21);
    s.emitNum = p.s32(b + 22);
    s.emitLimitMode = p.u32(b + 23);
    s.emitLimit = p.f32(b + 24);
    s.rotationMin = p.f32(b + 25);
    s.rotationMax = p.f32(b + 26);
    s.velocityMode = p.u32(b + 28);
    for (uint32_t i = 0; i < 6; ++i) {
        s.velocityRange[i] = p.f32(b + 29 + i);
        s.accelerationRange[i] = p.f32(b + 37 + i);
    }
    s.radialSpeedMin = p.f32(b + 35);
    s.radialSpeedMax = p.f32(b + 36);
    s.deleteMode = p.u32(b + 43);
    s.deleteLimit = p.f32(b + 44);
    s.preRunTime = p.f32(b + 45);
    s.colorKeys = VlmList::at(p, b + 46);
    s.colorLoop = p.u32(b + 47);
    s.patternOn = p.u32(b + 48);
    s.resourceIndex = p.s32(b + 49);
    s.surfaceIndex = p.s32(b + 50);
    s.patternFrameTime = p.f32(b + 51);
    s.patternLoop = p.u32(b + 52);
    s.patternDivision = p.s32(b + 53);
    s.patternStart = p.s32(b + 54);
    s.patternEnd = p.s32(b + 55);
    s.patternDirection = p.u32(b + 56);
    s.patternRandomStart = p.u32(b + 57);
    return s;
}

// Steps each active particle by drawStep and stores its vertex in the same pass, so the simulation
// advances only when this runs.
void VlmParticlePool::storeVertices(const _vlkLeafStatus* leaf, int32_t surfaceIndex,
                                    int32_t velocityRotation)
{
    const float dt = drawStep;
    const bool leafColoured = _spec.useLeafColor != 0;
    for (VlmParticle* p = activeHead; p; p = p->next) {
        float uv[4];
        stepPattern(*p, dt, uv);
        float sx, sy;
        stepScale(*p, dt, &sx, &sy);
        // Velocity is updated before position, as in preExec(), so the move already uses the new
        // speed; swapping them would make the pre-run and the frames follow different paths.
        p->velocity.x += dt * p->acceleration.x;
        p->velocity.y += dt * p->acceleration.y;
        p->velocity.z += dt * p->acceleration.z;
        p->position.x += dt * p->velocity.x;
        p->position.y += dt * p->velocity.y;
        p->position.z += dt * p->velocity.z;
        if (velocityRotation > 0)
            p->rotation = vector2Angle(p->velocity, velocityRotation == 1);
        checkDelete(*p, dt);
        // A particle that dies in this step still stores a vertex, with colour 0, and stays on the
        // active list until sweep().
        uint32_t colour = 0;
        if (!p->deleteFlag) {
            if (leafColoured) {
                colour = leafColour(leaf);
            } else {
                stepColourTime(*p, dt);
                colour = colourAt(p->colorTime);
            }
        }
        OvPrimitiveStoreParticleVertex(p->position.x, p->position.y, p->position.z,
                                       p->width * sx, p->height * sy, uv[0], uv[1], uv[2], uv[3],
                                       _sSerial::_sColor8{colour}, p->rotation, surfaceIndex);
    }
    // The step is spent: storing again before a new one is set draws the particles where they are
    // instead of moving them twice.
    drawStep = 0.0f;
}
