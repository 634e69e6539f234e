#pragma once
// Start and end of the whole object-system library: platform layer, object system, serializer
// and every static registration. Uses are counted; only the first start and the matching last
// end do the work, and a system ended that way can be started again in the same process.

#include "core/morvane/Core.h"

namespace morvane {

// The serializer lives above the object system and joins its start-up through these entry
// points, which it hands in at program load. Any entry may be null; without them the object
// system starts alone.
struct SerializerServices
{
    void (*initializeSerializer)();
    void (*terminateSerializer)();
    // The read checks of the binary stream: class and library check, body CRC check.
    void (*setReadVerification)(bool verifyClass, bool verifyCRC);
    // The object system's own extensions ("qko", "qkl", "qkb", "qkz"); remove = true takes
    // them away again.
    void (*registerSystemExtensions)(bool remove);
};

class System : public Core
{
public:
    // Read-verification switches in the effective flags.
    enum {
        FLAG_VERIFY_CLASS = 0x0002,
        FLAG_VERIFY_CRC = 0x0004,
    };

    // On the first use: effective flags, diagnosis handler, read switches, platform layer,
    // object system, serializer, registrars. Every call adds one use. config may be null.
    static void initializeSystem(unsigned int flags, PlatformConfig* config);
    // Ends one use; the last one tears everything down in reverse. An end without a start is
    // reported and changes nothing.
    static void terminateSystem();

    // The low 16 bits of flags with the bits named in the high 16 bits cleared.
    static unsigned int computeEffectiveFlags(unsigned int flags)
    {
        return (flags & 0xFFFFu) & ~(flags >> 16);
    }
    // The effective flags of the running start; 0 before it.
    static unsigned int getEffectiveFlags() { return _nFlags; }
    static int getInstanceCount() { return _nInstance; }

    static void setSerializerServices(const SerializerServices* services)
    {
        _pSerializer = services;
    }
    static const SerializerServices* getSerializerServices() { return _pSerializer; }

    static int _nInstance;

private:
    static unsigned int _nFlags;
    static const SerializerServices* _pSerializer;
};

} // namespace morvane
