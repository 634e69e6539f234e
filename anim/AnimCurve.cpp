#include "anim/AnimCurve.h"

#include "anim/CurveMath.h"
#include "anim/Libpelo.h"
#include "core/morvane/PrimitiveOperator.h"
#include "core/morvane/ReflectionImpl.h"
#include "core/morvane/ValueFieldTemplates.h"

#include <cmath>

MORVANE_VALUE_TYPE(pelo::HermiteKey, "pelo::HermiteKey", pelo::Libpelo, 16)
// Ten bytes in a stream, twelve in memory.
MORVANE_VALUE_TYPE_STORED(pelo::ShortKey, "pelo::ShortKey", pelo::Libpelo, 10,
                          static_cast<int>(sizeof(pelo::ShortKey)), 10)

namespace pelo {

MORVANE_CLASS_IMPLEMENT(AnimCurve)
MORVANE_CLASS_IMPLEMENT(AnimCurveFloat)
MORVANE_CLASS_IMPLEMENT(AnimCurveFloatPlot)
MORVANE_CLASS_IMPLEMENT(AnimCurveShort)
MORVANE_CLASS_IMPLEMENT(AnimCurveShortPlot)

morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const HermiteKey& key)
{
    return op << key.frame << key.value << key.inTangent << key.outTangent;
}

morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, HermiteKey& key)
{
    return op >> key.frame >> key.value >> key.inTangent >> key.outTangent;
}

morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const ShortKey& key)
{
    return op << key.frame << key.value << key.inTangent << key.outTangent;
}

morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, ShortKey& key)
{
    return op >> key.frame >> key.value >> key.inTangent >> key.outTangent;
}

float evalHermite(const HermiteKey* keys, int count, float frame, bool step)
{
    return curvemath::evalKeys(
        keys ? count : 0, frame, step, [keys](int i) { return keys[i].frame; },
        [keys](int i) -> const HermiteKey& { return keys[i]; });
}

float evalPlot(const float* values, int count, float startFrame, float frame)
{
    return curvemath::evalPlot(values ? count : 0, startFrame, frame,
                               [values](int i) { return values[i]; });
}

float AnimCurveFloat::calcValue(float frame) const
{
    return evalHermite(_keyVec.getData(), _keyVec.getSize(), frame, _bStep);
}

float AnimCurveFloatPlot::calcValue(float frame) const
{
    return evalPlot(_valueVec.getData(), _valueVec.getSize(), _startFrame, frame);
}

float AnimCurveShort::calcValue(float frame) const
{
    const ShortKey* keys = _keyVec.getData();
    const int count = keys ? _keyVec.getSize() : 0;
    const float scale = _scale;
    const float offset = _offset;
    return curvemath::evalKeys(
        count, frame, _bStep, [keys](int i) { return keys[i].frame; },
        [keys, scale, offset](int i) {
            const ShortKey& k = keys[i];
            return HermiteKey{k.frame, offset + scale * static_cast<float>(k.value),
                              scale * static_cast<float>(k.inTangent),
                              scale * static_cast<float>(k.outTangent)};
        });
}

int16_t AnimCurveShort::quantise(float value) const
{
    if (!(_scale != 0.0f))
        return 0;
    const float q = std::nearbyint((value - _offset) / _scale);
    if (!(q > -32768.0f))
        return q != q ? 0 : -32768;
    if (q > 32767.0f)
        return 32767;
    return static_cast<int16_t>(q);
}

float AnimCurveShortPlot::calcValue(float frame) const
{
    const int16_t* values = _valueVec.getData();
    const int count = values ? _valueVec.getSize() : 0;
    const float scale = _scale;
    const float offset = _offset;
    return curvemath::evalPlot(count, _startFrame, frame, [values, scale, offset](int i) {
        return offset + scale * static_cast<float>(values[i]);
    });
}

} // namespace pelo
