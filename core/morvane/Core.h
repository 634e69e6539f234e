#pragma once
// The object-system library's view of the platform layer. Every object-system class reaches the
// platform's static services (raw allocation, output, diagnosis, the global lock) through these
// data-less bases, so they can be called unqualified inside any class derived from them.

#include "core/nuvoset/Platform.h"

namespace morvane {

// Start-up record of the object system; the platform layer's record comes first and is handed on
// unchanged.
struct PlatformConfig
{
    nuvo::PlatformConfig platform;
};

class Platform : public nuvo::Platform
{
public:
    // A null config is allowed; the platform layer reads none of its settings.
    static void initialize(PlatformConfig* config);
    static void terminate();
};

class Core : public Platform
{
public:
    static void initialize(PlatformConfig* config);
    static void terminate();

    // Heap copy of a text from the platform allocator; null for a null text or an exhausted heap.
    static char* duplicateText(const char* text);
    static void freeText(char* text) { raw_free(text); }
};

} // namespace morvane
