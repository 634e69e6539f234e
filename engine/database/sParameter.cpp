/*
 * Builds tagged variants and moves them, and the named parameters around them, through a stream.
 * The typed setters wipe all three values before storing one, so a value of another kind does not
 * linger behind the new tag. Each read operator has to take the members in exactly the order its
 * write operator emits them, because nothing written marks the fields. A parameter hands its value
 * to the variant's own operators.
 */
#include "engine/database/sParameter.h"

#include "core/morvane/PrimitiveOperator.h"
#include "core/morvane/ValueFieldTemplates.h"
#include "engine/serial/Lib_sSerial.h"

namespace _sSerial {

// Where long has 64 bits only the low 32 are kept, so 4294967297 is stored as 1.
_sVariant::_sVariant(long value)
    : variantType(VARIANT_TYPE_S32), valueS32(static_cast<int32_t>(value))
{}

_sVariant::_sVariant(float value) : variantType(VARIANT_TYPE_F32), valueF32(value) {}

_sVariant::_sVariant(const _sVector4d& color) : variantType(VARIANT_TYPE_COLOR), valueColor(color)
{}

void _sVariant::setF32(float value)
{
    // Has to precede the assignment, since it zeroes valueF32 too. After setS32(7), setF32(2.5f)
    // leaves the float at 2.5 and the integer at 0.
    clear();
    variantType = VARIANT_TYPE_F32;
    valueF32 = value;
}

void _sVariant::setS32(long value)
{
    clear();
    variantType = VARIANT_TYPE_S32;
    valueS32 = static_cast<int32_t>(value);
}

void _sVariant::setColor(const _sVector4d& color)
{
    clear();
    variantType = VARIANT_TYPE_COLOR;
    valueColor = color;
}

void _sVariant::clear()
{
    valueF32 = 0.0f;
    valueS32 = 0;
    valueColor = _sVector4d::zero;
}

// The stored order is tag, integer, float, colour: not the member order.
morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const _sVariant& variant)
{
    // All three values are written whatever the tag says, which gives a fixed 4 + 4 + 4 + 16 = 28
    // bytes.
    const unsigned int tag = variant.variantType;
    const int integer = variant.valueS32;
    op << tag << integer << variant.valueF32;
    op << variant.valueColor.x << variant.valueColor.y << variant.valueColor.z
       << variant.valueColor.w;
    return op;
}

morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sVariant& variant)
{
    unsigned int tag = 0;
    int integer = 0;
    op >> tag >> integer >> variant.valueF32;
    op >> variant.valueColor.x >> variant.valueColor.y >> variant.valueColor.z
        >> variant.valueColor.w;
    // The tag is taken without a range check, so code that switches on it must expect values
    // beyond the three named ones.
    variant.variantType = tag;
    variant.valueS32 = integer;
    return op;
}

morvane::PrimitiveOperator& operator<<(morvane::PrimitiveOperator& op, const _sParameter& parameter)
{
    op << parameter.name;
    op << parameter.value;
    return op;
}

morvane::PrimitiveOperator& operator>>(morvane::PrimitiveOperator& op, _sParameter& parameter)
{
    morvane::String name;
    _sVariant value;
    op >> name;
    op >> value;
    // userID is not assigned, so reading into a parameter already in use leaves its earlier index
    // standing.
    parameter.setName(name.getText());
    parameter.value = value;
    return op;
}

} // namespace _sSerial

// A parameter's record in a stream can be shorter than its nominal 52 bytes (a 2-byte empty name
// and the 28-byte variant): the reader checks stored counts against those 30.
MORVANE_VALUE_TYPE_STORED(_sSerial::_sParameter, "_sSerial::_sParameter", _sSerial::Lib_sSerial, 52,
                          52, 30)
MORVANE_VALUE_TYPE_SIZED(_sSerial::_sVariant, "_sSerial::_sVariant", _sSerial::Lib_sSerial, 28, 28)
