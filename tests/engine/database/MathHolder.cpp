#include "tests/engine/database/MathHolder.h"

#include "core/morvane/ReflectionImpl.h"
#include "engine/serial/Lib_sSerial.h"

namespace _sSerial {

MORVANE_CLASS_IMPLEMENT(MathHolder)

} // namespace _sSerial
