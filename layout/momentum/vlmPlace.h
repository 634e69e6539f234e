#pragma once
// The placement members: each leaf of a batch runs its own instance and takes its place from its
// index in the batch and the batch's size: an angle of a fan (60), a point of a segment (61), or
// one location picked from a list (62). Main thread only.
#include <cstdint>
#include <vector>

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

// 63: [closed][spacing][up direction][-> vertices]; a vertex is [x, y, z][leaf count of the edge
// from it][facing on that edge: 1 along it, 2 and 3 turned +-90 degrees about the up vector].
class _vlmPlacePolygonShaped final : public VlmMotionBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 4;
    static constexpr uint32_t kVERTEX_WORDS = 5;
    struct Point
    {
        float x, y, z;
        int32_t count;
        uint32_t facing;
    };
    struct Quaternion
    {
        float x, y, z, w;
    };
    static uint32_t GetId() { return 63; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)
    {
        return VlkMomCreate<_vlmPlacePolygonShaped>(t, b, l);
    }
    using VlmMotionBase::VlmMotionBase;
    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;

    // The shortest arc from unit a to unit b; opposed vectors turn half about the fallback axis
    // (or one across a when there is none).
    static Quaternion _TwoVectors_to_Quaternion(const TzVector& a, const TzVector& b,
                                                const TzVector* fallback);
    // v turned about the unit axis by a 16-bit angle.
    static TzVector _ArbitraryRotation(const TzVector& v, const TzVector& axis, int32_t angle);
    // The leaf's rotation from the up vector and the edge vector.
    void _Establishment(const TzVector& up, const TzVector& edge);

    std::vector<Point> _points;
    TzVector _position = {0, 0, 0, 0};
    ZrRotation _rotation = {0, 0, 0};
    TzVector _reference = {0, 0, 0, 0}, _up = {0, 0, 0, 0};
};
