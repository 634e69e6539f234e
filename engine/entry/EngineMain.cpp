// The process entry of a program built on the engine. The program defines the game's three hooks
// (_sSystem::userInitialize, userExecute, userTerminate); main hands them to the engine and runs
// it. Kept apart from the engine library so that test programs can link the engine without hooks.
#include <cstdio>

#include "engine/system/sSystem.h"

int main(int argc, char** argv)
{
    // The log goes out line by line into a pipe or a file too, so that a run that is stopped
    // still shows all it printed.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    _sSystem::setUserHooks(
        {&_sSystem::userInitialize, &_sSystem::userExecute, &_sSystem::userTerminate});
    return _sSystem::main(argc, argv);
}
