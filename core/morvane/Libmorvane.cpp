#include "core/morvane/Libmorvane.h"

#include "core/morvane/ReflectionImpl.h"
#include "core/morvane/System.h"

namespace morvane {

MORVANE_LIBRARY_IMPLEMENT(Libmorvane, "morvane", 1005, 1000, 1005, 0)

// The four handlers ("qko", "qkl", "qkb", "qkz") belong to the serializer, which registers and
// removes them for this library.
void Libmorvane::registerExtensions(bool remove)
{
    const SerializerServices* services = System::getSerializerServices();
    if (services && services->registerSystemExtensions)
        services->registerSystemExtensions(remove);
}

} // namespace morvane
