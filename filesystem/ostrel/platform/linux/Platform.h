#pragma once
// What the file system asks of the platform beyond the sound kit: start-up parameters and a
// read cache of the medium. This platform has no such cache, so the cache calls succeed and do
// nothing.

namespace ostrel::platform {

// Handed to the file manager's creation; nothing on this platform reads it.
struct InitParameter
{
    unsigned long reserved = 0;
};

bool enableCache(const char* source, const char* cachePath, unsigned long bytes);
bool reloadCache();
void disableCache();

} // namespace ostrel::platform
