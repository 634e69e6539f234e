#pragma once
// The value-motion engine: the kinds every animating family shares (Normal, Add, Accel, their
// random forms, Sin, RandomSin, Goal, AddGoal, RandomGoal), written once over a family that says
// what differs. A family is a small traits class:
//
//     struct Family {
//         static constexpr uint32_t kTAIL_WORDS[2]   words after a kind's own fields, plain / random
//         static constexpr float kNEUTRAL            the value that changes nothing (scale 1)
//         static constexpr bool kADD_INTEGRATES      Add sums frame steps instead of v * t
//         static constexpr bool kACCEL_INTEGRATES    Accel sums frame steps (no has-run test)
//         static constexpr bool kNORMAL_IN_EXEC      Normal computes v * dt when it applies
//         static constexpr bool kGOAL_POSITIONS      goal items carry position kind and node
//         static constexpr bool kGOAL_RESTARTS       Goal reloads its list at every window entry
//         static constexpr bool kDISABLED_GOAL_APPLIES  a disabled Goal keeps its last value
//         static constexpr bool kANGLES              values are degrees kept as 16-bit angles
//         static constexpr bool kUNIFORM             random members may draw one value for x, y, z
//         static constexpr bool kTRANS_TYPE          records end in TRANS_VEC_TYPE, draw argument
//         static void apply(VlmMotionBase&, ZrMatrix*)  the result onto the leaf's matrix
//     };
//
// and a member class is one line over a kind:
//
//     class _vlmRotateAdd final : public VlmAdd<VlmRotateFamily> {
//     public:
//         VLM_MOTION_CLASS(_vlmRotateAdd, VlmAdd<VlmRotateFamily>, 21)
//     };
//
// Values are three channels (x, y, z). Degrees become 16-bit angles through B(v), the truncated
// v * 182.04445; an angle family keeps the angles as integers so that integrated steps truncate
// one at a time. Bits of the inherited state word: active (28), disabled (30); has-run is bit 0,
// exec-off bit 0 of the plain kinds and bit 1 of the random ones. Main thread only.
#include <cstdint>

#include "layout/VlkMomBase.h"
#include "layout/adaptor/ZrMatrix.h"
#include "layout/adaptor/ZrUtility.h"
#include "layout/adaptor/ZrVector.h"
#include "layout/momentum/VlmList.h"

// ---- shared arithmetic ----
namespace vlm {

constexpr uint32_t kACTIVE = 0x10000000u;
constexpr uint32_t kDISABLED = 0x40000000u;
constexpr uint32_t kHAS_RUN = 0x01u;
constexpr uint32_t kEXEC_OFF_PLAIN = 0x01u;
constexpr uint32_t kEXEC_OFF_RANDOM = 0x02u;
constexpr float kANGLE_TO_RADIAN = 9.58738e-05f;

// Degrees as a 16-bit angle (65536 a turn), truncated.
inline int32_t angle(float degrees)
{
    return _vlkDegreeToAngle(degrees);
}
// Degrees per time unit of a swing; a period of 0 or not finite gives 0 (the value holds at its
// phase instead of taking an infinite rate).
float sinRate(float period);
// sin of the swing angle (t * rate + phase) quantised to the 65536-step circle.
float sinSwing(float t, float rate, float phase);
// The goal weight of a segment of duration d with r left: interpolation 0 linear, 1 sine ease,
// 2 power ease by the exponent; any other 0.
float goalWeight(int32_t interpolation, int32_t direction, float d, float r, float exponent);
// A duration or time from data: negative or not finite counts as 0.
inline float duration(float value)
{
    return value > 0.0f && value <= 3.402823466e38f ? value : 0.0f;
}
inline float finite(float value)
{
    return value - value == 0.0f ? value : 0.0f;
}

// The random source of a member: table keys from the module's or the branch's clock plus the
// leaf's batch index (0, 1), the Mersenne Twister (2, 3), or nothing (every value 0).
struct Random
{
    int32_t source = 0;
    uint32_t base = 0;
    // Takes the key base for one set of draws.
    void begin(const _vlkMomBase& module);
    // min + (max - min) * r with the key base + offset.
    float draw(float min, float max, uint32_t offset) const;
};

} // namespace vlm

// ---- the engine's state and application, common to every kind ----
class VlmMotionBase : public _vlkMomBase
{
public:
    VlmMotionBase(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l) : _vlkMomBase(t, b, l)
    {}

    void initializeState(float time) override;
    void ExecCallingAfter(ZrMatrix* matrix, float step) override;

    bool active() const { return (_state & vlm::kACTIVE) != 0; }
    bool disabled() const { return (_state & vlm::kDISABLED) != 0; }
    bool hasRun() const { return (_state & vlm::kHAS_RUN) != 0; }
    void setActive() { _state |= vlm::kACTIVE; }
    void setHasRun() { _state |= vlm::kHAS_RUN; }
    void setDisabled() { _state |= vlm::kDISABLED; }
    // Disabled for good: a record that gives nothing to do stays disabled after a restart.
    void disableForGood()
    {
        _emptyDisabled = true;
        setDisabled();
    }
    float clock() const { return GetGTCounter(GT_COUNTER(_counter)); }

    // The result: a vector (translate, scale) or, for an angle family, a rotation.
    float _result[3] = {0.0f, 0.0f, 0.0f};
    ZrRotation _rotation = {0, 0, 0};
    uint32_t _counter = 0; // GT_COUNTER of the record
    uint32_t _type = 0;    // TRANS_VEC_TYPE of the record (translate family)
    int32_t _drawArg = 0;
    uint32_t _execOff = 0; // the kind's exec-off bit, when set
    bool _uniform = false;
    bool _emptyDisabled = false;

protected:
    // The record's tail from word `at` on: the application type and draw argument (draw-side
    // types set exec-off and the draw bit), or the uniform switch of a random member.
    void readTail(uint32_t at, bool transType, bool uniform, uint32_t execOffBit);
    bool execOff() const { return _execOff != 0 && (_state & _execOff) != 0; }
};

template <class F>
class VlmMotion : public VlmMotionBase
{
public:
    VlmMotion(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l) : VlmMotionBase(t, b, l)
    {
        for (float& r : _result)
            r = F::kNEUTRAL;
    }

    // result = v, or the angles B(v).
    void set(const float v[3])
    {
        if constexpr (F::kANGLES)
            _rotation = {vlm::angle(v[0]), vlm::angle(v[1]), vlm::angle(v[2])};
        else
            for (int i = 0; i < 3; ++i)
                _result[i] = v[i];
    }
    // result += v, or the angles += B(v) (wrapping: angles are never reduced).
    void add(const float v[3])
    {
        if constexpr (F::kANGLES) {
            _rotation.x = _vlkWrapAdd(_rotation.x, vlm::angle(v[0]));
            _rotation.y = _vlkWrapAdd(_rotation.y, vlm::angle(v[1]));
            _rotation.z = _vlkWrapAdd(_rotation.z, vlm::angle(v[2]));
        } else {
            for (int i = 0; i < 3; ++i)
                _result[i] += v[i];
        }
    }
    void apply(ZrMatrix* matrix) { F::apply(*this, matrix); }

    void Exec(ZrMatrix* matrix, float) override
    {
        if (active() && !execOff())
            apply(matrix);
    }
    void Draw(ZrMatrix* matrix, float) override
    {
        if constexpr (F::kTRANS_TYPE) {
            if (!active())
                return;
            const TzVector v = {_result[0], _result[1], _result[2], 0.0f};
            CalcTranslateVectorDraw(matrix, TRANS_VEC_TYPE(_type), &v, _drawArg);
        }
    }

protected:
    void tail(uint32_t at, bool random)
    {
        readTail(at, F::kTRANS_TYPE, F::kUNIFORM && random,
                 random ? vlm::kEXEC_OFF_RANDOM : vlm::kEXEC_OFF_PLAIN);
    }
    // Three values drawn z, y, x with keys base + 2, + 1, + 0 from (min[3], max[3]) words at
    // `at`; uniform: one from the x range for all three.
    void drawVector(vlm::Random& random, uint32_t at, float out[3])
    {
        random.begin(*this);
        const VlkMomParamView& p = param();
        if (_uniform) {
            out[0] = out[1] = out[2] = random.draw(p.f32(at), p.f32(at + 3), 0);
            return;
        }
        for (int i = 2; i >= 0; --i)
            out[i] = random.draw(p.f32(at + uint32_t(i)), p.f32(at + 3 + uint32_t(i)), uint32_t(i));
    }
};

// ---- the first eight kinds ----

// Normal: v * dt of the frame (an offset, a tilt or factors applied afresh every frame).
template <class F>
class VlmNormal : public VlmMotion<F>
{
    using B = VlmMotion<F>;

public:
    static constexpr uint32_t kPARAM_WORDS = 3 + F::kTAIL_WORDS[0];
    VlmNormal(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l) : B(t, b, l)
    {
        B::tail(3, false);
    }
    void ExecCalling1st(ZrMatrix*, float) override { B::setActive(); }
    void ExecCallingNow(ZrMatrix*, float step) override
    {
        if constexpr (!F::kNORMAL_IN_EXEC)
            compute(step);
    }
    void Exec(ZrMatrix* matrix, float step) override
    {
        if (!B::active() || B::execOff())
            return;
        if constexpr (F::kNORMAL_IN_EXEC)
            compute(step);
        B::apply(matrix);
    }

private:
    void compute(float step)
    {
        const VlkMomParamView& p = B::param();
        const float v[3] = {step * p.f32(0), step * p.f32(1), step * p.f32(2)};
        B::set(v);
    }
};

// Add: the neutral value plus v * t, or (integrating families) the start angle plus the sum of
// the frames' truncated steps.
template <class F>
class VlmAdd : public VlmMotion<F>
{
    using B = VlmMotion<F>;

public:
    static constexpr uint32_t kPARAM_WORDS = 4 + F::kTAIL_WORDS[0];
    VlmAdd(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l) : B(t, b, l)
    {
        B::_counter = B::param().u32(3);
        B::tail(4, false);
    }
    void ExecCalling1st(ZrMatrix*, float) override
    {
        if constexpr (F::kADD_INTEGRATES)
            setAt(B::clock());
        B::setActive();
    }
    void ExecCallingNow(ZrMatrix*, float step) override
    {
        if constexpr (F::kADD_INTEGRATES) {
            if (B::hasRun()) {
                const VlkMomParamView& p = B::param();
                const float v[3] = {step * p.f32(0), step * p.f32(1), step * p.f32(2)};
                B::add(v);
            }
            B::setHasRun();
        } else {
            setAt(B::clock());
        }
    }

private:
    void setAt(float t)
    {
        const VlkMomParamView& p = B::param();
        float v[3];
        for (uint32_t i = 0; i < 3; ++i)
            v[i] = F::kNEUTRAL + t * p.f32(i);
        B::set(v);
    }
};

// The pending step of an accelerated value: what its clock gains from t to t + dt.
inline float VlmAccelStep(float t, float step, float a)
{
    return ((t + step) * (t + step) - t * t) * 0.5f * a;
}

// Accel: the neutral value plus a t^2 / 2, or (integrating families) the sum of the pending
// steps, each frame's step added in the next.
template <class F>
class VlmAccel : public VlmMotion<F>
{
    using B = VlmMotion<F>;

public:
    static constexpr uint32_t kPARAM_WORDS = 4 + F::kTAIL_WORDS[0];
    VlmAccel(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l) : B(t, b, l)
    {
        B::_counter = B::param().u32(3);
        B::tail(4, false);
    }
    void ExecCalling1st(ZrMatrix*, float) override
    {
        if constexpr (F::kACCEL_INTEGRATES) {
            if (B::_counter != 0)
                setAt(B::clock());
        }
        B::setActive();
    }
    void ExecCallingNow(ZrMatrix*, float step) override
    {
        const VlkMomParamView& p = B::param();
        if constexpr (F::kACCEL_INTEGRATES) {
            B::add(_pending);
            const float t = B::clock();
            for (uint32_t i = 0; i < 3; ++i)
                _pending[i] = VlmAccelStep(t, step, p.f32(i));
        } else {
            setAt(B::clock());
        }
    }

    float _pending[3] = {0.0f, 0.0f, 0.0f};

private:
    void setAt(float t)
    {
        const VlkMomParamView& p = B::param();
        float v[3];
        for (uint32_t i = 0; i < 3; ++i)
            v[i] = F::kNEUTRAL + 0.5f * t * t * p.f32(i);
        B::set(v);
    }
};

// RandomNormal: a drawn vector times dt.
template <class F>
class VlmRandomNormal : public VlmMotion<F>
{
    using B = VlmMotion<F>;

public:
    static constexpr uint32_t kPARAM_WORDS = 7 + F::kTAIL_WORDS[1];
    VlmRandomNormal(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l) : B(t, b, l)
    {
        _random.source = B::param().s32(6);
        B::tail(7, true);
    }
    void ExecCalling1st(ZrMatrix*, float) override
    {
        B::drawVector(_random, 0, _drawn);
        B::setActive();
    }
    void ExecCallingNow(ZrMatrix*, float step) override
    {
        if (_random.source == 3 && step != 0.0f && B::hasRun())
            B::drawVector(_random, 0, _drawn);
        const float v[3] = {step * _drawn[0], step * _drawn[1], step * _drawn[2]};
        B::set(v);
        B::setHasRun();
    }

    vlm::Random _random;
    float _drawn[3] = {0.0f, 0.0f, 0.0f};
};

// RandomAdd: the neutral value plus a drawn v * t, integrated from the second call on.
template <class F>
class VlmRandomAdd : public VlmMotion<F>
{
    using B = VlmMotion<F>;

public:
    static constexpr uint32_t kPARAM_WORDS = 8 + F::kTAIL_WORDS[1];
    VlmRandomAdd(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l) : B(t, b, l)
    {
        _random.source = B::param().s32(6);
        B::_counter = B::param().u32(7);
        B::tail(8, true);
    }
    void ExecCalling1st(ZrMatrix*, float) override
    {
        B::drawVector(_random, 0, _drawn);
        const float t = B::clock();
        float v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = F::kNEUTRAL + t * _drawn[i];
        B::set(v);
        B::setActive();
    }
    void ExecCallingNow(ZrMatrix*, float step) override
    {
        if (B::hasRun()) {
            if (_random.source == 3 && step != 0.0f)
                B::drawVector(_random, 0, _drawn);
            const float v[3] = {step * _drawn[0], step * _drawn[1], step * _drawn[2]};
            B::add(v);
        }
        B::setHasRun();
    }

    vlm::Random _random;
    float _drawn[3] = {0.0f, 0.0f, 0.0f};
};

// RandomAccel: a drawn acceleration integrated through the pending step.
template <class F>
class VlmRandomAccel : public VlmMotion<F>
{
    using B = VlmMotion<F>;

public:
    static constexpr uint32_t kPARAM_WORDS = 8 + F::kTAIL_WORDS[1];
    VlmRandomAccel(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l) : B(t, b, l)
    {
        _random.source = B::param().s32(6);
        B::_counter = B::param().u32(7);
        B::tail(8, true);
    }
    void ExecCalling1st(ZrMatrix*, float) override
    {
        B::drawVector(_random, 0, _drawn);
        if (B::_counter != 0) {
            const float t = B::clock();
            float v[3];
            for (int i = 0; i < 3; ++i)
                v[i] = F::kNEUTRAL + 0.5f * t * t * _drawn[i];
            B::set(v);
        }
        B::setActive();
    }
    void ExecCallingNow(ZrMatrix*, float step) override
    {
        if (B::hasRun()) {
            if (_random.source == 3 && step != 0.0f)
                B::drawVector(_random, 0, _drawn);
            B::add(_pending);
        }
        const float t = B::clock();
        for (int i = 0; i < 3; ++i)
            _pending[i] = VlmAccelStep(t, step, _drawn[i]);
        B::setHasRun();
    }

    vlm::Random _random;
    float _drawn[3] = {0.0f, 0.0f, 0.0f};
    float _pending[3] = {0.0f, 0.0f, 0.0f};
};

// A swing: rate, centre and amplitude of each channel.
struct VlmSwing
{
    float rate = 0.0f;
    float phase = 0.0f;
    float centre[3] = {0.0f, 0.0f, 0.0f};
    float amplitude[3] = {0.0f, 0.0f, 0.0f};

    void setEnds(uint32_t axis, float a, float b);
    // centre + sin * amplitude per channel at t.
    void value(float t, float out[3]) const;
};

// Sin: each channel swings between its two ends.
template <class F>
class VlmSin : public VlmMotion<F>
{
    using B = VlmMotion<F>;

public:
    static constexpr uint32_t kPARAM_WORDS = 9 + F::kTAIL_WORDS[0];
    VlmSin(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l) : B(t, b, l)
    {
        B::_counter = B::param().u32(8);
        B::tail(9, false);
    }
    void ExecCalling1st(ZrMatrix*, float) override
    {
        const VlkMomParamView& p = B::param();
        _swing.rate = vlm::sinRate(p.f32(0));
        _swing.phase = p.f32(7);
        for (uint32_t i = 0; i < 3; ++i)
            _swing.setEnds(i, p.f32(1 + 2 * i), p.f32(2 + 2 * i));
        B::setActive();
    }
    void ExecCallingNow(ZrMatrix*, float) override
    {
        float v[3];
        _swing.value(B::clock(), v);
        B::set(v);
    }

    VlmSwing _swing;
};

// RandomSin: every value of Sin drawn from its range.
template <class F>
class VlmRandomSin : public VlmMotion<F>
{
    using B = VlmMotion<F>;

public:
    static constexpr uint32_t kPARAM_WORDS = 18 + F::kTAIL_WORDS[1];
    VlmRandomSin(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l) : B(t, b, l)
    {
        _random.source = B::param().s32(16);
        B::_counter = B::param().u32(17);
        B::tail(18, true);
    }
    void ExecCalling1st(ZrMatrix*, float) override
    {
        drawAll();
        compute();
        B::setActive();
    }
    void ExecCallingNow(ZrMatrix*, float step) override
    {
        if (B::hasRun()) {
            if (_random.source == 3 && step != 0.0f)
                drawAll();
            compute();
        }
        B::setHasRun();
    }

    vlm::Random _random;
    VlmSwing _swing;

private:
    float pair(uint32_t value, uint32_t key)
    {
        const VlkMomParamView& p = B::param();
        return _random.draw(p.f32(2 * value), p.f32(2 * value + 1), key);
    }
    // Values of the record, in pairs: 0 period, 1 x end A, 2 x end B, 3 y A, 4 y B, 5 z A, 6 z B,
    // 7 phase.
    void drawAll()
    {
        _random.begin(*this);
        _swing.rate = vlm::sinRate(pair(0, 0));
        if (B::_uniform) {
            const float endB = pair(2, 1);
            const float endA = pair(1, 2);
            _swing.phase = pair(7, 3);
            for (uint32_t i = 0; i < 3; ++i)
                _swing.setEnds(i, endA, endB);
            return;
        }
        float endB[3], endA[3];
        for (int i = 2; i >= 0; --i)
            endB[i] = pair(2 + 2 * uint32_t(i), 1 + uint32_t(i));
        for (int i = 2; i >= 0; --i)
            endA[i] = pair(1 + 2 * uint32_t(i), 4 + uint32_t(i));
        _swing.phase = pair(7, 7);
        for (uint32_t i = 0; i < 3; ++i)
            _swing.setEnds(i, endA[i], endB[i]);
    }
    void compute()
    {
        float v[3];
        _swing.value(B::clock(), v);
        B::set(v);
    }
};

// ---- the list-driven kinds ----

// A scalar goal-key sequence over a key list (colour channels, sending modules): a key is
// [goal][curve][duration][exponent][curve flag][continue][jump], a random key [goal lowest,
// highest][curve][duration lowest, highest][exponent lowest, highest][curve flag][continue]
// [jump]. `spend` is the time the next step consumes.
struct VlmKeySequence
{
    enum Result { kRUNNING, kSTOPPED, kCAME_ROUND };
    VlmList keys;
    uint32_t index = 0;
    bool hasKey = false; // a current key; cleared when a cycle of zero durations stops it
    bool rates = false;  // AddGoal: the value is a rate, a curve outside 0 to 2 reaches the goal
    float otherCurve = 1.0f; // the factor of a curve outside 0 to 2
    float value = 0.0f, start = 0.0f, goal = 0.0f;
    float remaining = 0.0f, spend = 0.0f;
    float duration = 0.0f, exponent = 0.0f; // of the current key (drawn for random keys)
    int32_t curve = 0;
    uint32_t curveFlag = 0, cont = 0;
    int32_t jump = -1;
    float goalRange[2] = {0, 0}, exponentRange[2] = {0, 0}; // random keys

    // Loads key i; the start is the previous goal, or `from` when given.
    void load(uint32_t i, bool random, const vlm::Random* draws, const float* from = nullptr);
    // One step of dt. kSTOPPED: the keys came round without time (the value holds the last
    // goal); kCAME_ROUND (rates only): the index came back to where the step began.
    Result step(float dt, bool random, const vlm::Random* draws);
};

// One goal item, read from its record whatever the family's layout.
struct VlmGoalItem
{
    float value[3] = {0.0f, 0.0f, 0.0f}; // goal point, angles, factors or speeds
    float range[3][2] = {};              // random items: x, y, z (min, max)
    int32_t interpolation = 0;
    float duration = 0.0f, durationMax = 0.0f; // durations from data: negative or NaN as 0
    float rawDurationMax = 0.0f;               // as stored: "exactly 0" decides the jump
    float exponent = 0.0f, exponentMax = 0.0f;
    int32_t direction = 0;
    int32_t position = 1; // translate Goal: 0 local, 1 absolute, 2 relative, -1 a node
    int32_t node = 0;
    int32_t cont = 0;
    int32_t next = -1;
};

enum class VlmGoalMode { kGOAL, kRANDOM_GOAL, kADD_GOAL };

// Word layout of an item: values (3 or 6 words), then interpolation, duration(s), exponent(s),
// direction, [position kind, node], continue, next.
VlmGoalItem VlmReadGoalItem(VlmRef item, bool random, bool positions);
uint32_t VlmGoalItemWords(bool random, bool positions);

class VlmGoalBase;
// What differs between the families' goal loops, as plain functions of the module.
struct VlmGoalOps
{
    // End point of the current segment; false when it cannot be formed (the value holds).
    bool (*end)(VlmGoalBase&, const ZrMatrix* matrix, float out[3]);
    // Start point of the current segment as seen from the current item.
    void (*start)(VlmGoalBase&, const ZrMatrix* matrix, float out[3]);
};

// The goal loop over an item list, with E, the remaining time and the progress rule.
class VlmGoalBase : public VlmMotionBase
{
public:
    VlmGoalBase(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l) : VlmMotionBase(t, b, l)
    {}

    void ControlCallback(int32_t kind, int32_t value) override;

    VlmList _list;
    VlmGoalMode _mode = VlmGoalMode::kGOAL;
    bool _positions = false; // items with position kind and node (translate Goal, RandomGoal)
    float _neutral = 0.0f;
    uint32_t _index = 0;
    VlmGoalItem _item;
    float _cur[3] = {0.0f, 0.0f, 0.0f};   // current value (AddGoal: current speed)
    float _start[3] = {0.0f, 0.0f, 0.0f}; // start of the segment
    float _goal[3] = {0.0f, 0.0f, 0.0f};
    float _remaining = 0.0f;
    float _E = 0.0f;
    float _duration = 0.0f; // the current segment's (drawn) duration and exponent
    float _exponent = 0.0f;
    bool _prevLocal = true;
    bool _haveItem = false; // an item was loaded (the one a load leaves)
    vlm::Random _random;

protected:
    // The result follows the current value.
    virtual void commit() = 0;
    virtual void commitAdd(const float v[3]) = 0;
    // Loads item `index`; jumping starts from the current value, advancing from the last goal.
    void load(uint32_t index, bool jumping);
    void drawGoal(bool mersenne);
    void takeStart(float t);
    // The Goal / RandomGoal loop; the AddGoal loop.
    void runGoal(const ZrMatrix* matrix, float step, const VlmGoalOps& ops);
    void runAddGoal(float step);
    bool holdAt(const ZrMatrix* matrix, const VlmGoalOps& ops);
};

template <class F, VlmGoalMode M>
class VlmGoalKind : public VlmGoalBase
{
public:
    static constexpr bool kRANDOM = M == VlmGoalMode::kRANDOM_GOAL;
    static constexpr uint32_t kPARAM_WORDS = (kRANDOM ? 3 : 2) + (kRANDOM && F::kUNIFORM ? 1 : 0);

    VlmGoalKind(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l) : VlmGoalBase(t, b, l)
    {
        _mode = M;
        _positions = F::kGOAL_POSITIONS && M != VlmGoalMode::kADD_GOAL;
        _neutral = F::kNEUTRAL;
        const VlkMomParamView& p = param();
        _list = VlmList::at(p, 0);
        _counter = p.u32(kRANDOM ? 2 : 1);
        if constexpr (kRANDOM) {
            _random.source = p.s32(1);
            _uniform = F::kUNIFORM && p.u32(3) != 0;
        }
        if (_list.count() == 0) {
            disableForGood();
            return;
        }
        // Every family starts from its neutral value: the first segment runs from it.
        for (int i = 0; i < 3; ++i)
            _goal[i] = _start[i] = _cur[i] = F::kNEUTRAL;
        // A family whose Goal restarts its list loads it when the window is entered.
        if (M == VlmGoalMode::kGOAL && F::kGOAL_RESTARTS)
            return;
        if (M == VlmGoalMode::kADD_GOAL)
            for (float& r : _result)
                r = 0.0f;
        load(0, false);
    }

    void ExecCalling1st(ZrMatrix*, float) override
    {
        if (M == VlmGoalMode::kGOAL && F::kGOAL_RESTARTS) {
            if constexpr (F::kANGLES)
                _rotation = {0, 0, 0};
            if (!_emptyDisabled) {
                for (float& g : _goal)
                    g = F::kNEUTRAL;
                _index = 0;
                _E = 0.0f;
                _item = VlmGoalItem{};
                _haveItem = false;
                for (int i = 0; i < 3; ++i)
                    _start[i] = _goal[i];
                load(0, false);
            }
        }
        takeStart(clock());
        setActive();
    }
    void ExecCallingNow(ZrMatrix* matrix, float step) override
    {
        if (disabled())
            return;
        if constexpr (M == VlmGoalMode::kADD_GOAL)
            runAddGoal(step);
        else
            runGoal(matrix, step, F::goalOps());
    }
    void Exec(ZrMatrix* matrix, float) override
    {
        if (!active())
            return;
        if (disabled() && !(M == VlmGoalMode::kGOAL && F::kDISABLED_GOAL_APPLIES))
            return;
        F::applyGoal(*this, matrix, M == VlmGoalMode::kADD_GOAL);
    }

protected:
    void commit() override
    {
        if constexpr (F::kANGLES)
            _rotation = {vlm::angle(_cur[0]), vlm::angle(_cur[1]), vlm::angle(_cur[2])};
        else
            for (int i = 0; i < 3; ++i)
                _result[i] = _cur[i];
    }
    void commitAdd(const float v[3]) override
    {
        if constexpr (F::kANGLES) {
            _rotation.x = _vlkWrapAdd(_rotation.x, vlm::angle(v[0]));
            _rotation.y = _vlkWrapAdd(_rotation.y, vlm::angle(v[1]));
            _rotation.z = _vlkWrapAdd(_rotation.z, vlm::angle(v[2]));
        } else {
            for (int i = 0; i < 3; ++i)
                _result[i] += v[i];
        }
    }
};

// One line per member class: the id and the set-up through VlkMomCreate.
#define VLM_MOTION_CLASS(Class, Kind, Id)                                                          \
    static constexpr uint32_t kPARAM_WORDS = Kind::kPARAM_WORDS;                                   \
    static uint32_t GetId()                                                                        \
    {                                                                                              \
        return Id;                                                                                 \
    }                                                                                              \
    static _vlkMomBase* SetUp(_vlkTrunkStatus* t, _vlkBranchStatus* b, _vlkLeafStatus* l)          \
    {                                                                                              \
        return VlkMomCreate<Class>(t, b, l);                                                       \
    }                                                                                              \
    using Base = Kind;                                                                             \
    using Base::Base;
