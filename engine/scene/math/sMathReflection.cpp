// The field templates of the math value types, instantiated once for the whole engine.

#include "engine/scene/math/sMathReflection.h"

#include "core/morvane/ValueFieldTemplates.h"
#include "engine/serial/Lib_sSerial.h"

#define SMATH_VALUE_TYPE_(T, NAME, SIZE)                                                           \
    MORVANE_VALUE_TYPE_SIZED(T, NAME, _sSerial::Lib_sSerial, SIZE, SIZE)
SMATH_VALUE_TYPES(SMATH_VALUE_TYPE_)
#undef SMATH_VALUE_TYPE_
