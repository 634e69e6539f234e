#pragma once
// The notice over the live picture that the player at the paired cabinet accepts in-shop
// challenges: text module 2 shows the message made from the driver's name (escaped for the
// outline-font markup). Main thread only.
#include "ui/layout/cVeloEffect.h"

class cActor;

class cVeloReplayChallenger : public cVeloEffect
{
public:
    char message[256] = {};

    explicit cVeloReplayChallenger(const char* stem) : cVeloEffect(stem) {}

    // Empty unless the actor's driver is a replay character with a name.
    void createMessage(const cActor* actor);
    void tick(float step) override;
};
