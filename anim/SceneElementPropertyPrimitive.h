#pragma once
// The baked property records of an animation database's three record tables. Each record owns
// its curves through AnimCurveDelegater holders; copying a record copies its curves, so a copy
// and its source never share (and never free twice) a curve.
//
//     SceneNodePropertyPrimitive      a node transform: name, same-name index, stored translation,
//                                     quaternion and scale, curve slots as SceneNodeProperty's
//                                     (0-2, 3-6, 7-9). A 3-component curve in slot 0 or 7 gives
//                                     the whole vector; a quaternion curve in slot 3 the whole
//                                     rotation (slots 4-6 are then not read).
//     MaterialColorPropertyPrimitive  a colour: the name of the model node it colours, the
//                                     material index in that node's model, the default colour,
//                                     and curves red, green, blue, alpha in slots 0-3.
//     TexturePropertyPrimitive        a texture offset: the node name, the texture index in its
//                                     model, the default offset (u, v), curves u, v in slots 0-1.
//
// Stream forms (little- or big-endian as the operator is): the name as a string, the record's
// own values in the order above (same-name index u8; indices u16; vectors as their floats),
// then a u16 holder count and the holders (AnimCurvePrimitive.h). A count above kMAX_CURVES or
// beyond the input sets the operator's error state.

#include "anim/AnimCurvePrimitive.h"
#include "core/morvane/Reflection.h"
#include "core/morvane/String.h"
#include "core/morvane/Vector.h"
#include "engine/scene/math/sQuaternion.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/math/sVector4d.h"

#include <cstdint>

namespace morvane {
class PrimitiveOperator;
}

namespace pelo {

class SceneElementPropertyPrimitive
{
public:
    // More curves than any record uses; bounds what a stream may ask for.
    static constexpr unsigned kMAX_CURVES = 1024;

    SceneElementPropertyPrimitive() = default;
    SceneElementPropertyPrimitive(const SceneElementPropertyPrimitive&) = default;
    SceneElementPropertyPrimitive& operator=(const SceneElementPropertyPrimitive&) = default;
    virtual ~SceneElementPropertyPrimitive();

    // Drops every curve and holds size empty holders.
    virtual void setCurveVectorSize(unsigned size);
    // Takes curve into slot (deleting the one there); a slot beyond the holders deletes curve.
    virtual void setPrimitiveCurve(unsigned slot, AnimCurvePrimitive* curve);
    // The curve of slot, or null.
    const AnimCurvePrimitive* getPrimitiveCurve(unsigned slot) const;
    // Component 0 of slot's curve at frame, or fallback for an empty slot.
    float calcCurve(unsigned slot, float frame, float fallback) const;

    // The holder count and the holders (the records' stream operators end with them).
    void writeCurves(morvane::PrimitiveOperator& op) const;
    // Drops the curves, then reads them; false on a read error (the holders read so far stay).
    bool readCurves(morvane::PrimitiveOperator& op);

    morvane::String _name;
    morvane::Vector<AnimCurveDelegater> _curveVector;
};

class SceneNodePropertyPrimitive : public SceneElementPropertyPrimitive
{
public:
    _sSerial::_sVector3d calcTranslation(float frame, bool swapLR = false) const;
    _sSerial::_sVector3d calcScale(float frame) const;
    // Normalised; the left-right swap as SceneNodeProperty's.
    _sSerial::_sQuaternion calcRotation(float frame, bool swapLR = false) const;
    // Whether any slot holds a curve.
    bool hasAnim() const;

    uint8_t _sameNameIndex = 0;
    _sSerial::_sVector3d _translation = _sSerial::_sVector3d::zero;
    _sSerial::_sQuaternion _quaternion = _sSerial::_sQuaternion::unit;
    _sSerial::_sVector3d _scale = _sSerial::_sVector3d::one;
};

class MaterialColorPropertyPrimitive : public SceneElementPropertyPrimitive
{
public:
    // The default colour with each component replaced by its curve where there is one.
    _sSerial::_sVector4d calcColor(float frame) const;

    uint16_t _materialIndex = 0;
    _sSerial::_sVector4d _defaultColor = _sSerial::_sVector4d::one;
};

class TexturePropertyPrimitive : public SceneElementPropertyPrimitive
{
public:
    // The default offset with u and v replaced by their curves where there are some.
    void calcOffset(float frame, float& u, float& v) const;

    uint16_t _textureIndex = 0;
    float _defaultOffsetU = 0.0f;
    float _defaultOffsetV = 0.0f;
};

morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op,
                                       const SceneNodePropertyPrimitive& record);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op,
                                       SceneNodePropertyPrimitive& record);
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op,
                                       const MaterialColorPropertyPrimitive& record);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op,
                                       MaterialColorPropertyPrimitive& record);
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op,
                                       const TexturePropertyPrimitive& record);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op,
                                       TexturePropertyPrimitive& record);

} // namespace pelo

MORVANE_VALUE_TYPE_EXTERN(pelo::SceneNodePropertyPrimitive)
MORVANE_VALUE_TYPE_EXTERN(pelo::MaterialColorPropertyPrimitive)
MORVANE_VALUE_TYPE_EXTERN(pelo::TexturePropertyPrimitive)
