// The game program: the engine's entry (engine_main) with the game's three hooks.
#include "app/main/UserHooks.h"
#include "engine/system/sSystem.h"

void _sSystem::userInitialize()
{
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
