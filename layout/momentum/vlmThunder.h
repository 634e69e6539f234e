#pragma once
// Module 600: a lightning bolt, a textured camera-facing ribbon along a key spline through two
// or more keys (in the leaf's space, world space, relative to the leaf's position or to a node
// of the branch's coordinate model), each key shaken by a random jitter. Every point of the
// ribbon gets a random sideways offset and width and a colour graded from a start over a middle
// to an end colour; jitter and per-point values are drawn once or again at fixed intervals,
// which makes the bolt flicker. The ribbon is cut into groups: over each the texture's v runs
// once and each takes the next surface of the texture. The whole bolt can be moved toward the
// camera by a fixed distance.
//
// Parameter block (words): 0 segments, 1 camera offset, 2 groups, 3 v span of a group, 4 blend
// mode, 5 leaf colour blend (0 multiply, 1 add, 2 subtract), then value records of 6 the width
// (width, range), 7 to 9 the start, middle and end point classes (jitter x, y, z; red, green,
// blue, alpha each with a range), 10 the intervals (position, colour), 11 the colour sections
// (u32 start, end), and 12 the key list (time, space, node, x, x range, y, y range, z, z range,
// tension, continuity, bias, ease to, ease from).
//
// Bounds: fewer than 2 points or 2 keys, 0 groups or more than kMAX_SEGMENTS segments set the
// error bit (nothing is drawn); a key space outside -1 to 2 counts as 0; an interval that is not
// positive (not a number too) draws once. Main thread only.
#include <cstdint>

#include "layout/VlkMomBase.h"
#include "layout/adaptor/OvPrimitive.h"
#include "layout/adaptor/ZrInterpolation.h"

class _vlmThunder : public _vlkMomBase
{
public:
    static constexpr uint32_t kPARAM_WORDS = 13;
    // Two vertices a point: the longest ribbon one frame's vertex budget holds.
    static constexpr uint32_t kMAX_SEGMENTS = 4096;
    enum : uint32_t {
        kBUILT = 0x1,
        kSTART_RANDOM = 0x2,
        kMIDDLE_RANDOM = 0x4,
        kEND_RANDOM = 0x8,
        kWIDTH_RANDOM = 0x10,
        kPOSITION_INTERVAL = 0x20,
        kCOLOR_INTERVAL = 0x40,
        kRELEASED = kSTATE_ENDED,
    };
    static uint32_t GetId() { return 600; }
    static _vlkMomBase* SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                              _vlkLeafStatus* leaf);

    struct ColorSet
    {
        OvColorReal current;
        OvColorReal base;
        OvColorReal range;
    };
    struct Point
    {
        TzVector base;
        TzVector offset;
        TzVector position;
        const float* pointClass; // 11 floats: jitter x, y, z, then colour and range pairs
        float halfWidth;
        OvColorReal color;
        int32_t section; // -1 start, 0 middle, 1 end
        uint32_t packed; // color as the vertices take it, kept by the colour stage
    };

    _vlmThunder(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf);
    ~_vlmThunder() override;

    void ExecCalling1st(ZrMatrix* matrix, float step) override;
    void ExecCallingNow(ZrMatrix* matrix, float step) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;
    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    static void _ClipColorTolerance(OvColorReal* range, const OvColorReal* base);
    static void _SetRandomColor(OvColorReal* out, const OvColorReal* base,
                                const OvColorReal* range);
    void _RefreshCenterPos(const ZrMatrix* matrix, uint32_t redraw);
    void _RefreshPolyLine();
    void _Refresh(const ZrMatrix* matrix);
    void _release();

    bool IsFailed() const { return _invalid || (_state & kSTATE_FAILED) != 0; }

    uint32_t _blendMode = 0;
    ZrInterpolationKBSpline _spline;
    ZrInterpolationKBSpline::Key* _pKeys = nullptr;
    uint32_t _keyNum = 0;
    TzVector* _pKeyPositions = nullptr;
    OvTextureVertex* _pVertices = nullptr;
    Point* _pPoints = nullptr;
    uint32_t _pointNum = 0;
    float _pointNumF = 0.0f;
    float _width = 0.0f;
    float _widthRange = 0.0f;
    ColorSet _colors[3] = {};
    ZrMatrix _keySpace;
    uint32_t _groupNum = 0;
    uint32_t _groupLength = 0;
    uint32_t _cameraOffsetOn = 0;
    TzVector _center{};
    TzVector _cameraShift{};
    float _positionTimer = 0.0f;
    float _colorTimer = 0.0f;
    float _startSection = 0.0f;
    float _endSection = 0.0f;
    float _groupRepeat = 0.0f;

private:
    void freeBuffers();
    const float* pointClassData(uint32_t index) const;
    float positionInterval() const;
    float colorInterval() const;
    void invalidate();
    uint32_t _startSectionNum = 0;
    uint32_t _endSectionNum = 0;
    // A block that cannot make a ribbon: kept apart from the state word, whose failed bit a
    // restart clears, so that the module stays without effect.
    bool _invalid = false;
};
