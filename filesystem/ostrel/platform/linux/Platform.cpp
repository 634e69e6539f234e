#include "filesystem/ostrel/platform/linux/Platform.h"

namespace ostrel::platform {

bool enableCache(char const*, char const*, unsigned long)
{
    return true;
}

bool reloadCache()
{
    return true;
}

void disableCache()
{
}

} // namespace ostrel::platform
