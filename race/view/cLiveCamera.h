#pragma once
// The director of the paired cabinet's watched race: on a swap request it films the other car
// first (with two cars), cutting to a fresh shot.
#include "race/view/cSuperPlayCamera.h"

class cLiveCamera : public cSuperPlayCamera
{
public:
    bool swapRequest = false;

    cLiveCamera();
    ~cLiveCamera() override;

    void update(bool skip) override;
};
