#include "anim/CustomParameter.h"

#include "anim/Libpelo.h"
#include "core/morvane/ReflectionImpl.h"

namespace pelo {

MORVANE_CLASS_IMPLEMENT(CustomParameter)
MORVANE_CLASS_IMPLEMENT(CustomParameterSetProperty)

} // namespace pelo
