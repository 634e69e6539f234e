#pragma once
// The math value types as value types of the object system: each has a single-value field class
// morvane::PrimitiveField<_sSerial::T> and an array field class morvane::ArrayField<_sSerial::T>
// owned by the library "_sSerial". A reflected class that declares a field of a math type
// includes this header; the math headers themselves stay free of the object system.

#include "core/morvane/Reflection.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sMatrix34.h"
#include "engine/scene/math/sMatrix44.h"
#include "engine/scene/math/sQuaternion.h"
#include "engine/scene/math/sShortVectorStruct.h"
#include "engine/scene/math/sVector2d.h"
#include "engine/scene/math/sVector3d.h"
#include "engine/scene/math/sVector4d.h"

// Type, registered name, stored size of one value (also the array field's element size).
#define SMATH_VALUE_TYPES(X)                                                                       \
    X(_sSerial::_sColor8, "_sSerial::_sColor8", 4)                                                 \
    X(_sSerial::_sVectorStruct2d, "_sSerial::_sVectorStruct2d", 8)                                 \
    X(_sSerial::_sVector2d, "_sSerial::_sVector2d", 8)                                             \
    X(_sSerial::_sShortVectorStruct2d, "_sSerial::_sShortVectorStruct2d", 4)                       \
    X(_sSerial::_sVectorStruct3d, "_sSerial::_sVectorStruct3d", 12)                                \
    X(_sSerial::_sVector3d, "_sSerial::_sVector3d", 12)                                            \
    X(_sSerial::_sShortVectorStruct3d, "_sSerial::_sShortVectorStruct3d", 8)                       \
    X(_sSerial::_sVectorStruct4d, "_sSerial::_sVectorStruct4d", 16)                                \
    X(_sSerial::_sVector4d, "_sSerial::_sVector4d", 16)                                            \
    X(_sSerial::_sShortVectorStruct4d, "_sSerial::_sShortVectorStruct4d", 8)                       \
    X(_sSerial::_sQuaternion, "_sSerial::_sQuaternion", 16)                                        \
    X(_sSerial::_sMatrix34, "_sSerial::_sMatrix34", 48)                                            \
    X(_sSerial::_sMatrix44, "_sSerial::_sMatrix44", 64)

#define SMATH_VALUE_TYPE_EXTERN_(T, NAME, SIZE) MORVANE_VALUE_TYPE_EXTERN(T)
SMATH_VALUE_TYPES(SMATH_VALUE_TYPE_EXTERN_)
#undef SMATH_VALUE_TYPE_EXTERN_
