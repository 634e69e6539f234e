#include "core/morvane/Core.h"

#include <cstring>

namespace morvane {

void Platform::initialize(PlatformConfig* config)
{
    nuvo::Platform::initialize(config ? &config->platform : nullptr);
}

void Platform::terminate()
{
    nuvo::Platform::terminate();
}

void Core::initialize(PlatformConfig* config)
{
    Platform::initialize(config);
}

void Core::terminate()
{
    Platform::terminate();
}

char* Core::duplicateText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(raw_malloc(length));
    if (!copy) {
        diagnosis(nuvo::LEVEL_ERROR, "out of memory: text of %zu bytes.\n", length);
        return nullptr;
    }
    std::memcpy(copy, text, length);
    return copy;
}

} // namespace morvane
