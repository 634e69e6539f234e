#include "filesystem/ostrel/platform/linux/Platform.h"

namespace ostrel::platform {

bool enableCache(const char*, const char*, unsigned long)
{
    return true;
}

bool reloadCache()
{
    return true;
}

void disableCache() {}

} // namespace ostrel::platform
