#include "anim/Libpelo.h"

#include "core/morvane/ReflectionImpl.h"

namespace pelo {

MORVANE_LIBRARY_IMPLEMENT(Libpelo, "pelo", Libpelo::kVersion, Libpelo::kFirstVersion,
                          Libpelo::kVersion, Libpelo::kSystemVersion)

// No handler: "pelo" does not fit the serializer's 3-letter extensions (see Libpelo.h).
void Libpelo::registerExtensions(bool) {}

} // namespace pelo
