/*
 * Answers the engine's questions about its host through POSIX calls and the /proc file system;
 * given a usable buffer, a path function leaves either the whole terminated string or an empty
 * one.
 */
#include "engine/system/platform/linux/Platform.h"

#include <sys/time.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ko::platform {

namespace {

bool copyWhole(char* buffer, size_t size, const char* text)
{
    if (!buffer || size == 0)
        return false;
    const size_t length = std::strlen(text);
    // The terminator needs a byte too: a text of 4 characters fits size 5, while size 4 empties
    // the buffer.
    if (length >= size) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, text, length + 1);
    return true;
}

} // namespace

TimeOfDay timeOfDay()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    return {uint64_t(tv.tv_sec), uint32_t(tv.tv_usec)};
}

bool currentDirectory(char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return false;
    // getcwd leaves the buffer undefined when it fails.
    if (!getcwd(buffer, size)) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

bool executablePath(char* buffer, size_t size)
{
    char link[64];
    // This link leads to the running program's file, which realpath then follows to its final
    // path.
    std::snprintf(link, sizeof(link), "/proc/%u/exe", unsigned(getpid()));
    char resolved[PATH_MAX];
    if (!realpath(link, resolved)) {
        if (buffer && size)
            buffer[0] = '\0';
        return false;
    }
    return copyWhole(buffer, size, resolved);
}

} // namespace ko::platform
