/*
 * Reads the engine's window size globals at each call, so nothing is cached.
 */
#include "layout/adaptor/OvSystem.h"

#include "engine/system/sSystem.h"

float OvSystemGetDisplayWidth()
{
    return static_cast<float>(_sSystem::ulWindowSizeX);
}

float OvSystemGetDisplayHeight()
{
    return static_cast<float>(_sSystem::ulWindowSizeY);
}
