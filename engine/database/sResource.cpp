/*
 * Supplies the reflection implementation of the common resource base class.
 */
#include "engine/database/sResource.h"

#include "core/morvane/ReflectionImpl.h"
#include "engine/serial/Lib_sSerial.h"

namespace _sSerial {

MORVANE_CLASS_IMPLEMENT(_sResource)

} // namespace _sSerial
