#pragma once
// The first boot step: nothing to do yet; it ends on its first tick without drawing.
#include "app/cSequence.h"

class seqInitSystem : public cSequence
{
public:
    void onTick(void* arg) override;
    void makeName() override;
};
