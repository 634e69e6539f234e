#pragma once
// Named user values of render states, textures and bones: a parameter is a name, a tagged
// variant and a user id. The renderer matches names against shader constants, keeps the
// constant's index in the user id and sets the value by the variant's tag.
//
// Stream forms (every member in the stream's byte order):
//   variant   28 bytes: u32 tag, s32 integer, f32 float, then the colour's four f32 x y z w
//   parameter the name as a string (16-bit count with the zero, 0 when empty), then the variant;
//             the user id is not stored.

#include <cstdint>

#include "core/morvane/Reflection.h"
#include "core/morvane/String.h"
#include "engine/scene/math/sVector4d.h"

namespace morvane {
class PrimitiveOperator;
}

namespace _sSerial {

class _sVariant
{
public:
    enum VARIANT_TYPE : uint32_t {
        VARIANT_TYPE_F32 = 0,
        VARIANT_TYPE_S32 = 1,
        VARIANT_TYPE_COLOR = 2,
    };

    // All three values exist whatever the tag; the typed constructors and setters zero the two
    // the tag does not name. Nothing converts between kinds. Other tags pass through unchanged.
    uint32_t variantType = VARIANT_TYPE_S32;
    float valueF32 = 0.0f;
    int32_t valueS32 = 0;
    _sVector4d valueColor = _sVector4d::zero;

    _sVariant() = default;
    explicit _sVariant(long value);
    explicit _sVariant(float value);
    explicit _sVariant(const _sVector4d& color);
    ~_sVariant() { clear(); }
    _sVariant(const _sVariant&) = default;
    _sVariant& operator=(const _sVariant&) = default;

    void setF32(float value);
    void setS32(long value);
    void setColor(const _sVector4d& color);
    float getF32() const { return valueF32; }
    long getS32() const { return valueS32; }
    const _sVector4d& getColor() const { return valueColor; }

    // The tag alone; the values stay.
    void setVariantType(unsigned long type) { variantType = static_cast<uint32_t>(type); }
    unsigned long getVariantType() const { return variantType; }
    // Zeroes the values; the tag stays.
    void clear();

    // One member alone; tag and the other members stay.
    void setInternalValueF32(float value) { valueF32 = value; }
    void setInternalValueS32(long value) { valueS32 = static_cast<int32_t>(value); }
    void setInternalValueColor(const _sVector4d& color) { valueColor = color; }
    float getInternalValueF32() const { return valueF32; }
    long getInternalValueS32() const { return valueS32; }
    _sVector4d getInternalValueColor() const { return valueColor; }
};

morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const _sVariant& variant);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sVariant& variant);

class _sParameter
{
public:
    morvane::String name;
    _sVariant value;
    // 0 until the renderer assigns a shader constant's index.
    uint32_t userID = 0;

    void setName(const char* text) { name.set(text); }
    // "" when the name is empty.
    const char* getName() const { return name.getText(); }
    // The whole variant, tag included.
    void setValue(const _sVariant& variant) { value = variant; }
    const _sVariant& getValue() const { return value; }
    void setUserID(unsigned long id) { userID = static_cast<uint32_t>(id); }
    unsigned long getUserID() const { return userID; }
};

// Name, then value. Reading goes through temporaries and keeps the user id.
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op,
                                       const _sParameter& parameter);
morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sParameter& parameter);

} // namespace _sSerial

// Field templates of both types (parameter: storage size 52, array element size 30, its least
// stream record; variant: 28 and 28); instantiated in sParameter.cpp.
MORVANE_VALUE_TYPE_EXTERN(_sSerial::_sParameter)
MORVANE_VALUE_TYPE_EXTERN(_sSerial::_sVariant)
