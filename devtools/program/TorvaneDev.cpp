// The developer program: the game's hooks, and the developer menu through the development hook,
// entered with -d.
#include <cstdio>

#include "app/main/UserHooks.h"
#include "app/main/sDevelopmentHooks.h"
#include "devtools/seqTest.h"
#include "engine/system/sSystem.h"
#include "render/cRenderer.h"

namespace {

void writeDebugLine(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// After the services are built, so the settings file's device flags do not turn them off again.
void enterDeveloperMode()
{
    _sSystem::g_isUse_Keyboard = true;
    _sSystem::g_isUse_Mouse = true;
    cRenderer::setDebugSink(&writeDebugLine);
}

} // namespace

void _sSystem::userInitialize()
{
    g_developmentHooks.makeMenu = &seqTest::make;
    g_developmentHooks.enter = &enterDeveloperMode;
    userInitializeGame();
}

void _sSystem::userExecute()
{
    userExecuteGame();
}

void _sSystem::userTerminate()
{
    userTerminateGame();
}
