/*
 * Instantiates the reflection code for the class its header declares with MORVANE_CLASS.
 */
#include "anim/SceneProperty.h"

#include "anim/Libpelo.h"
#include "core/morvane/ReflectionImpl.h"

namespace pelo {

MORVANE_CLASS_IMPLEMENT(SceneProperty)

} // namespace pelo
