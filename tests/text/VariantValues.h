#pragma once
// Typed variables (_sFontDef::Variant) of each type, for the tests of the texts that insert them.
#include <cstdint>

#include "text/Lib_sFontDef.h"

namespace varianttest {

inline _sFontDef::Variant signedVariant(int32_t v)
{
    _sFontDef::Variant variant;
    variant.type = _sFontDef::kTYPE_SIGNED_INTEGER;
    variant.iValue = v;
    return variant;
}

inline _sFontDef::Variant unsignedVariant(uint32_t v)
{
    _sFontDef::Variant variant;
    variant.type = _sFontDef::kTYPE_UNSIGNED_INTEGER;
    variant.uValue = v;
    return variant;
}

inline _sFontDef::Variant floatVariant(float v)
{
    _sFontDef::Variant variant;
    variant.type = _sFontDef::kTYPE_FLOAT;
    variant.fValue = v;
    return variant;
}

// A zero-ended byte string the variable does not own.
inline _sFontDef::Variant stringVariant(const char* v)
{
    _sFontDef::Variant variant;
    variant.type = _sFontDef::kTYPE_STRING;
    variant.pString = v;
    return variant;
}

} // namespace varianttest
