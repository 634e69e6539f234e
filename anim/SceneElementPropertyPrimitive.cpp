/*
 * Evaluates the baked records at a frame and moves them to and from binary streams. The base class
 * owns the curve holders and does the slot lookup; the record classes put their components
 * together from it, with their stored values as fallbacks. Reading drops the old curves, takes the
 * fixed values and then the holders, and stops once the operator reports an error, which is how a
 * caller learns of a failure.
 */
#include "anim/SceneElementPropertyPrimitive.h"

#include "anim/Libpelo.h"
#include "anim/TransformEval.h"
#include "core/morvane/PrimitiveOperator.h"
#include "core/morvane/ValueFieldTemplates.h"

// Variable length in a stream; the least a record takes bounds the counts a reader accepts: an
// empty name (2 bytes), the fixed values and a holder count of 0.
MORVANE_VALUE_TYPE_STORED(pelo::SceneNodePropertyPrimitive, "pelo::SceneNodePropertyPrimitive",
                          pelo::Libpelo, 0,
                          static_cast<int>(sizeof(pelo::SceneNodePropertyPrimitive)),
                          2 + 1 + 40 + 2)
MORVANE_VALUE_TYPE_STORED(pelo::MaterialColorPropertyPrimitive,
                          "pelo::MaterialColorPropertyPrimitive", pelo::Libpelo, 0,
                          static_cast<int>(sizeof(pelo::MaterialColorPropertyPrimitive)),
                          2 + 2 + 16 + 2)
MORVANE_VALUE_TYPE_STORED(pelo::TexturePropertyPrimitive, "pelo::TexturePropertyPrimitive",
                          pelo::Libpelo, 0,
                          static_cast<int>(sizeof(pelo::TexturePropertyPrimitive)), 2 + 2 + 8 + 2)

namespace pelo {

// ---- SceneElementPropertyPrimitive ----

SceneElementPropertyPrimitive::~SceneElementPropertyPrimitive() = default;

// A size above kMAX_CURVES is refused, not capped: 1024 gives 1024 holders, 1025 gives none.
void SceneElementPropertyPrimitive::setCurveVectorSize(unsigned size)
{
    if (size > kMAX_CURVES)
        size = 0;
    _curveVector.setArraySize(static_cast<int>(size));
}

// The record owns curve from the call on, whether or not the slot exists, so the caller must not
// delete it afterwards.
void SceneElementPropertyPrimitive::setPrimitiveCurve(unsigned slot, AnimCurvePrimitive* curve)
{
    if (slot >= static_cast<unsigned>(_curveVector.getSize()) || !_curveVector.getData()) {
        delete curve;
        return;
    }
    _curveVector[static_cast<int>(slot)].set(curve);
}

const AnimCurvePrimitive* SceneElementPropertyPrimitive::getPrimitiveCurve(unsigned slot) const
{
    if (slot >= static_cast<unsigned>(_curveVector.getSize()) || !_curveVector.getData())
        return nullptr;
    return _curveVector[static_cast<int>(slot)].get();
}

float SceneElementPropertyPrimitive::calcCurve(unsigned slot, float frame, float fallback) const
{
    // There is no animated flag to ask here, unlike in SceneElementProperty::calcCurve: a curve in
    // the slot is enough.
    const AnimCurvePrimitive* curve = getPrimitiveCurve(slot);
    return curve ? curve->calcValue(frame) : fallback;
}

void SceneElementPropertyPrimitive::writeCurves(morvane::PrimitiveOperator& op) const
{
    const int size = _curveVector.getData() ? _curveVector.getSize() : 0;
    const unsigned short count = static_cast<unsigned short>(size > 0 ? size : 0);
    op << count;
    for (int i = 0; i < count; ++i)
        _curveVector[i].write(op);
}

bool SceneElementPropertyPrimitive::readCurves(morvane::PrimitiveOperator& op)
{
    // Emptied before anything is read, so a failure on the count leaves no curves of the record's
    // earlier content.
    _curveVector.setArraySize(0);
    unsigned short count = 0;
    op >> count;
    if (op.getError() != 0)
        return false;
    // Each holder takes at least its kind byte.
    if (count > kMAX_CURVES) {
        op.setError(morvane::PrimitiveOperator::ERROR_BAD_LENGTH);
        return false;
    }
    // Checked before the list is sized, so a count of 500 with fewer than 500 bytes left fails
    // without making the holders.
    if (!op.checkArrayCount(count, 1))
        return false;
    _curveVector.setArraySize(count);
    for (int i = 0; i < count; ++i) {
        // The list keeps its full length on a failure: if the third of 5 holders fails, the first
        // two keep their curves and the last two stay empty.
        if (!_curveVector[i].read(op))
            return false;
    }
    return true;
}

// ---- SceneNodePropertyPrimitive ----

namespace {

// A vector from three slots, or from a 3-component curve in the first of them.
_sSerial::_sVector3d recordVector(const SceneElementPropertyPrimitive& record, unsigned first,
                                  const _sSerial::_sVector3d& stored, float frame)
{
    const AnimCurvePrimitive* whole = record.getPrimitiveCurve(first);
    // The number must be exactly 3, as v has room for 3 floats. With any other curve in the first
    // slot, the three slots are evaluated separately.
    if (whole && whole->getComponentNumber() == 3) {
        float v[3];
        whole->calcValues(frame, v);
        return {v[0], v[1], v[2]};
    }
    return {record.calcCurve(first, frame, stored.x), record.calcCurve(first + 1, frame, stored.y),
            record.calcCurve(first + 2, frame, stored.z)};
}

} // namespace

_sSerial::_sVector3d SceneNodePropertyPrimitive::calcTranslation(float frame, bool swapLR) const
{
    return transformeval::mirrorTranslation(recordVector(*this, 0, _translation, frame), swapLR);
}

_sSerial::_sVector3d SceneNodePropertyPrimitive::calcScale(float frame) const
{
    // No mirroring here: a reflection across the YZ plane leaves scale factors along the axes
    // unchanged.
    return recordVector(*this, 7, _scale, frame);
}

_sSerial::_sQuaternion SceneNodePropertyPrimitive::calcRotation(float frame, bool swapLR) const
{
    _sSerial::_sQuaternion r = _quaternion;
    const AnimCurvePrimitive* whole = getPrimitiveCurve(3);
    // A 4-component curve replaces the stored quaternion entirely; otherwise slots 3 to 6 are
    // taken one by one.
    if (whole && whole->getComponentNumber() == 4) {
        float q[4];
        whole->calcValues(frame, q);
        r.set(q[0], q[1], q[2], q[3]);
    } else {
        // All four arguments are evaluated before set changes r, so each fallback is still the
        // stored component.
        r.set(calcCurve(3, frame, r.x), calcCurve(4, frame, r.y), calcCurve(5, frame, r.z),
              calcCurve(6, frame, r.w));
    }
    return transformeval::mirrorRotation(transformeval::normalised(r), swapLR);
}

bool SceneNodePropertyPrimitive::hasAnim() const
{
    // Empty holders do not count: a record sized to 10 slots with no curve set is not animated.
    for (int i = 0; _curveVector.getData() && i < _curveVector.getSize(); ++i) {
        if (!_curveVector[i].isEmpty())
            return true;
    }
    return false;
}

// ---- MaterialColorPropertyPrimitive, TexturePropertyPrimitive ----

_sSerial::_sVector4d MaterialColorPropertyPrimitive::calcColor(float frame) const
{
    // The slot number is the component's position, so a lone curve in slot 3 animates alpha and
    // leaves the default red, green and blue.
    const _sSerial::_sVector4d& d = _defaultColor;
    return {calcCurve(0, frame, d.x), calcCurve(1, frame, d.y), calcCurve(2, frame, d.z),
            calcCurve(3, frame, d.w)};
}

void TexturePropertyPrimitive::calcOffset(float frame, float& u, float& v) const
{
    u = calcCurve(0, frame, _defaultOffsetU);
    v = calcCurve(1, frame, _defaultOffsetV);
}

// ---- Stream forms ----

morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op,
                                       const SceneNodePropertyPrimitive& record)
{
    op << record._name << record._sameNameIndex;
    // These 10 floats are the 40 bytes in the least record size given at the top; a value added
    // here must be added there and in the reader, in the same place.
    op << record._translation << record._quaternion << record._scale;
    record.writeCurves(op);
    return op;
}

morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op,
                                       SceneNodePropertyPrimitive& record)
{
    record.setCurveVectorSize(0);
    op >> record._name >> record._sameNameIndex;
    op >> record._translation >> record._quaternion >> record._scale;
    // After a failed value the stream position means nothing, so no holder count is read. The
    // result of readCurves can be dropped because its failures also stand in the operator.
    if (op.getError() == 0)
        record.readCurves(op);
    return op;
}

morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op,
                                       const MaterialColorPropertyPrimitive& record)
{
    // The least record is 2 + 2 + 16 + 2 = 22 bytes: empty name, index, four floats and a holder
    // count of 0.
    op << record._name << record._materialIndex << record._defaultColor;
    record.writeCurves(op);
    return op;
}

morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op,
                                       MaterialColorPropertyPrimitive& record)
{
    record.setCurveVectorSize(0);
    op >> record._name >> record._materialIndex >> record._defaultColor;
    if (op.getError() == 0)
        record.readCurves(op);
    return op;
}

morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op,
                                       const TexturePropertyPrimitive& record)
{
    op << record._name << record._textureIndex << record._defaultOffsetU << record._defaultOffsetV;
    record.writeCurves(op);
    return op;
}

morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op,
                                       TexturePropertyPrimitive& record)
{
    // Done even though readCurves empties the list too: when a fixed value fails, readCurves is
    // not reached.
    record.setCurveVectorSize(0);
    op >> record._name >> record._textureIndex >> record._defaultOffsetU >> record._defaultOffsetV;
    if (op.getError() == 0)
        record.readCurves(op);
    return op;
}

} // namespace pelo
