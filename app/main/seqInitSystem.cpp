/*
 * Kills itself on the first tick, which lets seqInitialize start the model step.
 */
#include "app/main/seqInitSystem.h"

void seqInitSystem::makeName()
{
    setName("InitSystem");
}

void seqInitSystem::onTick(void*)
{
    kill();
}
