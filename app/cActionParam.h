#pragma once
// Value actuators: small objects that hold one value (a float, a 3D or 2D vector, an 8-bit
// colour) and move it one step each time their owner calls update: linear ramps, ramps there and
// back, keyframe strips, dampers that chase another actuator, blends and interpolations between
// two others, a point travelling along a course path and a shot that slows down. The owner calls
// update once per frame on the main thread and then reads `value`. Until its first update an
// actuator holds what its creator put in `value`.
//
// The composites (dampers, interpolations, the blend) own their sources; a source belongs to one
// composite only.
#include <cstdint>
#include <memory>

#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sVector2d.h"
#include "engine/scene/math/sVector3d.h"

class cPathUtil;

class cActionParam
{
public:
    cActionParam() = default;
    cActionParam(const cActionParam&) = delete;
    cActionParam& operator=(const cActionParam&) = delete;
    virtual ~cActionParam() = default;

    virtual void update() = 0;
};

// ---- Value bases ----

class cActFloat : public cActionParam
{
public:
    float value = 0.0f;
};

class cActVector : public cActionParam
{
public:
    _sSerial::_sVector3d value = _sSerial::_sVector3d::zero;
};

class cActVector2d : public cActionParam
{
public:
    _sSerial::_sVector2d value = _sSerial::_sVector2d::zero;
};

class cActColor8 : public cActionParam
{
public:
    _sSerial::_sColor8 value = _sSerial::_sColor8::white;

    static int32_t clampStimulus(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : int32_t(v); }
};

// ---- Fixed values ----

class cActFloatFix : public cActFloat
{
public:
    void update() override {}
};

class cActVectorFix : public cActVector
{
public:
    void update() override {}
};

class cActVector2dFix : public cActVector2d
{
public:
    void update() override {}
};

class cActColor8Fix : public cActColor8
{
public:
    void update() override {}
};

// ---- Ramps ----

// start + (frame / duration) (end - start); duration 0 or less holds end. Without stopAtEnd the
// value runs on past end along the same line.
class cActFloatLinear : public cActFloat
{
public:
    int32_t duration = 0;
    float start = 0.0f;
    float end = 0.0f;
    int32_t frame = 0;
    bool stopAtEnd = false;

    void update() override;
};

class cActVectorLinear : public cActVector
{
public:
    int32_t duration = 0;
    _sSerial::_sVector3d start = _sSerial::_sVector3d::zero;
    _sSerial::_sVector3d end = _sSerial::_sVector3d::zero;
    int32_t frame = 0;
    bool stopAtEnd = false;

    void update() override;
};

// Each channel (alpha too) in integer steps from start to end; stops at end.
class cActColor8Linear : public cActColor8
{
public:
    int32_t duration = 0;
    _sSerial::_sColor8 startColor = _sSerial::_sColor8::white;
    _sSerial::_sColor8 endColor = _sSerial::_sColor8::white;
    int32_t frame = 0;

    void update() override;

    // clampStimulus(from + (to - from) frame / duration), the division truncating toward zero; to
    // for a duration of 0 or less.
    static int32_t fade(int32_t from, int32_t to, int32_t frame, int32_t duration);

protected:
    // Every channel faded by the same frame and duration.
    static _sSerial::_sColor8 fadeColor(const _sSerial::_sColor8& from,
                                        const _sSerial::_sColor8& to, int32_t frame,
                                        int32_t duration);
};

// From start to end in the first half of the duration and back in the second. A duration too
// short for a half of one frame (1) holds the end colour.
class cActColor8Linear2 : public cActColor8Linear
{
public:
    void update() override;
};

// start + (target - start) rate at every update.
class cActFloatRationalHoming : public cActFloat
{
public:
    float start = 0.0f;
    float target = 0.0f;
    float rate = 0.0f;

    void update() override;
};

// Keyframes: linear between the pair of consecutive nodes whose frames hold the current frame
// (the first such pair); outside every pair the value stays. Two nodes on one frame give the
// later node's value there.
class cActFloatStrip : public cActFloat
{
public:
    struct Node
    {
        int32_t frame;
        float value;
    };

    std::unique_ptr<Node[]> nodes;
    int32_t nodeCount = 0;
    int32_t frame = 0;

    ~cActFloatStrip() override { destroy(); }

    // count zeroed nodes in place of any earlier ones; none for a count of 0 or less.
    void create(int32_t count);
    // An index outside the nodes changes nothing.
    void setNode(int32_t index, int32_t nodeFrame, float nodeValue);
    void destroy();
    void update() override;
};

// ---- Composites ----

// Follows its source: the first update takes the source's value, later ones close factor of the
// gap each time.
class cActFloatDamper : public cActFloat
{
public:
    bool firstUpdate = true;
    std::unique_ptr<cActFloat> source;
    float factor = 1.0f;

    void update() override;
};

class cActVectorDamper : public cActVector
{
public:
    bool firstUpdate = true;
    std::unique_ptr<cActVector> source;
    float factor = 1.0f;

    void update() override;
};

// From the from-source's value to the to-source's over duration frames, both sources updated
// every frame.
class cActFloatInterpolate : public cActFloat
{
public:
    std::unique_ptr<cActFloat> from;
    std::unique_ptr<cActFloat> to;
    int32_t frame = 0;
    int32_t duration = 0;

    void update() override;
};

class cActVectorInterpolate : public cActVector
{
public:
    std::unique_ptr<cActVector> from;
    std::unique_ptr<cActVector> to;
    int32_t frame = 0;
    int32_t duration = 0;

    void update() override;
};

// first + (second - first) factor.
class cActVectorBlend : public cActVector
{
public:
    std::unique_ptr<cActVector> first;
    std::unique_ptr<cActVector> second;
    float factor = 0.5f;

    void update() override;
};

// ---- Motion ----

// A point travelling along a path by step positions per update, offset sideways, upward and
// along the path's tangent; it stops at either end. A path of fewer than two points moves
// nothing.
class cActVectorPath : public cActVector
{
public:
    const cPathUtil* path = nullptr; // not owned
    float position = 50.0f;          // fractional path position
    float step = 1.0f;
    _sSerial::_sVector3d offset = _sSerial::_sVector3d::zero; // side, up, along

    void update() override;
};

// A point that moves by its velocity each update while the velocity decays.
class cActVectorShoot : public cActVector
{
public:
    _sSerial::_sVector3d velocity = _sSerial::_sVector3d::zero;
    float decay = 0.0f;

    // From (x0, y0, z0) toward (x1, y1, z1) at speed; aimed at its own start it stays put.
    void initialize(float x0, float y0, float z0, float x1, float y1, float z1, float speed,
                    float decayFactor);
    void update() override;
};
