#include "core/morvane/ExtensionHandlers.h"

#include "core/morvane/SerializeHandler.h"
#include "core/morvane/Serializer.h"
#include "core/nuvoset/Allocate.h"

#include <cstring>

namespace morvane {

namespace {

bool isListed(const SerializeHandler* handler, const char* extension)
{
    if (!handler)
        return false;
    for (int i = 0; i < Serializer::getNumHandler(); ++i) {
        const char* listed = Serializer::getHandlerExtension(i);
        if (Serializer::getHandler(i) == handler && listed && std::strcmp(listed, extension) == 0)
            return true;
    }
    return false;
}

} // namespace

bool ExtensionHandlers::isRegistered(int kind) const
{
    if (kind < 0 || kind >= _count)
        return false;
    return isListed(_handlers[kind], _extensions[kind]);
}

void ExtensionHandlers::registerExtensions(bool remove)
{
    for (int kind = 0; kind < _count; ++kind) {
        if (isRegistered(kind)) {
            Serializer::unregisterHandler(_handlers[kind]);
            nuvo::destroy(_handlers[kind]);
        }
        _handlers[kind] = nullptr;
    }
    if (remove)
        return;
    for (int kind = 0; kind < _count; ++kind) {
        SerializeHandler* handler = nullptr;
        if (kind == _lzwKind)
            handler = nuvo::create<SerializeHandlerBinaryLZW>();
        else
            handler = nuvo::create<SerializeHandlerBinary>();
        if (!handler)
            continue;
        if (!Serializer::registerHandler(handler, _extensions[kind])) {
            nuvo::destroy(handler);
            continue;
        }
        _handlers[kind] = handler;
    }
}

} // namespace morvane
