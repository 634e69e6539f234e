#include "layout/momentum/vlmSparklingTail.h"

#include "engine/scene/math/sRandom.h"
#include "layout/VldRecords.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/ZrUtility.h"

namespace vlmsparklingtail {
namespace {

constexpr float kPAUSE = 1e-4f;
constexpr int32_t kCOORDINATE_TRUNK = 1;
constexpr int32_t kCOORDINATE_BRANCH = 2;

} // namespace
} // namespace vlmsparklingtail

_vlkMomBase* _vlmSparklingTail::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                      _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmSparklingTail>(trunk, branch, leaf);
}

_vlmSparklingTail::_vlmSparklingTail(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                     _vlkLeafStatus* leaf)
    : _vlkMomBase(trunk, branch, leaf)
{
    _stateBits |= kDRAW;
    if (VlmParticlePool::ScaleKeysMissing(readSpec()))
        _state |= kSTATE_FAILED;
}

VlmParticleSpec _vlmSparklingTail::readSpec() const
{
    const VlkMomParamView& p = param();
    VlmParticleSpec s;
    s.widthMin = p.f32(8);
    s.widthMax = p.f32(9);
    s.heightMin = p.f32(10);
    s.heightMax = p.f32(11);
    s.keepAspect = p.u32(12);
    s.scaleKeyOn = p.u32(13);
    s.scaleKeys = VlmList::at(p, 14);
    s.scaleLoop = p.u32(15);
    s.useLeafColor = p.u32(16);
    s.blendMode = p.u32(17);
    s.particleNum = p.s32(18);
    s.emitLimitMode = p.u32(19);
    s.emitLimit = p.f32(20);
    s.rotationMin = p.f32(21);
    s.rotationMax = p.f32(22);
    s.velocityMode = p.u32(24);
    for (uint32_t i = 0; i < 6; ++i) {
        s.velocityRange[i] = p.f32(25 + i);
        s.accelerationRange[i] = p.f32(33 + i);
    }
    s.radialSpeedMin = p.f32(31);
    s.radialSpeedMax = p.f32(32);
    s.deleteMode = p.u32(39);
    s.deleteLimit = p.f32(40);
    s.colorKeys = VlmList::at(p, 41);
    s.colorLoop = p.u32(42);
    s.patternOn = p.u32(43);
    s.resourceIndex = p.s32(44);
    s.surfaceIndex = p.s32(45);
    s.patternFrameTime = p.f32(46);
    s.patternLoop = p.u32(47);
    s.patternDivision = p.s32(48);
    s.patternStart = p.s32(49);
    s.patternEnd = p.s32(50);
    s.patternDirection = p.u32(51);
    s.patternRandomStart = p.u32(52);
    s.clampKeyColour = true;
    s.vertexOrder = true;
    s.scaleOnAnyNonZero = true;
    return s;
}

void _vlmSparklingTail::ExecCalling1st(ZrMatrix*, float)
{
    if (IsFailed())
        return;
    const uint32_t mode = param().u32(0);
    historyLength = mode == 0 ? 2u : mode == 1 ? 3u : mode == 2 ? 5u : 0u;
    const uint32_t resources = _pLeafControl ? _pLeafControl->list[VLD_RESOURCE_LIST_A].num : 0u;
    texture = _pLeafStatus ? _pLeafStatus->GetTexturePtr() : nullptr;
    const VlmParticleSpec spec = readSpec();
    if (historyLength == 0 || !texture || !pool.setUp(spec, resources, kMAX_PARTICLES)) {
        pool.release();
        _state |= kSTATE_FAILED;
        return;
    }
    blendMode = spec.blendMode;
    // No entry that no frame wrote is ever taken by a curve.
    for (TzVector& h : history)
        h = TzVector{0, 0, 0, 0};
    historyFilled = 0;
    keyTimes[0] = 0.0f;
    keyTimes[1] = 1.0f / 5.0f;
    for (uint32_t i = 2; i < kMAX_HISTORY; ++i)
        keyTimes[i] = keyTimes[i - 1] + keyTimes[1];
}

void _vlmSparklingTail::_GetNodeWorldPos(TzVector* result, const ZrMatrix* matrix) const
{
    const VlkMomParamView& p = param();
    const int32_t node = p.s32(4);
    const TzVector offset{p.f32(5), p.f32(6), p.f32(7), 0.0f};
    const OvObject3D* model = _pBranchStatus ? _pBranchStatus->coordObject : nullptr;
    if (model && node >= 0) {
        const _vldBranchControl* record = _pBranchStatus->branchData;
        ZrMatrix base = _sSerial::_sMatrix44::unit;
        const int32_t kind = record ? record->coordinateMode : 0;
        if (kind == vlmsparklingtail::kCOORDINATE_TRUNK && _pTrunkStatus)
            base = _pTrunkStatus->coordMatrix;
        else if (kind == vlmsparklingtail::kCOORDINATE_BRANCH && matrix)
            base = *matrix;
        ZrMatrix nodeMatrix;
        if (model->GetNodeConverted(&nodeMatrix, &base, node)) {
            TzVector t, turned;
            ZrMatrixGetTranslate(&t, &nodeMatrix);
            ZrMatrixCalcVector(&turned, &nodeMatrix, &offset);
            *result = TzVector{t.x + turned.x, t.y + turned.y, t.z + turned.z, 0.0f};
            return;
        }
    }
    TzVector t{0, 0, 0, 0};
    if (matrix)
        ZrMatrixGetTranslate(&t, matrix);
    *result = TzVector{t.x + offset.x, t.y + offset.y, t.z + offset.z, 0.0f};
}

uint32_t _vlmSparklingTail::drawCount() const
{
    const int64_t lo = param().s32(2), hi = param().s32(3);
    if (lo < 0)
        return 0;
    // A maximum below the minimum: the minimum, as the random count could not be drawn.
    if (hi <= lo)
        return uint32_t(lo);
    const uint64_t span = uint64_t(hi - lo) + 1u;
    return uint32_t(uint64_t(lo) + uint64_t(_sRandom::getRandMT_U32()) % span);
}

void _vlmSparklingTail::ExecCallingNow(ZrMatrix* matrix, float step)
{
    if (IsFailed() || !pool.size())
        return;
    pool.drawStep = step;
    const bool paused = !(step >= vlmsparklingtail::kPAUSE);
    if (paused && zeroStepDone)
        return;
    if (!paused)
        zeroStepDone = 0;
    emitElapsed += step;
    if (emitElapsed < param().f32(1))
        return;
    const uint32_t n = historyLength;
    if (!paused)
        for (uint32_t i = n - 1; i > 0; --i)
            history[i] = history[i - 1];
    _GetNodeWorldPos(&history[0], matrix);
    if (historyFilled < n)
        ++historyFilled;

    const VlmParticleSpec& spec = pool.spec();
    const bool limited = (spec.emitLimitMode == 2 && emitElapsed >= spec.emitLimit)
                         || (spec.emitLimitMode == 1
                             && pool.emitCount >= _vlkTruncS32(spec.emitLimit));
    if (!limited) {
        const uint32_t c = paused ? 1u : drawCount();
        const uint32_t mode = param().u32(0);
        const bool curve = historyFilled >= n && mode != 0;
        if (c > 0 && curve && mode == 1)
            bezier.Create(history, 0.0f, 0.5f / float(c));
        if (c > 0 && curve && mode == 2) {
            for (uint32_t i = 0; i < kMAX_HISTORY; ++i)
                ZrInterpolationKBSpline::SetKey(pointKeys[i], keyTimes[i], history[i].x,
                                                history[i].y, history[i].z, 0, 0, 0, 0, 0);
            pointSpline.Create(pointKeys, kMAX_HISTORY);
        }
        const float d = c > 0 ? keyTimes[1] / float(c) : 0.0f;
        float t = 0.0f;
        for (uint32_t i = 0; i < c; ++i) {
            VlmParticle* p = pool.takeIdle();
            if (!p)
                break; // every later attempt would be lost as well
            TzVector point;
            if (historyFilled <= 1) {
                point = history[0];
            } else if (!curve) {
                const float f = float(i) / float(c);
                point = TzVector{(1 - f) * history[0].x + f * history[1].x,
                                 (1 - f) * history[0].y + f * history[1].y,
                                 (1 - f) * history[0].z + f * history[1].z, 0.0f};
            } else if (mode == 1) {
                point = *bezier.Next();
                point.w = 0.0f;
            } else {
                pointSpline.GetPosition(point, t);
                point.w = 0.0f;
                t += d;
            }
            pool.createParticleAt(*p, point);
            if (historyFilled <= 1)
                break; // a single particle at the point
        }
    }
    if (paused)
        zeroStepDone = 1;
    if (param().s32(23) > 0)
        pool.cameraAxes();
    pool.sweep();
}

void _vlmSparklingTail::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (IsFailed() || !pool.active())
        return;
    // The particles hold world positions.
    if (matrix)
        *matrix = _sSerial::_sMatrix44::unit;
    const int32_t surface = pool.spec().surfaceIndex;
    OvPrimitiveBegin();
    OvPrimitiveSetType(kOV_PRIMITIVE_PARTICLE, 1);
    OvPrimitiveSetTexture(texture, surface);
    OvPrimitiveSetBlendMode(OvBlendMode(blendMode));
    OvPrimitiveBeginParticleVertex();
    pool.storeVertices(_pLeafStatus, surface, param().s32(23));
    OvPrimitiveEndParticleVertex();
    OvPrimitiveEnd();
}

// ---- _ElementCtrl ----

void _ElementCtrl::_InitElement()
{
    span = endElement - startElement;
    active = span > 0 ? 1 : 0;
    for (int i = 0; i < 4; ++i) {
        deltaValue[i] = 0.0f;
        currentValue[i] = startValue[i];
    }
    remaining = float(span);
    lastStep = 0.0f;
}

void _ElementCtrl::_CalcCurElemnt(int32_t element, float step)
{
    if (!active)
        return;
    if (element > endElement) {
        for (int i = 0; i < 4; ++i)
            currentValue[i] = endValue[i];
        active = 0;
        return;
    }
    if (element <= startElement)
        return;
    remaining -= lastStep;
    lastStep = step;
    // span > 0 while active.
    const float f = (float(span) - remaining) / float(span);
    for (int i = 0; i < 4; ++i) {
        deltaValue[i] = (endValue[i] - startValue[i]) * f;
        currentValue[i] = startValue[i] + deltaValue[i];
    }
}
