#pragma once
// The screen pack of the race (pack type 5). It has no screens of its own yet: it runs as a
// plain pack until they come.
#include "ui/layout/cVeloPack.h"

class cVeloGamePack : public cVeloPack
{
public:
    cVeloGamePack() = default;
    ~cVeloGamePack() override = default;
};
