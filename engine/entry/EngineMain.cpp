// The process entry of a program built on the engine. The program defines the game's three hooks
// (_sSystem::userInitialize, userExecute, userTerminate); main hands them to the engine and runs
// it. Kept apart from the engine library so that test programs can link the engine without hooks.
#include "engine/system/sSystem.h"

int main(int argc, char** argv)
{
    _sSystem::setUserHooks(
        {&_sSystem::userInitialize, &_sSystem::userExecute, &_sSystem::userTerminate});
    return _sSystem::main(argc, argv);
}
