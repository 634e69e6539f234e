/*
 * Supplies the reflection implementation of _sShape, including the headers of both linked classes.
 */
#include "engine/database/sShape.h"

#include "core/morvane/ReflectionImpl.h"
#include "engine/serial/Lib_sSerial.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/sState.h"

namespace _sSerial {

MORVANE_CLASS_IMPLEMENT(_sShape)

} // namespace _sSerial
