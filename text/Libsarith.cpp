/*
 * Defines the class library and ties its file extensions to one shared handler table. The table is
 * constant-initialised, so it exists before any dynamic initialiser can register through it.
 */
#include "text/Libsarith.h"

#include "core/morvane/ExtensionHandlers.h"
#include "core/morvane/ReflectionImpl.h"

#include <iterator>

namespace sarith {

MORVANE_LIBRARY_IMPLEMENT(Libsarith, "sarith", Libsarith::kVersion, Libsarith::kFirstVersion,
                          Libsarith::kVersion, Libsarith::kSystemVersion)

namespace {

// "sfo" the binary stream, "sfz" the same through LZW.
constinit morvane::ExtensionHandlers s_handlers(Libsarith::kExtensions,
                                                int(std::size(Libsarith::kExtensions)), 1);

} // namespace

bool Libsarith::isHandlerRegistered(int kind)
{
    return s_handlers.isRegistered(kind);
}

void Libsarith::registerExtensions(bool remove)
{
    // The flag is passed on unchanged, so one call path serves both registering and removing.
    s_handlers.registerExtensions(remove);
}

} // namespace sarith
