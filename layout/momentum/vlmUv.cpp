/*
 * Moves a leaf's texture coordinates each step. The three shift members work in two stages:
 * ExecCallingNow works out a shift from the camera or the clock and keeps it in _u and _v, then
 * the shared VlmUvShift::Exec adds it to the leaf while the member is active. The fourth member
 * gathers values sent from outside and adds them to the leaf itself. All of them add to what the
 * leaf already holds and never overwrite it, so several members can act on one leaf.
 */
#include "layout/momentum/vlmUv.h"

#include <cmath>

#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvObject3D.h"

void VlmApplyUvShift(_vlkLeafStatus* leaf, int32_t surface, float u, float v)
{
    if (!leaf)
        return;
    // Both corners move by the same amount, so the rectangle slides without changing size. The
    // surface index plays no part here.
    if (leaf->kind == _vlkLeafStatus::kKIND_QUAD) {
        leaf->uvRect[0] += u;
        leaf->uvRect[1] += v;
        leaf->uvRect[2] += u;
        leaf->uvRect[3] += v;
        return;
    }
    // Sets other than 0 and 1 are ignored by the instance.
    if (leaf->object)
        leaf->object->AddUvOffset(surface, u, v);
}

void VlmUvShift::Exec(ZrMatrix*, float)
{
    if (active())
        VlmApplyUvShift(_pLeafStatus, _surface, _u, _v);
}

// ---- 300 ----

_vlmUvScrollByCameraDirection::_vlmUvScrollByCameraDirection(_vlkTrunkStatus* t,
                                                             _vlkBranchStatus* b, _vlkLeafStatus* l)
    : VlmUvShift(t, b, l)
{
    _surface = param().s32(3);
    _curveU = VlmList::at(param(), 4);
    _curveV = VlmList::at(param(), 5);
    if (_curveU.count() == 0 || _curveV.count() == 0)
        disableForGood();
}

void _vlmUvScrollByCameraDirection::ExecCalling1st(ZrMatrix*, float)
{
    _direction = {param().f32(0), param().f32(1), param().f32(2), 0.0f};
    setActive();
}

float _vlmUvScrollByCameraDirection::CurveValue(const VlmList& curve, float degrees)
{
    // The search runs on the magnitude and the sign returns at the end, so a curve lists only
    // degrees from 0 up. With segments [0, 90, 0.01] and [90, 180, 0.005], -100 degrees gives 0.9
    // + 10 * 0.005 = 0.95, negated to -0.95 and wrapped to 0.05.
    const float h = std::fabs(degrees);
    float sum = 0.0f;
    bool found = false;
    for (uint32_t i = 0; i < curve.count(); ++i) {
        const float* s = curve.item<float>(i, kSEGMENT_WORDS);
        if (!s)
            continue;
        // Both ends are inclusive, so a shared boundary belongs to the earlier segment. Segments
        // must be listed in ascending order, since those passed over add their full span to the
        // sum.
        if (s[0] <= h && h <= s[1]) {
            sum += (h - s[0]) * s[2];
            found = true;
            break;
        }
        sum += (s[1] - s[0]) * s[2];
    }
    if (!found)
        return 0.0f;
    // One unit is added or taken off once only, so a sum of 2.5 comes out as 1.5.
    float value = degrees < 0.0f ? -sum : sum;
    if (value < 0.0f)
        value += 1.0f;
    else if (value > 1.0f)
        value -= 1.0f;
    return value;
}

void _vlmUvScrollByCameraDirection::ExecCallingNow(ZrMatrix*, float)
{
    const OvCamera* camera = g_pEnv ? g_pEnv->GetCurrentCamera() : nullptr;
    const _sCamera* engine = camera ? camera->GetEngineCamera() : nullptr;
    // Without a camera the last _u and _v stay, and Exec goes on applying them.
    if (disabled() || !engine)
        return;
    // View to world: the transpose of the view's rotation.
    ZrMatrix turn;
    // The loop below writes only the 3 x 3 part; the other elements keep what this sets.
    ZrMatrixInit(&turn);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            turn.m[c][r] = engine->mView.m[r][c];
    TzVector d;
    ZrMatrixCalcVector(&d, &turn, &_direction);
    ZrRotation angles;
    _vlkVectorToRotation(&angles, d.x, d.y, d.z);
    // A full turn is 65536 units. Angles past half a turn are folded to the signed side, so 49152
    // becomes -16384, which is -90 degrees.
    auto degrees = [](int32_t a) {
        if (a > 32768)
            a -= 65536;
        else if (a < -32768)
            a += 65536;
        return float(a) * 0.0054931640625f;
    };
    _u = CurveValue(_curveU, degrees(angles.y));
    _v = CurveValue(_curveV, degrees(angles.x));
}

// ---- 301 ----

_vlmUvScrollNormal::_vlmUvScrollNormal(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    : VlmUvShift(t, b, l)
{
    _surface = param().s32(2);
    _counter = param().u32(3);
}

void _vlmUvScrollNormal::ExecCalling1st(ZrMatrix*, float)
{
    setActive();
}

void _vlmUvScrollNormal::ExecCallingNow(ZrMatrix*, float)
{
    // The shift comes from the total time, not from a running sum, so no rounding error builds up.
    // At t = 2.5 a speed of 0.5 gives 1.25, wrapped to 0.25; a speed of -0.5 gives -0.25, as fmod
    // keeps the sign.
    const float t = clock();
    // fmod of an infinite product is NaN: such a shift counts as none.
    _u = vlm::finite(std::fmod(t * param().f32(0), 1.0f));
    _v = vlm::finite(std::fmod(t * param().f32(1), 1.0f));
}

// ---- 302 ----

_vlmUvScrollSin::_vlmUvScrollSin(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    : VlmUvShift(t, b, l)
{
    _counter = param().u32(6);
}

void _vlmUvScrollSin::ExecCalling1st(ZrMatrix*, float)
{
    const VlkMomParamView& p = param();
    _swing.rate = vlm::sinRate(p.f32(0));
    _swing.phase = p.f32(5);
    _swing.setEnds(0, p.f32(1), p.f32(2));
    _swing.setEnds(1, p.f32(3), p.f32(4));
    setActive();
}

void _vlmUvScrollSin::ExecCallingNow(ZrMatrix*, float)
{
    // Only channels 0 and 1 were given ends, and only they are read.
    float v[3];
    _swing.value(clock(), v);
    _u = v[0];
    _v = v[1];
}

// ---- 303 ----

void _vlmUvSet::ExecCallingNow(ZrMatrix*, float)
{
    if (!_pLeafStatus)
        return;
    const bool corners = param().u32(1) != 0;
    // In corner mode each value moves one edge, so the rectangle can stretch as well as slide. Any
    // other case uses values 0 and 1 as a plain shift and ignores 2 and 3.
    if (corners && _pLeafStatus->kind == _vlkLeafStatus::kKIND_QUAD) {
        for (int i = 0; i < 4; ++i)
            _pLeafStatus->uvRect[i] += _values[i];
        return;
    }
    VlmApplyUvShift(_pLeafStatus, param().s32(0), _values[0], _values[1]);
}

void _vlmUvSet::SetExternControlParam(uint32_t index, float value)
{
    // Values add up, so several senders can contribute before the member runs. Indices past 3 are
    // dropped.
    if (index < 4)
        _values[index] += value;
}

// ExecCallingNow leaves the sums in place, so without this call they would carry on into later
// steps.
void _vlmUvSet::ClearExternControlParam()
{
    for (float& v : _values)
        v = 0.0f;
}
