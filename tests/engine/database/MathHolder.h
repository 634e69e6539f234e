#pragma once
// A reflected test class of the "_sSerial" library with one field of each math value type and an
// array of vectors, to move math values through their field classes.

#include "core/morvane/Reflection.h"
#include "engine/scene/math/sMathReflection.h"

namespace _sSerial {

class Lib_sSerial;

#define MathHolder_FIELDS(F)                                                                       \
    F(STRUCT, _sColor8, color, "_sColor8", 0)                                                      \
    F(STRUCT, _sVectorStruct2d, vs2, "_sVectorStruct2d", 0)                                        \
    F(STRUCT, _sVector2d, v2, "_sVector2d", 0)                                                     \
    F(STRUCT, _sShortVectorStruct2d, sv2, "_sShortVectorStruct2d", 0)                              \
    F(STRUCT, _sVectorStruct3d, vs3, "_sVectorStruct3d", 0)                                        \
    F(STRUCT, _sVector3d, v3, "_sVector3d", 0)                                                     \
    F(STRUCT, _sShortVectorStruct3d, sv3, "_sShortVectorStruct3d", 0)                              \
    F(STRUCT, _sVectorStruct4d, vs4, "_sVectorStruct4d", 0)                                        \
    F(STRUCT, _sVector4d, v4, "_sVector4d", 0)                                                     \
    F(STRUCT, _sShortVectorStruct4d, sv4, "_sShortVectorStruct4d", 0)                              \
    F(STRUCT, _sQuaternion, quat, "_sQuaternion", 0)                                               \
    F(STRUCT, _sMatrix34, m34, "_sMatrix34", 0)                                                    \
    F(STRUCT, _sMatrix44, m44, "_sMatrix44", 0)                                                    \
    F(ARRAY, _sVector3d, points, "_sVector3d", 0)

class MathHolder : public morvane::Object
{
    MORVANE_CLASS(_sSerial, MathHolder, morvane::Object, Lib_sSerial)
};

} // namespace _sSerial
