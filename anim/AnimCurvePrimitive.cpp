#include "anim/AnimCurvePrimitive.h"

#include "anim/CurveMath.h"
#include "anim/TransformEval.h"
#include "core/morvane/PrimitiveOperator.h"

namespace pelo {

namespace {

// A u32 element count followed by that many elements of bytesPerElement stream bytes: false (the
// operator's error state set) when the input cannot hold them or the count does not fit an int.
bool readCurveCount(morvane::PrimitiveOperator& op, unsigned bytesPerElement, int& count)
{
    unsigned stored = 0;
    op >> stored;
    count = 0;
    if (op.getError() != 0)
        return false;
    if (stored > 0x7FFFFFFFu) {
        op.setError(morvane::PrimitiveOperator::ERROR_BAD_LENGTH);
        return false;
    }
    if (!op.checkArrayCount(static_cast<int>(stored), bytesPerElement))
        return false;
    count = static_cast<int>(stored);
    return true;
}

void writeCurveCount(morvane::PrimitiveOperator& op, int count)
{
    const unsigned stored = count > 0 ? static_cast<unsigned>(count) : 0u;
    op << stored;
}

} // namespace

AnimCurvePrimitive::~AnimCurvePrimitive() = default;

AnimCurvePrimitive* AnimCurvePrimitive::create(uint8_t kind)
{
    switch (kind) {
    case kKIND_HERMITE:
        return new AnimCurvePrimitiveHermite();
    case kKIND_STEP: {
        auto* curve = new AnimCurvePrimitiveHermite();
        curve->_bStep = true;
        return curve;
    }
    case kKIND_PLOT:
        return new AnimCurvePrimitivePlot();
    case kKIND_VECTOR:
        return new AnimCurvePrimitiveVector();
    case kKIND_QUATERNION:
        return new AnimCurvePrimitiveQuaternion();
    default:
        return nullptr;
    }
}

// ---- AnimCurveDelegater ----

AnimCurveDelegater::AnimCurveDelegater(const AnimCurveDelegater& other)
    : _pCurve(other._pCurve ? other._pCurve->clone() : nullptr)
{}

AnimCurveDelegater& AnimCurveDelegater::operator=(const AnimCurveDelegater& other)
{
    if (this != &other)
        set(other._pCurve ? other._pCurve->clone() : nullptr);
    return *this;
}

AnimCurveDelegater& AnimCurveDelegater::operator=(AnimCurveDelegater&& other) noexcept
{
    if (this != &other) {
        delete _pCurve;
        _pCurve = other._pCurve;
        other._pCurve = nullptr;
    }
    return *this;
}

void AnimCurveDelegater::set(AnimCurvePrimitive* curve)
{
    if (curve == _pCurve)
        return;
    delete _pCurve;
    _pCurve = curve;
}

AnimCurvePrimitive* AnimCurveDelegater::release()
{
    AnimCurvePrimitive* curve = _pCurve;
    _pCurve = nullptr;
    return curve;
}

void AnimCurveDelegater::write(morvane::PrimitiveOperator& op) const
{
    const unsigned char kind = _pCurve ? _pCurve->getKind() : AnimCurvePrimitive::kKIND_EMPTY;
    op << kind;
    if (_pCurve)
        _pCurve->writeBody(op);
}

bool AnimCurveDelegater::read(morvane::PrimitiveOperator& op, bool allowVector)
{
    set(nullptr);
    unsigned char kind = 0;
    op >> kind;
    if (op.getError() != 0)
        return false;
    if (kind == AnimCurvePrimitive::kKIND_EMPTY)
        return true;
    // Only scalar curves inside a vector: also bounds the nesting a stream can ask for.
    const bool refused = kind == AnimCurvePrimitive::kKIND_VECTOR && !allowVector;
    AnimCurvePrimitive* curve = refused ? nullptr : AnimCurvePrimitive::create(kind);
    if (!curve || (!allowVector && curve->getKind() == AnimCurvePrimitive::kKIND_QUATERNION)) {
        delete curve;
        op.setError(morvane::PrimitiveOperator::ERROR_BAD_LENGTH);
        return false;
    }
    if (!curve->readBody(op)) {
        delete curve;
        return false;
    }
    _pCurve = curve;
    return true;
}

// ---- Hermite and step keys ----

AnimCurvePrimitiveHermite::AnimCurvePrimitiveHermite(const HermiteKey* keys, int count, bool step)
    : _bStep(step)
{
    if (!keys || count <= 0)
        return;
    _keyVec.setArraySize(count);
    for (int i = 0; i < count; ++i)
        _keyVec[i] = keys[i];
}

float AnimCurvePrimitiveHermite::calcValue(float frame) const
{
    return evalHermite(_keyVec.getData(), _keyVec.getSize(), frame, _bStep);
}

void AnimCurvePrimitiveHermite::writeBody(morvane::PrimitiveOperator& op) const
{
    const int count = _keyVec.getData() ? _keyVec.getSize() : 0;
    writeCurveCount(op, count);
    for (int i = 0; i < count; ++i)
        op << _keyVec[i];
}

bool AnimCurvePrimitiveHermite::readBody(morvane::PrimitiveOperator& op)
{
    _keyVec.setArraySize(0);
    int count = 0;
    if (!readCurveCount(op, 16, count))
        return false;
    _keyVec.setArraySize(count);
    for (int i = 0; i < count; ++i)
        op >> _keyVec[i];
    return op.getError() == 0;
}

// ---- Plot ----

AnimCurvePrimitivePlot::AnimCurvePrimitivePlot(float startFrame, const float* values, int count)
    : _startFrame(startFrame)
{
    if (!values || count <= 0)
        return;
    _valueVec.setArraySize(count);
    for (int i = 0; i < count; ++i)
        _valueVec[i] = values[i];
}

float AnimCurvePrimitivePlot::calcValue(float frame) const
{
    return evalPlot(_valueVec.getData(), _valueVec.getSize(), _startFrame, frame);
}

void AnimCurvePrimitivePlot::writeBody(morvane::PrimitiveOperator& op) const
{
    op << _startFrame;
    const int count = _valueVec.getData() ? _valueVec.getSize() : 0;
    writeCurveCount(op, count);
    for (int i = 0; i < count; ++i)
        op << _valueVec[i];
}

bool AnimCurvePrimitivePlot::readBody(morvane::PrimitiveOperator& op)
{
    _valueVec.setArraySize(0);
    op >> _startFrame;
    int count = 0;
    if (!readCurveCount(op, 4, count))
        return false;
    _valueVec.setArraySize(count);
    for (int i = 0; i < count; ++i)
        op >> _valueVec[i];
    return op.getError() == 0;
}

// ---- Vector ----

AnimCurvePrimitiveVector::AnimCurvePrimitiveVector(AnimCurvePrimitive* x, AnimCurvePrimitive* y,
                                                   AnimCurvePrimitive* z)
{
    _axis[0].set(x);
    _axis[1].set(y);
    _axis[2].set(z);
}

float AnimCurvePrimitiveVector::calcValue(float frame) const
{
    const AnimCurvePrimitive* x = _axis[0].get();
    return x ? x->calcValue(frame) : 0.0f;
}

void AnimCurvePrimitiveVector::calcValues(float frame, float* out) const
{
    for (int i = 0; i < 3; ++i) {
        const AnimCurvePrimitive* axis = _axis[i].get();
        out[i] = axis ? axis->calcValue(frame) : 0.0f;
    }
}

void AnimCurvePrimitiveVector::writeBody(morvane::PrimitiveOperator& op) const
{
    for (const AnimCurveDelegater& axis : _axis)
        axis.write(op);
}

bool AnimCurvePrimitiveVector::readBody(morvane::PrimitiveOperator& op)
{
    for (AnimCurveDelegater& axis : _axis) {
        if (!axis.read(op, false))
            return false;
    }
    return true;
}

// ---- Quaternion ----

AnimCurvePrimitiveQuaternion::AnimCurvePrimitiveQuaternion(const QuaternionKey* keys, int count)
{
    if (!keys || count <= 0)
        return;
    _keyVec.setArraySize(count);
    for (int i = 0; i < count; ++i)
        _keyVec[i] = keys[i];
}

_sSerial::_sQuaternion AnimCurvePrimitiveQuaternion::calcQuaternion(float frame) const
{
    const QuaternionKey* keys = _keyVec.getData();
    const int count = keys ? _keyVec.getSize() : 0;
    if (count <= 0)
        return _sSerial::_sQuaternion::unit;
    if (!(frame > keys[0].frame))
        return transformeval::normalised(keys[0].rotation);
    if (frame >= keys[count - 1].frame)
        return transformeval::normalised(keys[count - 1].rotation);
    int lo = 0;
    int hi = count - 1;
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (keys[mid].frame <= frame)
            lo = mid;
        else
            hi = mid;
    }
    const float d = keys[hi].frame - keys[lo].frame;
    if (!(d > 0.0f))
        return transformeval::normalised(keys[lo].rotation);
    float t = (frame - keys[lo].frame) / d;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return transformeval::normalised(
        _sSerial::_sQuaternion::slerp(transformeval::normalised(keys[lo].rotation),
                                      transformeval::normalised(keys[hi].rotation), t));
}

float AnimCurvePrimitiveQuaternion::calcValue(float frame) const
{
    return calcQuaternion(frame).x;
}

void AnimCurvePrimitiveQuaternion::calcValues(float frame, float* out) const
{
    const _sSerial::_sQuaternion q = calcQuaternion(frame);
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
    out[3] = q.w;
}

void AnimCurvePrimitiveQuaternion::writeBody(morvane::PrimitiveOperator& op) const
{
    const int count = _keyVec.getData() ? _keyVec.getSize() : 0;
    writeCurveCount(op, count);
    for (int i = 0; i < count; ++i) {
        const QuaternionKey& key = _keyVec[i];
        op << key.frame << key.rotation.x << key.rotation.y << key.rotation.z << key.rotation.w;
    }
}

bool AnimCurvePrimitiveQuaternion::readBody(morvane::PrimitiveOperator& op)
{
    _keyVec.setArraySize(0);
    int count = 0;
    if (!readCurveCount(op, 20, count))
        return false;
    _keyVec.setArraySize(count);
    for (int i = 0; i < count; ++i) {
        QuaternionKey& key = _keyVec[i];
        op >> key.frame >> key.rotation.x >> key.rotation.y >> key.rotation.z >> key.rotation.w;
    }
    return op.getError() == 0;
}

} // namespace pelo
