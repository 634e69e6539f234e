/*
 * Supplies the reflection code of the kerning pair class.
 */
#include "text/KerningInfo.h"

#include "core/morvane/ReflectionImpl.h"
#include "text/Libsarith.h"

namespace sarith {

MORVANE_CLASS_IMPLEMENT(KerningInfo)

} // namespace sarith
