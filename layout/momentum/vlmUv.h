#pragma once
// The UV members (ids 300 to 303): each slides its leaf's texture coordinates, on a texture leaf
// the UV rectangle it draws with, on a model leaf the UV offset of one surface of its instance.
// Scroll by time (wrapped into one unit), swing, scroll by the camera's heading and pitch through
// two piecewise-linear curves, and the receiver of values that sending modules hand on. The leaf
// resets its rectangle and surface 0's offset every step, so shifts are recomputed and add up in
// chain order. Main thread only.
#include <cstdint>

#include "layout/momentum/VlmMotion.h"

// Adds (u, v) to the leaf's rectangle (kind 8) or to the surface's offset of its model instance.
void VlmApplyUvShift(_vlkLeafStatus* leaf, int32_t surface, float u, float v);

// The shift members' activity and application.
class VlmUvShift : public VlmMotionBase
{
public:
    using VlmMotionBase::VlmMotionBase;
    void Exec(ZrMatrix* matrix, float step) override;

    float _u = 0.0f, _v = 0.0f;
    int32_t _surface = 0;
};

// 300: [reference direction x, y, z][surface][-> u curve][-> v curve]; a curve is a counted
// list of segments [from degrees][to degrees][rate per degree]. An empty curve disables it.
class _vlmUvScrollByCameraDirection final : public VlmUvShift
{
public:
    static constexpr uint32_t kPARAM_WORDS = 6;
    static constexpr uint32_t kSEGMENT_WORDS = 3;
    static uint32_t GetId() { return 300; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmUvScrollByCameraDirection>(t, b, l);
    }
    _vlmUvScrollByCameraDirection(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    // The curve's value at `degrees` (the sum of the segments passed), negated for negative
    // degrees and wrapped once into 0..1; 0 where no segment holds it.
    static float CurveValue(const VlmList& curve, float degrees);

    VlmList _curveU, _curveV;
    TzVector _direction = {0, 0, 0, 0};
};

// 301: [u speed][v speed][surface][GT_COUNTER].
class _vlmUvScrollNormal final : public VlmUvShift
{
public:
    static constexpr uint32_t kPARAM_WORDS = 4;
    static uint32_t GetId() { return 301; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmUvScrollNormal>(t, b, l);
    }
    _vlmUvScrollNormal(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
};

// 302: [period][u end 1][u end 2][v end 1][v end 2][phase][GT_COUNTER]; surface 0.
class _vlmUvScrollSin final : public VlmUvShift
{
public:
    static constexpr uint32_t kPARAM_WORDS = 7;
    static uint32_t GetId() { return 302; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmUvScrollSin>(t, b, l);
    }
    _vlmUvScrollSin(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    VlmSwing _swing; // channels u, v
};

// 303: [surface][corners]. Receives values 0 to 3 in the step and applies them when it runs.
class _vlmUvSet final : public VlmMotionBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 2;
    static uint32_t GetId() { return 303; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmUvSet>(t, b, l);
    }
    using VlmMotionBase::VlmMotionBase;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void SetExternControlParam(uint32_t index, float value) override;
    void ClearExternControlParam() override;

    float _values[4] = {0, 0, 0, 0};
};
