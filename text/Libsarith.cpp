#include "text/Libsarith.h"

#include "core/morvane/ReflectionImpl.h"
#include "core/morvane/SerializeHandler.h"
#include "core/morvane/Serializer.h"
#include "core/nuvoset/Allocate.h"

#include <cstring>

namespace sarith {

MORVANE_LIBRARY_IMPLEMENT(Libsarith, "sarith", Libsarith::kVersion, Libsarith::kFirstVersion,
                          Libsarith::kVersion, Libsarith::kSystemVersion)

namespace {

// The handler of each font file kind (kExtensions order), null while none is registered.
morvane::SerializeHandler* s_apHandler[2] = {nullptr, nullptr};

// The serializer deletes the handlers still registered when it ends, so a slot may name a
// handler that is gone; only the list tells.
bool isListed(const morvane::SerializeHandler* handler, const char* extension)
{
    if (!handler)
        return false;
    for (int i = 0; i < morvane::Serializer::getNumHandler(); ++i) {
        const char* listed = morvane::Serializer::getHandlerExtension(i);
        if (morvane::Serializer::getHandler(i) == handler && listed
            && std::strcmp(listed, extension) == 0)
            return true;
    }
    return false;
}

morvane::SerializeHandler* createHandler(int kind)
{
    if (kind == 1)
        return nuvo::create<morvane::SerializeHandlerBinaryLZW>();
    return nuvo::create<morvane::SerializeHandlerBinary>();
}

} // namespace

bool Libsarith::isHandlerRegistered(int kind)
{
    if (kind < 0 || kind > 1)
        return false;
    return isListed(s_apHandler[kind], kExtensions[kind]);
}

// remove = false: "sfo" the binary stream, then "sfz" the same through LZW, replacing any this
// library registered before. remove = true: takes them away.
void Libsarith::registerExtensions(bool remove)
{
    for (int kind = 0; kind < 2; ++kind) {
        morvane::SerializeHandler*& handler = s_apHandler[kind];
        if (handler && isListed(handler, kExtensions[kind])) {
            morvane::Serializer::unregisterHandler(handler);
            delete handler;
        }
        handler = nullptr;
    }
    if (remove)
        return;
    for (int kind = 0; kind < 2; ++kind) {
        morvane::SerializeHandler* handler = createHandler(kind);
        if (!handler)
            continue;
        if (!morvane::Serializer::registerHandler(handler, kExtensions[kind])) {
            delete handler;
            continue;
        }
        s_apHandler[kind] = handler;
    }
}

} // namespace sarith
