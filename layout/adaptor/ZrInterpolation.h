#pragma once
// Interpolation for the layout modules' paths: four stateless curves of a normalised parameter,
// forward-difference steppers of a quadratic Bezier curve at a fixed parameter step, and a key
// spline with per-key tension, continuity, bias and easing that is built once from its keys and
// then evaluated by time.
//
// The key spline accepts at least two keys with strictly increasing times; anything else leaves
// it empty (state 0), since equal neighbouring times would divide by zero and a single key has
// no segment. Evaluating an empty spline writes nothing: callers check GetState first.
#include <cstdint>

#include "layout/adaptor/ZrBase.h"
#include "layout/adaptor/ZrVector.h"

// s = 1 - t throughout.
// s^2 p0 + 2 t s p1 + t^2 p2
float ZrInterpolationBezier3(const float p[3], float t);
// s^3 p0 + 3 t s^2 p1 + 3 t^2 s p2 + t^3 p3
float ZrInterpolationBezier4(const float p[4], float t);
// p: start value, end value, start tangent, end tangent.
float ZrInterpolationHermite(const float p[4], float t);
// The quadratic through (0, p0), (1, p1), (2, p2), at x (also outside 0..2).
float ZrInterpolationNeville3(const float p[3], float x);

// Steps the quadratic Bezier of three values at t = start + k * step, two additions a step. The
// step never adapts; past t = 1 the curve simply continues.
class ZrInterpolationBezierAD3
{
public:
    float fValue = 0.0f;
    float fDiff1 = 0.0f; // B(t + step) - B(t)
    float fDiff2 = 0.0f; // constant second difference

    ZrInterpolationBezierAD3() = default;
    ZrInterpolationBezierAD3(const float p[3], float start, float step);

    ZrInterpolationBezierAD3* Create(const float p[3], float start, float step);
    // The current value; then advances one step.
    float Next();
};

// The same per coordinate x, y, z of three points.
class ZrInterpolationBezierAD3Point
{
public:
    TzVector vValue = {};
    TzVector vDiff1 = {};
    TzVector vDiff2 = {};
    TzVector vResult = {}; // what Next hands out; its w is not defined

    ZrInterpolationBezierAD3Point() = default;
    ZrInterpolationBezierAD3Point(const TzVector p[3], float start, float step);

    ZrInterpolationBezierAD3Point* Create(const TzVector p[3], float start, float step);
    // The current point (valid until the next call); then advances one step.
    TzVector* Next();
};

class ZrInterpolationKBSpline : public ZrBase
{
public:
    struct Key
    {
        float fTime;          // increasing from key to key
        float vPosition[3];   // x, y, z
        float vTangentIn[3];  // arriving at the key; computed by Create
        float vTangentOut[3]; // leaving the key; computed by Create
        float fTension;
        float fContinuity;
        float fBias;
        float fEaseTo;   // easing of the segment that ends at this key
        float fEaseFrom; // easing of the segment that starts at this key
    };
    static_assert(sizeof(Key) == 60);

    enum : int32_t { kSTATE_EMPTY = 0, kSTATE_CREATED = 1 };

    ZrInterpolationKBSpline() = default;
    ZrInterpolationKBSpline(const Key* keys, uint32_t count);
    ~ZrInterpolationKBSpline() override;
    ZrInterpolationKBSpline(const ZrInterpolationKBSpline&) = delete;
    ZrInterpolationKBSpline& operator=(const ZrInterpolationKBSpline&) = delete;

    // Time, position, tension, continuity, bias and easing; both tangents zero.
    static void SetKey(Key& key, float time, float x, float y, float z, float tension,
                       float continuity, float bias, float easeTo, float easeFrom);

    // Replaces the keys (the old ones are freed first) and computes the tangents. 1 when
    // created; 0, the spline left empty, when the keys cannot be allocated, fewer than two are
    // given, or their times do not strictly increase.
    int Create(const Key* keys, uint32_t count);
    // Recomputes every tangent of the stored keys as Create does; nothing on an empty spline.
    void calcPositionDerivs();

    // A negative time counts as 0 and one at or past the last key as the last time - 0.0001.
    void GetPosition(TzVector& result, float time) const; // x, y, z written; w untouched
    void GetPosition(float& x, float& y, float& z, float time) const;

    int32_t GetState() const { return nState; }
    int32_t GetKeyCount() const { return nKeys; }
    const Key* GetKeys() const { return pKeys; }
    // Back to the empty state; the keys are freed.
    ZrInterpolationKBSpline* Initialize();

    // The segment parameter u (0..1) eased by the start key's ease-from f and the end key's
    // ease-to g; u unchanged when f + g is 0.
    static float Ease(float u, float from, float to);

    // The tangent rules of Create for one key, exposed for callers that edit single keys.
    // Inner key: writes both tangents of key from its neighbours; a previous time above the
    // key's own (or the key's above the next) is taken as wrapped by the last key's time.
    void CompDeriv(const Key* prev, Key* key, const Key* next) const;
    void CompDerivFirst(Key* k0, const Key* k1, const Key* k2) const; // k0's outgoing tangent
    void CompDerivLast(const Key* a, const Key* b, Key* last) const;  // last's incoming tangent
    void CompDerivFirst2(Key* k0, const Key* k1) const;               // two keys: k0 outgoing
    void CompDerivLast2(const Key* k0, Key* k1) const;                // two keys: k1 incoming

private:
    void release();
    const Key* findSegmentEnd(float time) const;

    Key* pKeys = nullptr; // owned array
    int32_t nKeys = 0;
    int32_t nLast = -1; // nKeys - 1
    int32_t nState = kSTATE_EMPTY;
};
