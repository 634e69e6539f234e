/*
 * Instantiates the reflection implementation of TextureResource, whose fields the header lists.
 */
#include "text/TextureResource.h"

#include "core/morvane/ReflectionImpl.h"
#include "text/Libsarith.h"

namespace sarith {

MORVANE_CLASS_IMPLEMENT(TextureResource)

} // namespace sarith
