/*
 * Supplies the reflection implementation of the bone class through one macro, with no other logic.
 */
#include "engine/database/sBone.h"

#include "core/morvane/ReflectionImpl.h"
#include "engine/serial/Lib_sSerial.h"
#include "engine/database/sParameter.h"
#include "engine/database/sShapeHeader.h"

namespace _sSerial {

MORVANE_CLASS_IMPLEMENT(_sBone)

} // namespace _sSerial
