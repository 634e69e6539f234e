/*
 * Clears a released block first and only then shows it to the observer, if one is installed.
 */
#include "app/base/tWipedAllocator.h"

#include <string.h>

void (*gWipedReleaseObserver)(const void* block, size_t bytes) = nullptr;

void wipeReleasedBlock(void* block, size_t bytes)
{
    if (!block)
        return;
    explicit_bzero(block, bytes);
    if (gWipedReleaseObserver)
        gWipedReleaseObserver(block, bytes);
}
