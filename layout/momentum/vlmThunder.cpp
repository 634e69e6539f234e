/*
 * Turns a parameter block into a strip of vertex pairs that is rebuilt on every running step. The
 * constructor checks the block and fixes the counts; the first call allocates the buffers and
 * fills in what stays the same for the window, namely point classes, colour sections and texture
 * coordinates. Each step then inverts the leaf matrix into _keySpace, recomputes the curve,
 * redraws the random values whose timer has run out, and writes the vertices, in that order, since
 * each stage reads what the one before left in the point array. Drawing waits for kBUILT, and the
 * end of the window frees the buffers, whose null pointers stop later stages.
 */
#include "layout/momentum/vlmThunder.h"

#include <cmath>
#include <new>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/scene/math/sMath.h"
#include "engine/scene/math/sRandom.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvEnv.h"
#include "layout/adaptor/OvMatrix.h"
#include "layout/adaptor/OvObject3D.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrUtility.h"
#include "layout/momentum/VlmList.h"

namespace vlmthunder {
namespace {

constexpr uint32_t kKEY_WORDS = 14;
constexpr uint32_t kCLASS_FLOATS = 11;
constexpr uint32_t kKEY_LIST = 12;
// These zero records stand in for data that does not resolve, so readers need no null test of
// their own. Points keep a pointer to their class for the whole window, which is why this one has
// static storage.
const float kNO_CLASS[kCLASS_FLOATS] = {};
const uint32_t kNO_KEY[kKEY_WORDS] = {};

float random01()
{
    return _sRandom::getRandMT_F32();
}

// v +- r with one draw.
float spread(float value, float range)
{
    // With a draw of 0.75, a value of 2 and a range of 4 this gives 2 + 0.5 * 4 = 4.
    return value + (2.0f * random01() - 1.0f) * range;
}

// The unit vector of v, or (0, 1, 0) when it is too short to have a direction.
TzVector unitOr(const TzVector& v)
{
    const float l2 = v.x * v.x + v.y * v.y + v.z * v.z;
    // The comparison is on the squared length and is negated so that a vector holding a NaN also
    // takes the fallback.
    if (!(l2 > _sMath::EPSILON))
        return TzVector{0.0f, 1.0f, 0.0f, 0.0f};
    const float inverse = 1.0f / std::sqrt(l2);
    return TzVector{v.x * inverse, v.y * inverse, v.z * inverse, 0.0f};
}

OvColorReal colourOf(const float* c)
{
    // Red, green, blue and alpha, each followed by its range.
    return OvColorReal{c[3], c[5], c[7], c[9]};
}
OvColorReal rangeOf(const float* c)
{
    return OvColorReal{c[4], c[6], c[8], c[10]};
}

} // namespace
} // namespace vlmthunder

using namespace vlmthunder;

_vlkMomBase* _vlmThunder::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmThunder>(trunk, branch, leaf);
}

const float* _vlmThunder::pointClassData(uint32_t index) const
{
    // A missing class gives the zero record: no jitter, and a black colour with zero alpha.
    const float* data = VlmRef::at(param(), 7 + index).data().as<float>(kCLASS_FLOATS);
    return data ? data : kNO_CLASS;
}

float _vlmThunder::positionInterval() const
{
    // A missing record counts as an interval of 0, which ExecCalling1st takes as "draw once".
    const float* i = VlmRef::at(param(), 10).data().as<float>(2);
    return i ? i[0] : 0.0f;
}

float _vlmThunder::colorInterval() const
{
    const float* i = VlmRef::at(param(), 10).data().as<float>(2);
    return i ? i[1] : 0.0f;
}

_vlmThunder::_vlmThunder(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf)
    : _vlkMomBase(trunk, branch, leaf)
{
    _stateBits |= kDRAW;
    ZrMatrixInit(&_keySpace);
    const VlkMomParamView& p = param();
    const uint32_t segments = p.u32(0);
    // A segment count of 0 gives one point, and 0xFFFFFFFF wraps to 0 points; the test below
    // refuses both. At least two points are needed later, where the curve step divides by the
    // point count less one and the first point looks ahead to point 1.
    _pointNum = segments + 1;
    // A ribbon past a frame's vertex budget could never be drawn whole.
    if (_pointNum <= 1 || segments > kMAX_SEGMENTS) {
        invalidate();
        return;
    }
    _pointNumF = float(_pointNum);
    _keyNum = VlmList::at(p, kKEY_LIST).count();
    if (_keyNum <= 1) {
        invalidate();
        return;
    }
    _positionTimer = _colorTimer = 0.0f;
    _blendMode = p.u32(4);
    _groupNum = p.u32(2);
    // No group: the points per group cannot be counted.
    if (_groupNum == 0) {
        invalidate();
        return;
    }
    // The division rounds down and the last group takes what is left. 10 segments in 3 groups give
    // a length of 3: two groups of 3 segments, then one of 4.
    _groupLength = (_pointNum - 1) / _groupNum;
    _cameraOffsetOn = p.f32(1) != 0.0f ? 1u : 0u;
    // More groups than segments: each point becomes a group of its own. 4 segments in 9 groups end
    // up as 5 groups of length 1.
    if (_groupLength == 0) {
        _groupNum = _pointNum;
        _groupLength = 1;
    }
    for (uint32_t k = 0; k < 3; ++k) {
        const float* c = pointClassData(k);
        ColorSet& set = _colors[k];
        set.base = colourOf(c);
        set.range = rangeOf(c);
        // The range is clipped before it is tested, so a channel that has no room to vary, such as
        // a base of 1 with a range of 0.2, ends with range 0 and does not by itself set the random
        // bit. The bits for start, middle and end are adjacent, so the shift by k picks the right
        // one.
        _ClipColorTolerance(&set.range, &set.base);
        set.current = set.base;
        if (set.range.r != 0.0f || set.range.g != 0.0f || set.range.b != 0.0f
            || set.range.a != 0.0f)
            _state |= kSTART_RANDOM << k;
    }
    const float* w = VlmRef::at(p, 6).data().as<float>(2);
    _width = w ? w[0] : 0.0f;
    _widthRange = w ? w[1] : 0.0f;
    if (_widthRange != 0.0f)
        _state |= kWIDTH_RANDOM;
}

void _vlmThunder::invalidate()
{
    _invalid = true;
    _state |= kSTATE_FAILED;
}

_vlmThunder::~_vlmThunder()
{
    if (!(_state & kRELEASED))
        freeBuffers();
}

// Resetting the pointers makes a second call harmless, and the refresh and draw methods test them
// to see whether there is anything to work on.
void _vlmThunder::freeBuffers()
{
    delete[] _pVertices;
    delete[] _pPoints;
    delete[] _pKeyPositions;
    delete[] _pKeys;
    _pVertices = nullptr;
    _pPoints = nullptr;
    _pKeyPositions = nullptr;
    _pKeys = nullptr;
}

void _vlmThunder::_release()
{
    freeBuffers();
    _state |= kRELEASED;
}

void _vlmThunder::_ClipColorTolerance(OvColorReal* range, const OvColorReal* base)
{
    // The four channels are walked as an array, which relies on r, g, b and a lying next to each
    // other in that order.
    float* r = &range->r;
    const float* b = &base->r;
    for (int i = 0; i < 4; ++i) {
        // For a base from 0 to 1 the two limits keep base - range and base + range inside 0 to 1.
        // A base of 0.8 with a range of 0.5 passes the first test and is cut to 0.2 by the second.
        if (r[i] > b[i])
            r[i] = b[i];
        if (b[i] + r[i] > 1.0f)
            r[i] = 1.0f - b[i];
    }
}

void _vlmThunder::_SetRandomColor(OvColorReal* out, const OvColorReal* base,
                                  const OvColorReal* range)
{
    // Each channel takes one draw, alpha first and red last. Changing the order of these lines
    // would change the colours a given random sequence produces.
    out->a = spread(base->a, range->a);
    out->b = spread(base->b, range->b);
    out->g = spread(base->g, range->g);
    out->r = spread(base->r, range->r);
}

void _vlmThunder::ExecCalling1st(ZrMatrix* matrix, float)
{
    if (IsFailed())
        return;
    // A restarted window allocates again: the earlier run's buffers go first.
    freeBuffers();
    // kBUILT is cleared so that nothing is drawn from the new, still empty vertices before the
    // first _Refresh. The interval bits are decided again below.
    _state &= ~(kRELEASED | kBUILT | kPOSITION_INTERVAL | kCOLOR_INTERVAL);
    _positionTimer = _colorTimer = 0.0f;
    // The arrays start zeroed, and a failed allocation gives null instead of throwing. The four
    // are tested together, and _release gives back those that did succeed.
    _pKeys = new (std::nothrow) ZrInterpolationKBSpline::Key[_keyNum]();
    _pKeyPositions = new (std::nothrow) TzVector[_keyNum]();
    _pPoints = new (std::nothrow) Point[_pointNum]();
    _pVertices = new (std::nothrow) OvTextureVertex[size_t(_pointNum) * 2]();
    if (!_pKeys || !_pKeyPositions || !_pPoints || !_pVertices) {
        _release();
        _state |= kSTATE_FAILED;
        return;
    }
    const uint32_t* sections = VlmRef::at(param(), 11).data().as<uint32_t>(2);
    _startSectionNum = sections ? sections[0] : 0;
    _endSectionNum = sections ? sections[1] : 0;
    _startSection = float(_startSectionNum);
    _endSection = float(_endSectionNum);
    _groupRepeat = float(param().s32(3));

    const float* classes[3] = {pointClassData(0), pointClassData(1), pointClassData(2)};
    // With 11 points and an end section of 3 this is 7, so points 7 to 10 are in the end section:
    // point 7 still has the middle colour and three steps bring point 10 to the end colour. An end
    // section of as many points as the ribbon has, or more, wraps to a huge number and no point
    // falls in it.
    const uint32_t endFrom = _pointNum - _endSectionNum - 1; // unsigned, as the data means it
    for (uint32_t i = 0; i < _pointNum; ++i) {
        Point& point = _pPoints[i];
        point.pointClass = i == 0 ? classes[0] : i + 1 == _pointNum ? classes[2] : classes[1];
        // The start section is tested first, so it wins where the two sections overlap.
        point.section = i < _startSectionNum ? -1 : i >= endFrom ? 1 : 0;
        // A fixed width is set here once; a random one is left to _RefreshPolyLine.
        if (!(_state & kWIDTH_RANDOM))
            point.halfWidth = _width;
    }
    // Texture coordinates group by group; the last group takes the rest of the points.
    uint32_t first = 0;
    for (uint32_t g = 0; first < _pointNum; ++g) {
        const bool last = g + 1 >= _groupNum;
        const uint32_t n = last ? _pointNum - first : _groupLength;
        // A group that is not the last shares the first point of the next one when drawn, so its v
        // is spread over _groupLength steps: a length of 4 and a span of 1 give 0, 0.25, 0.5,
        // 0.75, and the draw sets the shared point to 1. The last group has no next point and
        // reaches the span on its own last one.
        const float dv = last ? (n > 1 ? _groupRepeat / float(n - 1) : 0.0f)
                              : _groupRepeat / float(_groupLength);
        float v = 0.0f;
        for (uint32_t k = 0; k < n; ++k, v += dv) {
            OvTextureVertex* pair = &_pVertices[2 * (first + k)];
            pair[0].u = 0.0f;
            pair[1].u = 1.0f;
            pair[0].v = pair[1].v = v;
        }
        first += n;
    }

    // This must come before the first _RefreshCenterPos, which uses _keySpace to bring keys into
    // the leaf's space.
    if (matrix)
        ZrMatrixInvert(&_keySpace, matrix);
    // Without a positive interval the jitter is drawn here, once for the window. Otherwise only
    // the bit is set, and the timer of 0 makes the first ExecCallingNow draw it. The negated test
    // sends a NaN to the first case.
    if (!(positionInterval() > 0.0f))
        _RefreshCenterPos(matrix, 1);
    else
        _state |= kPOSITION_INTERVAL;
    if (!(colorInterval() > 0.0f))
        _RefreshPolyLine();
    else
        _state |= kCOLOR_INTERVAL;
}

// The jittered key positions are kept in _pKeyPositions in their own spaces. With redraw 0 they
// are reused, but still converted again, since the leaf or the followed node may have moved since
// the last step.
void _vlmThunder::_RefreshCenterPos(const ZrMatrix* matrix, uint32_t redraw)
{
    if (!_pKeys)
        return;
    const VlmList keys = VlmList::at(param(), kKEY_LIST);
    ZrMatrix leaf;
    if (matrix)
        leaf = *matrix;
    else
        ZrMatrixInit(&leaf);
    OvObject3D* model = _pBranchStatus ? _pBranchStatus->coordObject : nullptr;
    for (uint32_t k = 0; k < _keyNum; ++k) {
        const uint32_t* words = keys.item<uint32_t>(k, vlmthunder::kKEY_WORDS);
        if (!words)
            words = kNO_KEY;
        auto f = [words](uint32_t i) { return VlmWordFloat(words, i); };
        TzVector& K = _pKeyPositions[k];
        if (redraw) {
            K = TzVector{f(3), f(5), f(7), 0.0f};
            // A key without any range uses no random numbers. Otherwise all three are drawn, and z
            // takes the first one and x the last.
            if (f(4) != 0.0f || f(6) != 0.0f || f(8) != 0.0f) {
                const float r1 = random01(), r2 = random01(), r3 = random01();
                K.x += (2.0f * r3 - 1.0f) * f(4);
                K.y += (2.0f * r2 - 1.0f) * f(6);
                K.z += (2.0f * r1 - 1.0f) * f(8);
            }
        }
        // P starts as the key itself, so a key in the leaf's space, or one whose node cannot be
        // found, goes on unconverted.
        TzVector P = K;
        switch (int32_t(words[1])) {
        case 1:
            ZrMatrixCalcPoint(&P, &_keySpace, &K);
            break;
        // Only the leaf's position is added, not its rotation, so the offset runs along the world
        // axes. The sum is a world point and goes back through _keySpace like the case above.
        case 2: {
            TzVector t;
            ZrMatrixGetTranslate(&t, &leaf);
            const TzVector w{t.x + K.x, t.y + K.y, t.z + K.z, 0.0f};
            ZrMatrixCalcPoint(&P, &_keySpace, &w);
            break;
        }
        case -1: {
            ZrMatrix node;
            if (model && model->GetNodeConverted(&node, &leaf, int32_t(words[2]))) {
                TzVector w;
                // The key goes from the node's space to the world and from there to the leaf's
                // space.
                ZrMatrixCalcPoint(&w, &node, &K);
                ZrMatrixCalcPoint(&P, &_keySpace, &w);
            }
            break;
        }
        default: // 0, and spaces the data does not define: the leaf's space
            break;
        }
        ZrInterpolationKBSpline::SetKey(_pKeys[k], f(0), P.x, P.y, P.z, f(9), f(10), f(11),
                                        f(12), f(13));
    }
    _spline.Create(_pKeys, _keyNum);
    float t = 0.0f;
    const float step = 1.0f / (_pointNumF - 1.0f);
    for (uint32_t i = 0; i < _pointNum; ++i) {
        if (i > 0) {
            t += step;
            // The steps are added up, so rounding could carry the last point slightly past 1.
            if (t > 1.0f)
                t = 1.0f;
        }
        _spline.GetPosition(_pPoints[i].base, t);
    }
    // The middle of the curve is the point from which _Refresh measures the direction to the
    // camera.
    if (_cameraOffsetOn)
        _spline.GetPosition(_center, 0.5f);
}

void _vlmThunder::_RefreshPolyLine()
{
    if (!_pPoints)
        return;
    for (uint32_t k = 0; k < 3; ++k) {
        // A class without a range keeps the current colour the constructor set to its base.
        if (_state & (kSTART_RANDOM << k))
            _SetRandomColor(&_colors[k].current, &_colors[k].base, &_colors[k].range);
    }
    const OvColorReal& s = _colors[0].current;
    const OvColorReal& m = _colors[1].current;
    const OvColorReal& e = _colors[2].current;
    // A section of no points is never walked: its step stays 0 rather than a division by 0.
    const float d1 = _startSectionNum ? _startSection : 1.0f;
    const float d2 = _endSectionNum ? _endSection : 1.0f;
    // Each step is the colour difference over the points of its section. A channel going from 0 to
    // 0.9 over a start section of 3 moves by 0.3: points 0 to 2 get 0, 0.3 and 0.6, and point 3
    // gets 0.9.
    const OvColorReal step1{(m.r - s.r) / d1, (m.g - s.g) / d1, (m.b - s.b) / d1, (m.a - s.a) / d1};
    const OvColorReal step2{(e.r - m.r) / d2, (e.g - m.g) / d2, (e.b - m.b) / d2, (e.a - m.a) / d2};
    OvColorReal col = s;
    for (uint32_t i = 0; i < _pointNum; ++i) {
        Point& point = _pPoints[i];
        if (_state & kWIDTH_RANDOM)
            point.halfWidth = spread(_width, _widthRange);
        const float* jitter = point.pointClass ? point.pointClass : kNO_CLASS;
        if (jitter[0] != 0.0f || jitter[1] != 0.0f || jitter[2] != 0.0f) {
            const float r1 = random01(), r2 = random01(), r3 = random01();
            point.offset = TzVector{(2.0f * r3 - 1.0f) * jitter[0], (2.0f * r2 - 1.0f) * jitter[1],
                                    (2.0f * r1 - 1.0f) * jitter[2], 0.0f};
        } else {
            point.offset = TzVector{0.0f, 0.0f, 0.0f, 0.0f};
        }
        // The colour is stored before the step is added, so the first point has exactly the start
        // colour. Middle points add nothing and carry the colour on.
        point.color = col;
        point.packed = _vlkPackColorUnit(col.r, col.g, col.b, col.a);
        const OvColorReal* d = point.section < 0 ? &step1 : point.section > 0 ? &step2 : nullptr;
        if (d) {
            col.r += d->r;
            col.g += d->g;
            col.b += d->b;
            col.a += d->a;
        }
    }
}

void _vlmThunder::ExecCallingNow(ZrMatrix* matrix, float step)
{
    if (IsFailed() || !_pPoints)
        return;
    if (matrix)
        ZrMatrixInvert(&_keySpace, matrix);
    if (_state & kPOSITION_INTERVAL) {
        // With an interval of 0.5 and steps of 0.2 the timer runs 0.3, 0.1, -0.1 and the fourth
        // call draws again. The timer is set afresh, not added to, so the overshoot is dropped.
        if (_positionTimer <= 0.0f) {
            _RefreshCenterPos(matrix, 1);
            _positionTimer = positionInterval();
        } else {
            _RefreshCenterPos(matrix, 0);
        }
        _positionTimer -= step;
    } else {
        _RefreshCenterPos(matrix, 0);
    }
    // Nothing is done between draws here: offsets, widths and colours stay in the points and do
    // not depend on the matrix.
    if (_state & kCOLOR_INTERVAL) {
        if (_colorTimer <= 0.0f) {
            _RefreshPolyLine();
            _colorTimer = colorInterval();
        }
        _colorTimer -= step;
    }
    // A step of 0 keeps the vertices of the last build, but the first call of a window builds them
    // even then.
    if ((_state & kBUILT) && step == 0.0f)
        return;
    _state |= kBUILT;
    _Refresh(matrix);
}

void _vlmThunder::_Refresh(const ZrMatrix*)
{
    if (!_pPoints || !_pVertices)
        return;
    const OvCamera* camera = g_pEnv ? g_pEnv->GetCurrentCamera() : nullptr;
    TzVector eye{0.0f, 0.0f, 0.0f, 0.0f}, target{0.0f, 0.0f, 0.0f, 0.0f};
    // Without a camera both points stay at the origin, the view direction has no length, and
    // unitOr supplies the y axis.
    if (camera) {
        camera->GetPosition(&eye);
        camera->GetTarget(&target);
    }
    const TzVector look{target.x - eye.x, target.y - eye.y, target.z - eye.z, 0.0f};
    TzVector turned;
    ZrMatrixCalcVector(&turned, &_keySpace, &look);
    const TzVector E = unitOr(turned);
    // The ribbon is shifted along the unit vector from the curve's middle to the eye. With the
    // middle at the origin, the eye at (0, 0, 10) and a distance of 2, the shift is (0, 0, 2).
    if (_cameraOffsetOn) {
        TzVector local;
        ZrMatrixCalcPoint(&local, &_keySpace, &eye);
        const TzVector towards = unitOr(
            TzVector{local.x - _center.x, local.y - _center.y, local.z - _center.z, 0.0f});
        const float d = param().f32(1);
        _cameraShift = TzVector{towards.x * d, towards.y * d, towards.z * d, 0.0f};
    }
    const bool tinted = _pLeafStatus && (_pLeafStatus->flags & _vlkLeafStatus::kFLAG_COLOR_CHANGED);
    const COLOR_BLEND_MODE blend = COLOR_BLEND_MODE(param().s32(5));
    for (uint32_t i = 0; i < _pointNum; ++i) {
        Point& point = _pPoints[i];
        point.position = TzVector{point.base.x + point.offset.x, point.base.y + point.offset.y,
                                  point.base.z + point.offset.z, 0.0f};
    }
    for (uint32_t i = 0; i < _pointNum; ++i) {
        const Point& point = _pPoints[i];
        const TzVector& from = i > 0 ? _pPoints[i - 1].position : point.position;
        // The first point has no predecessor and takes its direction towards point 1; the others
        // look back along the ribbon.
        const TzVector& to = i > 0 ? point.position : _pPoints[1].base;
        const TzVector G{to.x - from.x, to.y - from.y, to.z - from.z, 0.0f};
        // The cross product of view and ribbon direction is at right angles to both, which turns
        // the flat side to the camera: a view along z and a ribbon along x give a side along y.
        // Where the ribbon runs straight along the view the product vanishes and the y axis is
        // used.
        const TzVector side = unitOr(TzVector{E.y * G.z - E.z * G.y, E.z * G.x - E.x * G.z,
                                              E.x * G.y - E.y * G.x, 0.0f});
        const TzVector H{side.x * point.halfWidth, side.y * point.halfWidth,
                         side.z * point.halfWidth, 0.0f};
        _sSerial::_sColor8 packed{point.packed};
        // The tint starts from the point's unpacked colour each time, so it does not build up from
        // step to step. Blending can leave channels negative, and these are clipped before
        // packing.
        if (tinted) {
            OvColorReal c = point.color;
            SetColor(&c, blend, &_pLeafStatus->color, &point.color);
            _vlkColorRealClipUnderZero(&c);
            packed.color = _vlkPackColorUnit(c.r, c.g, c.b, c.a);
        }
        OvTextureVertex* pair = &_pVertices[2 * i];
        pair[0].x = point.position.x + H.x;
        pair[0].y = point.position.y + H.y;
        pair[0].z = point.position.z + H.z;
        pair[1].x = point.position.x - H.x;
        pair[1].y = point.position.y - H.y;
        pair[1].z = point.position.z - H.z;
        pair[0].colour = pair[1].colour = packed;
    }
}

void _vlmThunder::DrawCallingNow(ZrMatrix*, float)
{
    if (IsFailed() || !_pVertices || !_pLeafStatus || !(_state & kBUILT))
        return;
    if (_pLeafStatus->kind != _vlkLeafStatus::kKIND_QUAD)
        return;
    OvTexture* texture = _pLeafStatus->texture;
    if (!texture)
        return;
    uint32_t surface = uint32_t(_pLeafStatus->textureSurface);
    const _sSerial::_sSceneDatabase* database = texture->GetSceneDatabase();
    // Without a database the count is 0, and every group after the first uses surface 0.
    const uint32_t surfaces = database ? uint32_t(int32_t(database->getTextureNumber())) : 0u;
    if (_cameraOffsetOn) {
        OvMatrixPush();
        OvMatrixTranslate(&_cameraShift);
    }
    OvPrimitiveBegin();
    OvPrimitiveSetType(kOV_PRIMITIVE_POLYGON3D, 1);
    OvPrimitiveSetTextureFilterMode(1);
    uint32_t first = 0;
    uint32_t remaining = _pointNum;
    for (uint32_t g = 0; g < _groupNum; ++g) {
        OvPrimitiveSetTexture(texture, int32_t(surface));
        OvPrimitiveSetBlendMode(OvBlendMode(_blendMode & 0xFFu));
        const bool last = g + 1 == _groupNum;
        // A group's strip also takes the first point of the next group, so that neighbours meet
        // without a gap: a length of 3 gives 8 vertices, for 4 points.
        const uint32_t c = last ? 2 * remaining : 2 * _groupLength + 2;
        OvTextureVertex* strip = &_pVertices[2 * first];
        // The shared pair ends one strip with v at the full span and begins the next with v at 0,
        // so both ends are written again for each group.
        strip[0].v = strip[1].v = 0.0f;
        strip[c - 2].v = strip[c - 1].v = _groupRepeat;
        OvPrimitiveSetTextureVertex(strip, int32_t(c), int32_t(c), nullptr);
        // The surfaces go round: with 3 of them and a start at 1 the groups take 1, 2, 0, 1.
        surface = surface + 1 < surfaces ? surface + 1 : 0u;
        first += _groupLength;
        remaining -= _groupLength;
    }
    OvPrimitiveEnd();
    // The pop depends on the same flag as the push above, which keeps the matrix stack balanced.
    if (_cameraOffsetOn)
        OvMatrixPop();
}

void _vlmThunder::ExecCallingAfter(ZrMatrix*, float)
{
    if (!(_state & kRELEASED))
        _release();
}
