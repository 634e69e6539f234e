#pragma once
// The baked curves of the primitive records (not reflected, not reference counted): each is
// owned by exactly one AnimCurveDelegater. A curve gives one or more components per frame:
//
//     AnimCurvePrimitiveHermite     1   Hermite keys, or step keys (AnimCurve.h for both)
//     AnimCurvePrimitivePlot        1   one value per frame, linear in between
//     AnimCurvePrimitiveVector      3   three scalar curves x, y, z; an empty one gives 0
//     AnimCurvePrimitiveQuaternion  4   quaternion keys, slerp between them, normalised
//
// Stream form of a holder (written by the records' stream operators): a kind byte (kKIND_*; 0
// for an empty holder) and the curve's body:
//     Hermite, step   u32 count, count keys of four floats
//     plot            f32 start frame, u32 count, count floats
//     vector          three holders, each a scalar kind (Hermite, step, plot) or empty
//     quaternion      u32 count, count keys of five floats (frame, x, y, z, w)
// A reader meeting an unknown kind, a count the input cannot hold, or a vector inside a vector
// sets the operator's error state and leaves the holder empty.

#include "anim/AnimCurve.h"
#include "engine/scene/math/sQuaternion.h"

#include <cstdint>

namespace morvane {
class PrimitiveOperator;
}

namespace pelo {

class AnimCurvePrimitive
{
public:
    enum KIND : uint8_t {
        kKIND_EMPTY = 0,
        kKIND_HERMITE = 1,
        kKIND_STEP = 2,
        kKIND_PLOT = 3,
        kKIND_VECTOR = 4,
        kKIND_QUATERNION = 5,
    };

    virtual ~AnimCurvePrimitive();
    // The first component at frame.
    virtual float calcValue(float frame) const = 0;
    virtual int getComponentNumber() const { return 1; }
    // getComponentNumber() values into out.
    virtual void calcValues(float frame, float* out) const { out[0] = calcValue(frame); }
    virtual KIND getKind() const = 0;
    // An independent copy.
    virtual AnimCurvePrimitive* clone() const = 0;
    virtual void writeBody(morvane::PrimitiveOperator& op) const = 0;
    // False (the operator's error state set) when the body cannot be read.
    virtual bool readBody(morvane::PrimitiveOperator& op) = 0;

    // A new empty curve of a kind; null for kKIND_EMPTY and unknown kinds.
    static AnimCurvePrimitive* create(uint8_t kind);

protected:
    AnimCurvePrimitive() = default;
    AnimCurvePrimitive(const AnimCurvePrimitive&) = default;
    AnimCurvePrimitive& operator=(const AnimCurvePrimitive&) = default;
};

// Holder of at most one baked curve, which it owns. Copies copy the curve (no two holders ever
// own one curve); moves hand it over.
class AnimCurveDelegater
{
public:
    AnimCurveDelegater() = default;
    explicit AnimCurveDelegater(AnimCurvePrimitive* curve) : _pCurve(curve) {}
    AnimCurveDelegater(const AnimCurveDelegater& other);
    AnimCurveDelegater(AnimCurveDelegater&& other) noexcept : _pCurve(other._pCurve)
    {
        other._pCurve = nullptr;
    }
    AnimCurveDelegater& operator=(const AnimCurveDelegater& other);
    AnimCurveDelegater& operator=(AnimCurveDelegater&& other) noexcept;
    ~AnimCurveDelegater() { delete _pCurve; }

    AnimCurvePrimitive* get() const { return _pCurve; }
    bool isEmpty() const { return _pCurve == nullptr; }
    // Deletes the held curve and takes curve (may be null).
    void set(AnimCurvePrimitive* curve);
    // Gives the curve up without deleting it.
    AnimCurvePrimitive* release();

    // The kind byte and the body; an empty holder is the byte 0 alone.
    void write(morvane::PrimitiveOperator& op) const;
    // Replaces the held curve by the one read. allowVector false refuses kKIND_VECTOR (the
    // parts of a vector curve are scalar). False on a refused kind or a read error.
    bool read(morvane::PrimitiveOperator& op, bool allowVector = true);

private:
    AnimCurvePrimitive* _pCurve = nullptr;
};

class AnimCurvePrimitiveHermite final : public AnimCurvePrimitive
{
public:
    AnimCurvePrimitiveHermite() = default;
    // A copy of count keys; step makes it a step curve.
    AnimCurvePrimitiveHermite(const HermiteKey* keys, int count, bool step);

    float calcValue(float frame) const override;
    KIND getKind() const override { return _bStep ? kKIND_STEP : kKIND_HERMITE; }
    AnimCurvePrimitive* clone() const override { return new AnimCurvePrimitiveHermite(*this); }
    void writeBody(morvane::PrimitiveOperator& op) const override;
    bool readBody(morvane::PrimitiveOperator& op) override;

    morvane::Vector<HermiteKey> _keyVec;
    bool _bStep = false;
};

class AnimCurvePrimitivePlot final : public AnimCurvePrimitive
{
public:
    AnimCurvePrimitivePlot() = default;
    AnimCurvePrimitivePlot(float startFrame, const float* values, int count);

    float calcValue(float frame) const override;
    KIND getKind() const override { return kKIND_PLOT; }
    AnimCurvePrimitive* clone() const override { return new AnimCurvePrimitivePlot(*this); }
    void writeBody(morvane::PrimitiveOperator& op) const override;
    bool readBody(morvane::PrimitiveOperator& op) override;

    float _startFrame = 0.0f;
    morvane::Vector<float> _valueVec;
};

class AnimCurvePrimitiveVector final : public AnimCurvePrimitive
{
public:
    AnimCurvePrimitiveVector() = default;
    // Takes the three curves (each may be null).
    AnimCurvePrimitiveVector(AnimCurvePrimitive* x, AnimCurvePrimitive* y, AnimCurvePrimitive* z);

    float calcValue(float frame) const override;
    int getComponentNumber() const override { return 3; }
    void calcValues(float frame, float* out) const override;
    KIND getKind() const override { return kKIND_VECTOR; }
    AnimCurvePrimitive* clone() const override { return new AnimCurvePrimitiveVector(*this); }
    void writeBody(morvane::PrimitiveOperator& op) const override;
    bool readBody(morvane::PrimitiveOperator& op) override;

    AnimCurveDelegater _axis[3];
};

struct QuaternionKey
{
    float frame;
    _sSerial::_sQuaternion rotation;
};

class AnimCurvePrimitiveQuaternion final : public AnimCurvePrimitive
{
public:
    AnimCurvePrimitiveQuaternion() = default;
    AnimCurvePrimitiveQuaternion(const QuaternionKey* keys, int count);

    // The x component of calcQuaternion.
    float calcValue(float frame) const override;
    int getComponentNumber() const override { return 4; }
    // x, y, z, w.
    void calcValues(float frame, float* out) const override;
    // Slerp between the keys around frame, normalised; held before the first and after the
    // last key; the unit quaternion without keys or for a zero-length result.
    _sSerial::_sQuaternion calcQuaternion(float frame) const;
    KIND getKind() const override { return kKIND_QUATERNION; }
    AnimCurvePrimitive* clone() const override { return new AnimCurvePrimitiveQuaternion(*this); }
    void writeBody(morvane::PrimitiveOperator& op) const override;
    bool readBody(morvane::PrimitiveOperator& op) override;

    morvane::Vector<QuaternionKey> _keyVec;
};

} // namespace pelo
