#include "media/audio/LibCAudio.h"

#include "core/morvane/ReflectionImpl.h"

namespace CAudio {

MORVANE_LIBRARY_IMPLEMENT(LibCAudio, "CAudio", 1000, 1000, 1000, 0x10000)

// The descriptions go through the object system's own "qko" handler.
void LibCAudio::registerExtensions(bool) {}

} // namespace CAudio
