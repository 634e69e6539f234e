#include "engine/serial/Lib_sSerial.h"

#include "core/morvane/ExtensionHandlers.h"
#include "core/morvane/ReflectionImpl.h"

#include <iterator>

namespace _sSerial {

MORVANE_LIBRARY_IMPLEMENT(Lib_sSerial, "_sSerial", Lib_sSerial::kVersion,
                          Lib_sSerial::kFirstVersion, Lib_sSerial::kVersion,
                          Lib_sSerial::kSystemVersion)

namespace {

// "efo" and "efs" the binary stream, "efz" the same through LZW.
constinit morvane::ExtensionHandlers s_handlers(Lib_sSerial::kExtensions,
                                                int(std::size(Lib_sSerial::kExtensions)), 2);

} // namespace

void Lib_sSerial::registerExtensions(bool remove)
{
    s_handlers.registerExtensions(remove);
}

} // namespace _sSerial
