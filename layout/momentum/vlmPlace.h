#pragma once
// The placement members: each leaf of a batch runs its own instance and takes its place from its
// index in the batch and the batch's size: an angle of a fan (60), a point of a segment (61), or
// one location picked from a list (62). Main thread only.
#include <cstdint>

#include "layout/adaptor/ZrMatrix.h"
#include "layout/momentum/VlmMotion.h"

// 60: [axis][start angle][end angle][radius][orient]; angles in 16-bit units.
class _vlmPlaceFanShaped final : public VlmMotionBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 5;
    static uint32_t GetId() { return 60; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmPlaceFanShaped>(t, b, l);
    }
    using VlmMotionBase::VlmMotionBase;
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    int32_t _angle = 0;
};

// 61: [first point x, y, z][last point x, y, z].
class _vlmPlaceLineShaped final : public VlmMotionBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 6;
    static uint32_t GetId() { return 61; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmPlaceLineShaped>(t, b, l);
    }
    using VlmMotionBase::VlmMotionBase;
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    TzVector _offset = {0, 0, 0, 0};
};

// 62: [-> locations][selection]; a location is [translation x, y, z][rotation x, y, z degrees]
// [scale x, y, z]. Selection 0 by the batch index, 1 and 2 the table keyed by the module's or
// the branch's clock, 3 the Mersenne Twister, 4 the same every step.
class _vlmPlaceSelectLocation final : public VlmMotionBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 2;
    static constexpr uint32_t kLOCATION_WORDS = 9;
    static uint32_t GetId() { return 62; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmPlaceSelectLocation>(t, b, l);
    }
    _vlmPlaceSelectLocation(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l);
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void Exec(ZrMatrix* matrix, float step) override;

    // The location's index by the selection (the Mersenne Twister when `mersenne`).
    uint32_t _SetRandomParam(bool mersenne) const;

    VlmList _locations;
    uint32_t _index = 0;
    ZrMatrix _location;

private:
    void build();
};
