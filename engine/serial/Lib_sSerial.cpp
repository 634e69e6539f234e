#include "engine/serial/Lib_sSerial.h"

#include "core/morvane/ReflectionImpl.h"
#include "core/morvane/SerializeHandler.h"
#include "core/morvane/Serializer.h"
#include "core/nuvoset/Allocate.h"

#include <cstring>

namespace _sSerial {

MORVANE_LIBRARY_IMPLEMENT(Lib_sSerial, "_sSerial", Lib_sSerial::kVersion,
                          Lib_sSerial::kFirstVersion, Lib_sSerial::kVersion,
                          Lib_sSerial::kSystemVersion)

namespace {

// The handler of each scene file kind (kExtensions order), null while none is registered.
morvane::SerializeHandler* s_apHandler[3] = {nullptr, nullptr, nullptr};

// Whether the serializer still lists handler under extension; it deletes the handlers still
// registered when it ends, so a slot may hold the address of a handler that is gone (and whose
// storage may serve a handler of another extension by now).
bool isRegistered(const morvane::SerializeHandler* handler, const char* extension)
{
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
    if (kind == 2)
        return nuvo::create<morvane::SerializeHandlerBinaryLZW>();
    return nuvo::create<morvane::SerializeHandlerBinary>();
}

} // namespace

// remove = false: one handler per scene extension ("efo" and "efs" the binary stream, "efz" the
// same through LZW), replacing any this library registered before. remove = true: takes them away.
void Lib_sSerial::registerExtensions(bool remove)
{
    for (int kind = 0; kind < 3; ++kind) {
        morvane::SerializeHandler*& handler = s_apHandler[kind];
        if (!handler)
            continue;
        if (isRegistered(handler, kExtensions[kind])) {
            morvane::Serializer::unregisterHandler(handler);
            delete handler;
        }
        handler = nullptr;
    }
    if (remove)
        return;
    for (int kind = 0; kind < 3; ++kind) {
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

} // namespace _sSerial
