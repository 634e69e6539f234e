#pragma once
// The screen pack of the story rival scenes (pack type 4). It has no screens of its own yet: it runs as a
// plain pack until they come.
#include "ui/layout/cVeloPack.h"

class cVeloRivalPack : public cVeloPack
{
public:
    cVeloRivalPack() = default;
    ~cVeloRivalPack() override = default;
};
