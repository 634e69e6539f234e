#pragma once
// The editable animation curves, stored in animation databases: one float per frame each.
//
//     AnimCurveFloat       Hermite keys (frame, value, in and out tangent); with _bStep set every
//                          key's value holds until the next key instead.
//     AnimCurveFloatPlot   one value per frame from _startFrame, linear in between.
//     AnimCurveShort       the keys of AnimCurveFloat with 16-bit values and tangents:
//                          value = _offset + _scale * stored, tangent = _scale * stored.
//     AnimCurveShortPlot   the plot with 16-bit values, dequantised the same way.
//
// Tangents are slopes in value per frame. Between keys k0 and k1 (d = k1.frame - k0.frame,
// t = (frame - k0.frame) / d) the value is
//     h00(t) v0 + h10(t) d out0 + h01(t) v1 + h11(t) d in1
// with the cubic Hermite basis h00 = 2t^3 - 3t^2 + 1, h10 = t^3 - 2t^2 + t, h01 = -2t^3 + 3t^2,
// h11 = t^3 - t^2. Before the first key (or plot value) the curve holds the first value, after
// the last the last one; a NaN frame gives the first value. Keys are expected in frame order;
// keys out of order (damaged input) still evaluate to one of the values around the frame and
// never read outside the list. A curve without keys gives 0.

#include "core/morvane/Reflection.h"

#include <cstdint>

namespace pelo {

class Libpelo;

// One Hermite key.
struct HermiteKey
{
    float frame;
    float value;
    float inTangent;
    float outTangent;
};

// One quantised key: the frame stays a float, value and tangents are scaled 16-bit numbers.
struct ShortKey
{
    float frame;
    int16_t value;
    int16_t inTangent;
    int16_t outTangent;
};

// Stream forms: every member in order through its own typed operation (16 and 10 bytes).
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const HermiteKey& key);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, HermiteKey& key);
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const ShortKey& key);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, ShortKey& key);

// The evaluations the editable and the baked curves share.
float evalHermite(const HermiteKey* keys, int count, float frame, bool step);
float evalPlot(const float* values, int count, float startFrame, float frame);

#define AnimCurve_FIELDS(F)

class AnimCurve : public morvane::Object
{
    MORVANE_ABSTRACT_CLASS(pelo, AnimCurve, morvane::Object, Libpelo)

public:
    virtual float calcValue(float frame) const = 0;
};

#define AnimCurveFloat_FIELDS(F)                                                                   \
    F(ARRAY, HermiteKey, _keyVec, "pelo::HermiteKey", 1)                                           \
    F(VALUE, bool, _bStep, "bool", 1, false)

class AnimCurveFloat : public AnimCurve
{
    MORVANE_CLASS(pelo, AnimCurveFloat, AnimCurve, Libpelo)

public:
    float calcValue(float frame) const override;
};

#define AnimCurveFloatPlot_FIELDS(F)                                                               \
    F(VALUE, float, _startFrame, "f32", 1, 0.0f)                                                   \
    F(ARRAY, float, _valueVec, "f32", 1)

class AnimCurveFloatPlot : public AnimCurve
{
    MORVANE_CLASS(pelo, AnimCurveFloatPlot, AnimCurve, Libpelo)

public:
    float calcValue(float frame) const override;
};

#define AnimCurveShort_FIELDS(F)                                                                   \
    F(VALUE, float, _scale, "f32", 1, 1.0f)                                                        \
    F(VALUE, float, _offset, "f32", 1, 0.0f)                                                       \
    F(ARRAY, ShortKey, _keyVec, "pelo::ShortKey", 1)                                               \
    F(VALUE, bool, _bStep, "bool", 1, false)

class AnimCurveShort : public AnimCurve
{
    MORVANE_CLASS(pelo, AnimCurveShort, AnimCurve, Libpelo)

public:
    float calcValue(float frame) const override;
    // The stored number nearest to value under this curve's scale and offset, clamped to 16 bits.
    int16_t quantise(float value) const;
};

#define AnimCurveShortPlot_FIELDS(F)                                                               \
    F(VALUE, float, _startFrame, "f32", 1, 0.0f)                                                   \
    F(VALUE, float, _scale, "f32", 1, 1.0f)                                                        \
    F(VALUE, float, _offset, "f32", 1, 0.0f)                                                       \
    F(ARRAY, int16_t, _valueVec, "s16", 1)

class AnimCurveShortPlot : public AnimCurve
{
    MORVANE_CLASS(pelo, AnimCurveShortPlot, AnimCurve, Libpelo)

public:
    float calcValue(float frame) const override;
};

} // namespace pelo

MORVANE_VALUE_TYPE_EXTERN(pelo::HermiteKey)
MORVANE_VALUE_TYPE_EXTERN(pelo::ShortKey)
