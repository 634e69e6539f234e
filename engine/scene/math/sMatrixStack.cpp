/*
 * Sends the stack's refused pushes and pops to the platform's error log.
 */
#include "engine/scene/math/sMatrixStack.h"

#include "core/nuvoset/Platform.h"

void _sMatrixStack::reportMisuse(const char* what)
{
    nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "_sMatrixStack : %s refused.\n", what);
}
